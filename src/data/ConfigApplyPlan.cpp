/*
 * Turns the differences between a configuration file and the server into an ordered list of
 * writes, then checks a read-back of the server against that list. Plan walks the file's units to
 * make writes for new or changed ones, then walks the server's units to remove users the file
 * lacks. Every write passes through Rank, which drops units outside the known kinds or system
 * switches, and the finished list is sorted by rank. NotTaken replays the plan against a later
 * read-back and reports each planned value the server does not hold. Because Plan both filters and
 * sorts with Rank, a write ranked -1 never reaches the plan.
 */
#include "data/ConfigApplyPlan.h"

#include "foundation/Translation.h"

#include <algorithm>

namespace {

// Within the system options the order of the switches does not matter; it
// is kept fixed so a plan reads the same every time.
const QStringList SystemUnits {
    QStringLiteral("system/subscription"),      QStringLiteral("system/prefix"),
    QStringLiteral("system/ringing"),           QStringLiteral("system/ntp"),
    QStringLiteral("system/callConfiguration"), QStringLiteral("system/callBlock"),
    QStringLiteral("system/voiceEncryption"),   QStringLiteral("system/ppToPpMessaging"),
    QStringLiteral("system/featureCodes")};

// A kind's index in this list sets its place in the apply order. Rank doubles the index so each
// kind gets two slots, which only users use, to put removals first. A kind not listed gets -1 and
// is never written.
const QStringList KindOrder {QStringLiteral("system"),    QStringLiteral("ip"),      QStringLiteral("card"),
                             QStringLiteral("cardGain"),  QStringLiteral("rfp"),     QStringLiteral("sip"),
                             QStringLiteral("phonebook"), QStringLiteral("company"), QStringLiteral("email"),
                             QStringLiteral("user")};

// Returns base with each key of over replacing or added to it, while keys found only in base stay;
// for example base {a:1,b:2} with over {b:3} gives {a:1,b:3}.
QJsonObject Overlay(QJsonObject base, const QJsonObject &over)
{
    for (auto it = over.begin(); it != over.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// Lists the fields of file whose value differs on the server, sorted by name. A field the server
// lacks reads as undefined and so counts as changed, while fields held only by the server are
// never listed.
QStringList ChangedFields(const QJsonObject &file, const QJsonObject &server)
{
    QStringList fields;
    for (auto it = file.begin(); it != file.end(); ++it)
        if (server.value(it.key()) != it.value())
            fields << it.key();
    std::sort(fields.begin(), fields.end());
    return fields;
}

} // namespace

// Example: 'user' is at index 9, so removing 'user/12' ranks 18 and creating or changing it ranks
// 19. 'system/prefix' ranks 0, while a system unit not in SystemUnits ranks -1.
int TConfigApplyPlan::Rank(const TConfigWrite &write)
{
    const QString kind = TConfigDocument::KindOf(write.Unit);
    if (kind == QLatin1String("system") && !SystemUnits.contains(write.Unit))
        return -1;
    const int index = int(KindOrder.indexOf(kind));
    if (index < 0)
        return -1;
    // Users: removals, then creations and changes.
    return index * 2 + (kind == QLatin1String("user") && write.Kind != TConfigWrite::Action::Remove ? 1 : 0);
}

// leftAlone may be null; when it is given, it receives one translated line per unit skipped, in
// the order the units are met.
std::vector<TConfigWrite> TConfigApplyPlan::Plan(const TConfigDocument &file, const TConfigDocument &server,
                                                 QStringList *leftAlone)
{
    std::vector<TConfigWrite> plan;
    // Removals go through this filter as well, so a server unit of an unknown kind is reported
    // here rather than removed.
    const auto add = [&](TConfigWrite write) {
        if (Rank(write) < 0) {
            if (leftAlone)
                *leftAlone << Tr("%1: not a setting this tool writes").arg(write.Unit);
            return;
        }
        plan.push_back(std::move(write));
    };
    using Action = TConfigWrite::Action;
    for (auto it = file.Settings.begin(); it != file.Settings.end(); ++it) {
        const QString &unit = it.key();
        const bool isUser = TConfigDocument::KindOf(unit) == QLatin1String("user");
        const auto onServer = server.Settings.find(unit);
        if (onServer == server.Settings.end()) {
            // A unit the server lacks is created for a user and written otherwise, with every
            // field of the file listed as changed.
            add({isUser ? Action::Create : Action::Write, unit, it.value(), it.value().keys()});
            continue;
        }
        const QStringList changed = ChangedFields(it.value(), *onServer);
        if (changed.isEmpty())
            continue;
        // A handset's IPEI is its identity: another one is another user.
        if (isUser && changed.contains(QLatin1String("ipei"))) {
            // Both writes share the unit name; the removal ranks one below the creation, so the
            // sort puts it first.
            add({Action::Remove, unit, *onServer, {}});
            add({Action::Create, unit, it.value(), it.value().keys()});
            continue;
        }
        // Only the changed fields are listed, but Values holds the whole merged unit, so fields
        // the file leaves out keep the server's values.
        add({Action::Write, unit, Overlay(*onServer, it.value()), changed});
    }
    // Covers units only the server holds: users are removed, units whose every field is a secret
    // are skipped silently, and any other unit is reported as left alone. An empty unit also
    // counts as all secrets, since all_of over no fields is true.
    for (auto it = server.Settings.begin(); it != server.Settings.end(); ++it) {
        if (file.Settings.contains(it.key()))
            continue;
        const QStringList fields = it.value().keys();
        const bool onlySecrets = std::all_of(fields.begin(), fields.end(), [&](const QString &field) {
            return TConfigDocument::IsSecret(it.key(), field);
        });
        if (TConfigDocument::KindOf(it.key()) == QLatin1String("user"))
            add({Action::Remove, it.key(), it.value(), {}});
        // Left out with the secrets, not missing.
        else if (onlySecrets)
            continue;
        else if (leftAlone)
            *leftAlone << Tr("%1: not in the file; left as the server has it").arg(it.key());
    }
    // Rank orders the kinds. Within one rank, system switches follow SystemUnits and other units
    // sort by name, and the stable sort keeps insertion order for any remaining tie.
    std::stable_sort(plan.begin(), plan.end(), [](const TConfigWrite &a, const TConfigWrite &b) {
        const int rankA = Rank(a);
        const int rankB = Rank(b);
        if (rankA != rankB)
            return rankA < rankB;
        if (TConfigDocument::KindOf(a.Unit) == QLatin1String("system"))
            return SystemUnits.indexOf(a.Unit) < SystemUnits.indexOf(b.Unit);
        return a.Unit < b.Unit;
    });
    return plan;
}

// A removal reports every field the read-back still holds for its unit, with the wanted value
// absent, unless the plan also creates that unit. Any other write reports each listed field whose
// read-back value differs; a unit missing from the read-back makes every listed field absent.
std::vector<TConfigDifference> TConfigApplyPlan::NotTaken(const std::vector<TConfigWrite> &plan,
                                                          const TConfigDocument &readBack)
{
    std::vector<TConfigDifference> notTaken;
    // Undefined means "not held", matching the defaults of TConfigDifference.
    const QJsonValue absent(QJsonValue::Undefined);
    for (const TConfigWrite &write : plan) {
        const auto held = readBack.Settings.find(write.Unit);
        if (write.Kind == TConfigWrite::Action::Remove) {
            // A removal followed by a creation of the same unit is judged by
            // the creation.
            const bool recreated = std::any_of(plan.begin(), plan.end(), [&](const TConfigWrite &other) {
                return other.Unit == write.Unit && other.Kind == TConfigWrite::Action::Create;
            });
            if (!recreated && held != readBack.Settings.end())
                for (auto it = held->begin(); it != held->end(); ++it)
                    notTaken.push_back({write.Unit, it.key(), absent, it.value(), false});
            continue;
        }
        for (const QString &field : write.Fields) {
            const QJsonValue wanted = write.Values.value(field);
            const QJsonValue got = held == readBack.Settings.end() ? absent : held->value(field);
            if (wanted != got)
                notTaken.push_back({write.Unit, field, wanted, got, false});
        }
    }
    return notTaken;
}
