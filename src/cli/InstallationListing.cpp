/*
 * Renders the installation summary in two forms for the info command: translated text lines for
 * people, and a JSON object with fixed keys for scripts. Both walk shelves 1 to ShelfCount and add
 * a shelf's hardware, software and supply only when the summary holds that part. Both then append
 * the feature switches that TFeatureSwitches::For derives from the software PCS text. The text
 * leaves out empty card slots, while the JSON lists every slot.
 */
#include "InstallationListing.h"

#include "data/FeatureSwitches.h"
#include "data/InstallationSummaryData.h"
#include "data/VersionCodes.h"
#include "events/SharedEventDataGateway.h"
#include "foundation/Translation.h"

#include <QJsonArray>
#include <QStringList>

#include <optional>

namespace {

// Pairs a JSON key with a pointer to a switch member, so one table drives both the text and the
// JSON loop through features.*feature.Switch.
struct FeatureName
{
    const char *Key;
    bool TFeatureSwitches::*Switch;
};

// In the order of the switches' thresholds.
constexpr FeatureName Features[] = {
    {"systemAndTraceFiles", &TFeatureSwitches::SystemAndTraceFiles},
    {"msfExtended", &TFeatureSwitches::MsfExtended},
    {"ppToPpMessaging", &TFeatureSwitches::PpToPpMessaging},
    {"developmentPage", &TFeatureSwitches::DevelopmentPage},
    {"saveStatisticsGetsFiles", &TFeatureSwitches::SaveStatisticsGetsFiles},
    {"saveStatisticsAsText", &TFeatureSwitches::SaveStatisticsAsText},
    {"callBlock", &TFeatureSwitches::CallBlock},
    {"ringingMode", &TFeatureSwitches::RingingMode},
    {"clipPresentation", &TFeatureSwitches::ClipPresentation},
    {"mediaResourcesPage", &TFeatureSwitches::MediaResourcesPage},
    {"sip", &TFeatureSwitches::Sip},
    {"subscriptionsWildcard", &TFeatureSwitches::SubscriptionsWildcard},
    {"loadRfpFlash", &TFeatureSwitches::LoadRfpFlash},
    {"ldapPhonebook", &TFeatureSwitches::LdapPhonebook},
    {"callForwarding", &TFeatureSwitches::CallForwarding},
    {"extendedDialogs", &TFeatureSwitches::ExtendedDialogs},
};

// PowerOn index n picks SupplyKeys[n] and SupplyNames[n]. Both tables hold four entries, so
// PowerOn must not be longer than four.
constexpr const char *SupplyKeys[] = {"main", "mainBackup", "extra", "extraBackup"};
// TrNoop only marks these for translation; Tr(SupplyNames[n]) translates them when they are used.
constexpr const char *SupplyNames[]
    = {TrNoop("main"), TrNoop("main backup"), TrNoop("extra"), TrNoop("extra backup")};

// Empty when the version text is no PCS (a development build).
std::optional<QString> RevisionCode(const QString &version)
{
    // ExtractRevisionCode signals a version that is no PCS by throwing ENotAPcs, which becomes an
    // empty optional here. Other exceptions propagate.
    try {
        return QString::fromStdString(VersionCodes::ExtractRevisionCode(version.toStdString()));
    } catch (const ENotAPcs &) {
        return std::nullopt;
    }
}

QString Software(const TInstallationSummaryData &summary, int shelf, TSystemInformationReadCfm::Text text)
{
    return summary.SoftwareText(shelf, text);
}

QString OnOff(bool on)
{
    return on ? Tr("on") : Tr("off");
}

} // namespace

// For people: the labels are translated, the feature keys are those of the
// JSON form.
QString TInstallationListing::Text(const TInstallationSummaryData &summary)
{
    using Text = TSystemInformationReadCfm::Text;
    QStringList lines;
    const QString version = summary.SoftwarePcs();
    const auto revision = RevisionCode(version);
    lines << Tr("System ARI: %1").arg(summary.SystemAri());
    lines << Tr("Shelves: %1").arg(summary.ShelfCount);
    lines << Tr("Users: %1").arg(summary.UserCount);
    lines << Tr("Software: %1 (revision %2)").arg(version, revision ? *revision : Tr("none: not a PCS"));
    // Shelves are numbered from 1, and that number is passed as it is to HardwareOf, SoftwareOf
    // and SupplyOf.
    for (int shelf = 1; shelf <= summary.ShelfCount; ++shelf) {
        lines << Tr("Shelf %1").arg(shelf);
        if (const TReadHwConfigCfm *hardware = summary.HardwareOf(shelf)) {
            lines << Tr("  Model: %1, backplane %2, CPU %3")
                         .arg(SharedEventDataGateway::SystemModelToStr(hardware->SystemModel),
                              hardware->BackplanePcs.toQString(), hardware->CpuPcs.toQString());
            for (int card = 1; card <= TInstallationSummaryData::CardsPerShelf; ++card) {
                // Cards is indexed from 0 while card numbers start at 1, so card 1 reads Cards[0].
                const auto &slot = hardware->Cards[std::size_t(card - 1)];
                // A slot with an empty type is left out of the text.
                if (!slot.Type.empty())
                    lines << Tr("  Card %1: %2 (HW PCS %3)")
                                 .arg(card)
                                 .arg(slot.Type.toQString(), slot.HardwarePcs.toQString());
            }
        }
        if (summary.SoftwareOf(shelf))
            lines << Tr("  Software: %1 %2, build %3, ARI %4 (native %5)")
                         .arg(Software(summary, shelf, Text::PartNumber), Software(summary, shelf, Text::Pcs),
                              Software(summary, shelf, Text::ProgramDate),
                              Software(summary, shelf, Text::SystemAri),
                              Software(summary, shelf, Text::NativeAri));
        if (const TReadInviromentInfoCfm *supply = summary.SupplyOf(shelf)) {
            QStringList supplies;
            for (std::size_t n = 0; n < supply->PowerOn.size(); ++n)
                supplies << QStringLiteral("%1 %2").arg(Tr(SupplyNames[n]), OnOff(supply->PowerOn[n]));
            lines << Tr("  Power: %1").arg(supplies.join(QStringLiteral(", ")));
            // The raw supply temperature goes through the summary's own conversions. Celsius is
            // shown with one decimal place.
            lines << Tr("  Temperature: %1 °C / %2 °F")
                         .arg(QString::number(TInstallationSummaryData::Celsius(supply->Temperature), 'f', 1))
                         .arg(TInstallationSummaryData::Fahrenheit(supply->Temperature));
        }
    }
    // The features come from the software PCS text, not from anything the server reports.
    const TFeatureSwitches features = TFeatureSwitches::For(version.toStdString());
    lines << Tr("Features:");
    for (const FeatureName &feature : Features)
        lines << QStringLiteral("  %1: %2").arg(QLatin1String(feature.Key), OnOff(features.*feature.Switch));
    // The lines are joined with a trailing newline after the last one.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QJsonObject TInstallationListing::Json(const TInstallationSummaryData &summary)
{
    using Text = TSystemInformationReadCfm::Text;
    const QString version = summary.SoftwarePcs();
    const auto revision = RevisionCode(version);
    QJsonArray shelves;
    for (int shelf = 1; shelf <= summary.ShelfCount; ++shelf) {
        QJsonObject object {{"shelf", shelf}};
        if (const TReadHwConfigCfm *hardware = summary.HardwareOf(shelf)) {
            object.insert("model", SharedEventDataGateway::SystemModelToStr(hardware->SystemModel));
            object.insert("backplanePcs", hardware->BackplanePcs.toQString());
            object.insert("cpuPcs", hardware->CpuPcs.toQString());
            QJsonArray cards;
            // Here every slot is listed, and an empty slot has an empty type string.
            for (int card = 1; card <= TInstallationSummaryData::CardsPerShelf; ++card) {
                const auto &slot = hardware->Cards[std::size_t(card - 1)];
                cards.append(QJsonObject {{"card", card},
                                          {"type", slot.Type.toQString()},
                                          {"hardwarePcs", slot.HardwarePcs.toQString()}});
            }
            object.insert("cards", cards);
        }
        if (summary.SoftwareOf(shelf))
            object.insert("software",
                          QJsonObject {{"partNumber", Software(summary, shelf, Text::PartNumber)},
                                       {"pcs", Software(summary, shelf, Text::Pcs)},
                                       {"systemAri", Software(summary, shelf, Text::SystemAri)},
                                       {"nativeAri", Software(summary, shelf, Text::NativeAri)},
                                       {"programDate", Software(summary, shelf, Text::ProgramDate)}});
        if (const TReadInviromentInfoCfm *supply = summary.SupplyOf(shelf)) {
            QJsonObject power;
            for (std::size_t n = 0; n < supply->PowerOn.size(); ++n)
                power.insert(QLatin1String(SupplyKeys[n]), supply->PowerOn[n]);
            object.insert("power", power);
            // The JSON keeps the raw temperature value unconverted beside Fahrenheit; it has no
            // Celsius field.
            object.insert("temperatureMilliCelsius", supply->Temperature);
            object.insert("fahrenheit", TInstallationSummaryData::Fahrenheit(supply->Temperature));
        }
        shelves.append(object);
    }
    QJsonObject features;
    const TFeatureSwitches switches = TFeatureSwitches::For(version.toStdString());
    for (const FeatureName &feature : Features)
        features.insert(QLatin1String(feature.Key), switches.*feature.Switch);
    // revisionCode is JSON null when the version is no PCS.
    return QJsonObject {{"systemAri", summary.SystemAri()},
                        {"shelfCount", summary.ShelfCount},
                        {"users", summary.UserCount},
                        {"softwarePcs", version},
                        {"revisionCode", revision ? QJsonValue(*revision) : QJsonValue()},
                        {"shelves", shelves},
                        {"features", features}};
}
