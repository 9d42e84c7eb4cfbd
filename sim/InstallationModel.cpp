/*
 * Holds the simulated installation's state and fills it in two stages. The constructor sets up the
 * default shelves, 16 RFPs, users, handsets, company and e-mail texts, analogue defaults and SIP
 * settings. load() then overrides these from an INI file, group by group, and stops with a message
 * at the first bad value, possibly leaving the model partly changed. The order inside load()
 * matters: the shelf and RFP counts come first because later groups are checked against them, and
 * cards come before users and gains, which need the fitted cards. The helpers in the anonymous
 * namespaces parse pairs, lists, gains and handsets for load().
 */
#include "InstallationModel.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// One format serves both to write the default reset time as a fallback string and to parse the
// value read from the file.
const QString StatisticsTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QByteArray Latin1(const QVariant &value)
{
    return value.toString().toLatin1();
}

InstallationModel::Rfp MakeRfp(int number)
{
    InstallationModel::Rfp rfp;
    rfp.number = std::uint16_t(number);
    // Each value is derived from the number, so RFPs differ in a fixed pattern. RFP 7 gets
    // PCS:12A, PN:14007, a cable delay of 20, timeslot 1, generation 4 (7 % 4 is 3) and its link
    // down (7 % 8 is 7).
    rfp.pcs = "PCS:" + QByteArray::number(10 + number % 5) + "A";
    rfp.partNumber = "PN:" + QByteArray::number(14000 + number);
    rfp.cableDelay = std::uint16_t(20 + number % 7);
    rfp.timeslot = std::uint8_t(number % 3);
    rfp.generation = number % 4 == 3 ? 4 : 5;
    rfp.linkUp = number % 8 != 7;
    // Two RFPs that refuse settings: one not allowed, one busy.
    rfp.status = number == 14 ? 2 : number == 15 ? 4 : 0;
    return rfp;
}

// "A:B" of two unsigned numbers.
std::optional<std::pair<uint, uint>> NumberPair(const QString &text)
{
    // value() gives an empty string for a missing part, so "5" fails its second conversion instead
    // of reading out of range. "3:4:5" fails the size check, and " 3 : 4 " passes because of the
    // trims.
    const QStringList parts = text.split(QLatin1Char(':'));
    bool firstOk = false;
    bool secondOk = false;
    const uint first = parts.value(0).trimmed().toUInt(&firstOk);
    const uint second = parts.value(1).trimmed().toUInt(&secondOk);
    if (parts.size() != 2 || !firstOk || !secondOk)
        return std::nullopt;
    return std::pair {first, second};
}

// A list of RFP numbers the installation has; nullopt for anything else.
std::optional<QList<std::uint16_t>> RfpNumbers(const QVariant &value, const InstallationModel &model)
{
    // Blank entries are skipped, so an empty list yields an empty list of numbers rather than
    // nullopt. For linkDown, that puts every link up.
    QList<std::uint16_t> numbers;
    for (const QString &text : value.toStringList()) {
        if (text.trimmed().isEmpty())
            continue;
        bool ok = false;
        const uint number = text.trimmed().toUInt(&ok);
        // One bad entry fails the whole list: it must be a number that fits 16 bits and names an
        // RFP the model has.
        if (!ok || number > 0xFFFF || !model.findRfp(std::uint16_t(number)))
            return std::nullopt;
        numbers.append(std::uint16_t(number));
    }
    return numbers;
}

// The [rfps] and [statistics] groups; false with a message on failure.
bool LoadRfps(QSettings &file, InstallationModel &model, QString *error)
{
    file.beginGroup("rfps");
    // fail() closes the group before returning, so the file is back at the top level for the
    // caller.
    const auto fail = [&](const char *key, const char *what) {
        *error = QStringLiteral("rfps/%1 must be %2").arg(QLatin1String(key), QLatin1String(what));
        file.endGroup();
        return false;
    };
    // linkDown replaces every RFP's link state: RFPs not listed come up, overriding MakeRfp's
    // pattern.
    if (file.contains("linkDown")) {
        const auto down = RfpNumbers(file.value("linkDown"), model);
        if (!down)
            return fail("linkDown", "a list of the installation's RFP numbers");
        for (auto &rfp : model.rfps)
            rfp.linkUp = !down->contains(rfp.number);
    }
    if (file.contains("generation4")) {
        const auto older = RfpNumbers(file.value("generation4"), model);
        if (!older)
            return fail("generation4", "a list of the installation's RFP numbers");
        // generation4 likewise sets every unlisted RFP to generation 5.
        for (auto &rfp : model.rfps)
            rfp.generation = older->contains(rfp.number) ? 4 : 5;
    }
    if (file.contains("status")) {
        // Every status is reset to 0 first, so only the listed RFPs end up with a non-zero status,
        // and the refusing RFPs 14 and 15 lose theirs unless listed.
        for (auto &rfp : model.rfps)
            rfp.status = 0;
        for (const QString &pair : file.value("status").toStringList()) {
            if (pair.trimmed().isEmpty())
                continue;
            const QStringList parts = pair.split(QLatin1Char(':'));
            bool numberOk = false;
            bool statusOk = false;
            const uint number = parts.value(0).trimmed().toUInt(&numberOk);
            const uint status = parts.value(1).trimmed().toUInt(&statusOk);
            InstallationModel::Rfp *rfp
                = numberOk && number <= 0xFFFF ? model.findRfp(std::uint16_t(number)) : nullptr;
            // For example, "14:5" fails for its status, and "99:1" fails when the installation has
            // no RFP 99.
            if (parts.size() != 2 || !rfp || !statusOk || status > 4)
                return fail("status", "RFP:status pairs, an RFP of the installation and a status 0 to 4");
            rfp->status = std::uint8_t(status);
        }
    }
    // This runs after generation4, so each part number follows the generations as the file set
    // them.
    for (const auto &[key, generation] : {std::pair {"partNumber4", 4}, std::pair {"partNumber5", 5}}) {
        if (!file.contains(key))
            continue;
        const QByteArray partNumber = Latin1(file.value(key));
        for (auto &rfp : model.rfps)
            if (rfp.generation == generation)
                rfp.partNumber = partNumber;
    }
    if (file.contains("updateErrors")) {
        for (const QString &pair : file.value("updateErrors").toStringList()) {
            if (pair.trimmed().isEmpty())
                continue;
            const auto numbers = NumberPair(pair);
            InstallationModel::Rfp *rfp = numbers && numbers->first <= 0xFFFF
                ? model.findRfp(std::uint16_t(numbers->first))
                : nullptr;
            // A status of 0 is refused here, unlike for status. The errors are not reset first, so
            // RFPs that are not listed keep their error values.
            if (!rfp || numbers->second < 1 || numbers->second > 255)
                return fail("updateErrors",
                            "RFP:status pairs, an RFP of the installation and a status 1 to 255");
            rfp->updateError = std::uint8_t(numbers->second);
        }
    }
    // Absent keys keep the value the model already holds.
    model.updateStepMs = file.value("updateStepMs", model.updateStepMs).toInt();
    if (model.updateStepMs < 0)
        return fail("updateStepMs", "0 or more");
    model.rfpSoftware4 = Latin1(file.value("software4", QString::fromLatin1(model.rfpSoftware4)));
    model.rfpSoftware5 = Latin1(file.value("software5", QString::fromLatin1(model.rfpSoftware5)));
    file.endGroup();

    auto &statistics = model.statistics;
    file.beginGroup("statistics");
    // Without a resetTime the current value goes through a string round trip. A malformed string
    // yields an invalid QDateTime, which the range check below reports.
    const QString resetTime
        = file.value("resetTime", statistics.resetTime.toString(StatisticsTimeFormat)).toString();
    statistics.resetTime = QDateTime::fromString(resetTime, StatisticsTimeFormat);
    statistics.handoverEntries = file.value("handoverEntries", statistics.handoverEntries).toInt();
    statistics.abnormalReleases = file.value("abnormalReleases", statistics.abnormalReleases).toInt();
    statistics.activeCalls = file.value("activeCalls", statistics.activeCalls).toInt();
    statistics.segmentSize = file.value("segmentSize", statistics.segmentSize).toInt();
    statistics.mediaResources = file.value("mediaResources", statistics.mediaResources).toInt();
    // The INI reader splits a comma list into several strings; joining and splitting again handles
    // one value and a list alike, and SkipEmptyParts drops blanks.
    const QString counters = file.value("systemCounters").toStringList().join(QLatin1Char(','));
    file.endGroup();
    // The counters are cleared before parsing, so a file without systemCounters leaves the list
    // empty.
    statistics.systemCounters.clear();
    for (const QString &counter : counters.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong value = counter.trimmed().toULongLong(&ok);
        if (!ok || value > 0xFFFFFFFFull) {
            *error = QStringLiteral("statistics: systemCounters must be numbers of 32 bits");
            return false;
        }
        statistics.systemCounters.append(std::uint32_t(value));
    }
    // The list must be either empty or exactly SystemStatisticCounters long.
    if (!statistics.systemCounters.isEmpty()
        && statistics.systemCounters.size() != InstallationModel::SystemStatisticCounters) {
        *error = QStringLiteral("statistics: systemCounters needs %1 values")
                     .arg(InstallationModel::SystemStatisticCounters);
        return false;
    }
    // Limits: what one NDU holds (handover entries after the 68 fixed bytes,
    // media resources after their count).
    if (!statistics.resetTime.isValid() || statistics.handoverEntries < 0 || statistics.handoverEntries > 203
        || statistics.abnormalReleases < 0 || statistics.abnormalReleases > 65535
        || statistics.activeCalls < 0 || statistics.activeCalls > 65535 || statistics.segmentSize < 1
        || statistics.mediaResources < 0 || statistics.mediaResources > 209) {
        *error = QStringLiteral("statistics: resetTime must be \"yyyy-MM-dd hh:mm:ss\", handoverEntries 0 to "
                                "203, abnormalReleases and activeCalls 0 to 65535, segmentSize at least 1 "
                                "and mediaResources 0 to 209");
        return false;
    }
    return true;
}

// The first shelf carries the CPU, every shelf IWU cards in slots 2 and 3.
void FitDefaultCards(InstallationModel::Shelf &shelf, int index)
{
    // Slots are counted from 0 here: slot 0 of shelf 0 gets the CPU, and slots 1 and 2 get IWU
    // cards. The other slots keep whatever type they had.
    for (int slot = 0; slot < InstallationModel::CardSlots; ++slot) {
        auto &card = shelf.cards[std::size_t(slot)];
        if (slot == 0 && index == 0)
            card.type = "CPU";
        else if (slot == 1 || slot == 2)
            card.type = "IWU";
        // hardwarePcs numbers slots from 1, so slot 1 gets "HW-02"; an empty slot gets none.
        card.hardwarePcs = card.type.isEmpty() ? QByteArray() : "HW-0" + QByteArray::number(slot + 1);
    }
}

// The names of the user fields in the installation file, by field bit.
struct UserKey
{
    const char *name;
    unsigned bit;
};
// The bits are not contiguous; load stores each key found for a user in user.fields at its bit.
constexpr UserKey UserKeys[] = {
    {"ipei", 0},     {"number", 1},        {"name", 2},          {"standby", 3},    {"presentation", 4},
    {"access", 5},   {"line", 6},          {"lid", 8},           {"card", 9},       {"shelf", 10},
    {"service", 12}, {"authUser", 13},     {"authPassword", 14}, {"sipUser", 15},   {"cfu", 16},
    {"pbx", 20},     {"ppPartNumber", 21}, {"ppPcs", 22},        {"sipStatus", 27},
};

UserDatabase::User MakeUser(std::uint16_t ppid, std::initializer_list<std::pair<unsigned, QByteArray>> fields,
                            std::int8_t tx = 0, std::int8_t rx = 0)
{
    UserDatabase::User user;
    user.ppid = ppid;
    // Fields are indexed by bit, as with the Db constants or plain numbers 21, 22 and 27 below.
    for (const auto &[bit, text] : fields)
        user.fields[bit] = text;
    user.txGain = tx;
    user.rxGain = rx;
    return user;
}

// A handful of users of every line type, so a demo shows something.
void AddDefaultUsers(InstallationModel &model)
{
    using Db = UserDatabase;
    const QByteArray allow = "allow";
    const UserDatabase::User users[] = {
        MakeUser(1,
                 {{Db::Ipei, "00077 0000001"},
                  {Db::Number, "201"},
                  {Db::Name, "Reception"},
                  {Db::LineType, "D"},
                  {Db::ServiceStatus, allow},
                  {21, "PN-8620"},
                  {22, "2A"}}),
        MakeUser(2,
                 {{Db::Ipei, "00077 0000002"},
                  {Db::Number, "202"},
                  {Db::Name, "Warehouse"},
                  {Db::LineType, "D"},
                  {Db::ServiceStatus, allow},
                  {21, "PN-8620"},
                  {22, "2B"}},
                 2, -1),
        MakeUser(3,
                 {{Db::Ipei, "00077 0000003"},
                  {Db::Number, "203"},
                  {Db::Name, "Lobby"},
                  {Db::LineType, "A"},
                  {Db::Lid, "0"},
                  {Db::Card, "2"},
                  {Db::Shelf, "1"},
                  {Db::ServiceStatus, allow}},
                 -3, 2),
        MakeUser(4,
                 {{Db::Ipei, "00077 0000004"},
                  {Db::Number, "204"},
                  {Db::Name, "Fax"},
                  {Db::LineType, "A"},
                  {Db::Lid, "5"},
                  {Db::Card, "3"},
                  {Db::Shelf, "1"},
                  {Db::ServiceStatus, "disable"}}),
        MakeUser(5,
                 {{Db::Ipei, "00077 0000005"},
                  {Db::Number, "205"},
                  {Db::Name, "SIP desk"},
                  {Db::LineType, "S"},
                  {Db::ServiceStatus, allow},
                  {Db::AuthUser, "205"},
                  {Db::AuthPassword, "secret205"},
                  {Db::SipUser, "205"},
                  {27, "registered"}}),
    };
    // add() gets the model so each user can be checked against it. A user it refuses is simply
    // left out, which in load keeps only the defaults that fit the installation read from the
    // file.
    for (const auto &user : users)
        model.userDatabase.add(user, model);
}

std::optional<std::pair<std::int8_t, std::int8_t>> Gains(const QVariant &value)
{
    const QStringList parts = value.toStringList();
    // Exactly two values are needed, as the INI reader splits "2, -1" at its comma. A single value
    // or three values give nullopt.
    if (parts.size() != 2)
        return std::nullopt;
    bool txOk = false;
    bool rxOk = false;
    const int tx = parts[0].trimmed().toInt(&txOk);
    const int rx = parts[1].trimmed().toInt(&rxOk);
    // The same -12 to 12 dB limit that GainSettingHandlers applies to writes.
    constexpr int limit = 12;
    if (!txOk || !rxOk || tx < -limit || tx > limit || rx < -limit || rx > limit)
        return std::nullopt;
    return std::pair {std::int8_t(tx), std::int8_t(rx)};
}
// A value the ini reader split at its commas (a codec list) joined again.
QByteArray ListText(const QVariant &value)
{
    // "1,2" comes back from the reader as two strings; joining restores the text "1,2".
    return value.toStringList().join(QLatin1Char(',')).toLatin1();
}

// The names follow the order of AbDefaults and of abDefaults, so one index picks a field's key and
// its value.
constexpr std::array<const char *, InstallationModel::AbFieldCount> AbFieldNames {
    "ringerMaxFrequency",
    "ringerMinFrequency",
    "ringerPeriods",
    "clipType",
    "fskClipTimeout",
    "fskClipSeizure",
    "fskClipMark",
    "dtmfTxToneOnTime",
    "dtmfTxTonePauseTime",
    "dtmfTxLevelOffset",
    "recallLoopBreakTime",
    "ringTimeout",
    "dialToneDetectTimeout",
    "frequencyBand",
    "busyTonePeriods",
    "gainTx",
    "gainRx",
    "lineEchoCanceller",
    "nlpState",
    "nlpMode",
    "cptBusyLowFrequency",
    "cptBusyHighFrequency",
    "cptBusyToneOnTime",
    "cptBusyTonePauseTime",
    "cptDialLowFrequency",
    "cptDialHighFrequency",
    "cptDialToneOnTime",
    "cptDialTonePauseTime",
    "cptDetectTolerance",
};

// Signed fields: DTMF level offset, gain Tx, gain Rx.
constexpr std::array<int, InstallationModel::AbFieldCount> AbDefaults {
    30, 20, 2, 1, 500, 300, 180, 70,  70,  -3,  100, 5000, 3000, 0,  4,
    -2, 3,  1, 1, 3,   400, 450, 500, 500, 400, 450, 1000, 0,    50,
};
// The range covers both the signed and the unsigned 16-bit fields, so each value is checked
// against the looser bound of the two.
constexpr int MinSigned16 = -32768;
constexpr int MaxUnsigned16 = 65535;

// The keys follow the order of the model's company array, which load fills by index.
const char *const CompanyKeys[InstallationModel::CompanyTextCount] = {
    "name",    "address",     "zip",         "city",  "state", "country",
    "contact", "directPhone", "directEmail", "phone", "fax",
};
// The keys follow the order of the model's email array.
const char *const EmailKeys[InstallationModel::EmailTextCount] = {
    "smtpAddress", "smtpUser", "replyAddress", "recipient", "cc1", "cc2", "cc3",
};

// Key texts in key-number order with the values the server starts with.
const std::pair<const char *, const char *> SipDefaults[] = {
    {"sip.auth.password", "sip-secret"},
    {"sip.auth.username", "halvo"},
    {"sip.defaultdomain", "sip.example.com"},
    {"sip.dtmf.duration", "270"},
    {"sip.dtmf.info", "false"},
    {"sip.dtmf.rtp", "true"},
    {"sip.dtmf.rtp_payload_type", "101"},
    {"sip.localport", "5060"},
    {"sip.maxforwards", "70"},
    {"sip.media.codecs", "1,2"},
    {"sip.media.port", "58000"},
    {"sip.media.ptime", "20"},
    {"sip.media.symmetric", "false"},
    {"sip.media.tos", "184"},
    {"sip.mwi.enable", "true"},
    {"sip.mwi.expire", "3600"},
    {"sip.mwi.subscribe", "false"},
    {"sip.onholdtone", "true"},
    {"sip.pound_dials_overlap", "true"},
    {"sip.proxy.domain", "proxy1.example.com"},
    {"sip.proxy.domain2", ""},
    {"sip.proxy.domain3", ""},
    {"sip.proxy.domain4", ""},
    {"sip.proxy.port", "5060"},
    {"sip.proxy.port2", "5060"},
    {"sip.proxy.port3", "5060"},
    {"sip.proxy.port4", "5060"},
    {"sip.proxy.priority", "1"},
    {"sip.proxy.priority2", "2"},
    {"sip.proxy.priority3", "3"},
    {"sip.proxy.priority4", "4"},
    {"sip.proxy.weight", "100"},
    {"sip.proxy.weight2", "0"},
    {"sip.proxy.weight3", "0"},
    {"sip.proxy.weight4", "0"},
    {"sip.proxy.transport", "Proxy_UDPonly"},
    {"sip.registration_expire", "3600"},
    {"sip.send_to_current_registrar", "false"},
    {"sip.separate_endpoint_ports", "false"},
    {"sip.showstatustext", "true"},
    {"sip.tos", "96"},
    {"sip.callwaiting", "true"},
};

} // namespace

namespace {

// The key code of a handset's OK key.
constexpr std::uint8_t TextCallOkKey = 0x11;

// The two DECT users' handsets and one out of range.
QList<InstallationModel::Handset> DefaultHandsets()
{
    InstallationModel::Handset reception;
    reception.dn = "201";
    reception.ipei = "00077 0000001";
    reception.group = 1;
    // This handset's keys are '1' followed by the OK key.
    reception.keys = {'1', TextCallOkKey};
    InstallationModel::Handset warehouse;
    warehouse.dn = "202";
    warehouse.ipei = "00077 0000002";
    warehouse.group = 1;
    warehouse.status1 = 0x8F; // battery 7, vibrator, in charger
    warehouse.baseStation = 2;
    InstallationModel::Handset away;
    away.dn = "206";
    away.ipei = "00077 0000006";
    away.state = InstallationModel::Handset::State::Absent;
    return {reception, warehouse, away};
}

std::optional<InstallationModel::Handset::State> HandsetState(const QString &text)
{
    using State = InstallationModel::Handset::State;
    // Names match exactly and by case: "Present" is refused.
    static const std::pair<const char *, State> states[] = {{"present", State::Present},
                                                            {"absent", State::Absent},
                                                            {"busy", State::Busy},
                                                            {"noAnswer", State::NoAnswer}};
    for (const auto &[name, state] : states) {
        if (text == QLatin1String(name))
            return state;
    }
    return std::nullopt;
}

// "OK" is the OK key, anything else one character.
std::optional<QList<std::uint8_t>> HandsetKeys(const QStringList &keys)
{
    QList<std::uint8_t> codes;
    for (const QString &key : keys) {
        const QString trimmed = key.trimmed();
        // Only "OK" exactly counts as the OK key. Any other entry must be one character from 0x20
        // to 0xFF, so "ok" fails as two characters. An empty list gives no keys and passes.
        if (trimmed == QLatin1String("OK"))
            codes.append(TextCallOkKey);
        else if (trimmed.size() == 1 && trimmed.at(0).unicode() >= 0x20 && trimmed.at(0).unicode() < 0x100)
            codes.append(std::uint8_t(trimmed.at(0).unicode()));
        else
            return std::nullopt;
    }
    return codes;
}

} // namespace

InstallationModel::Handset *InstallationModel::findHandset(const QByteArray &dn)
{
    // Returns the first handset with that direct number. The pointer points into the list and is
    // good only while the list is unchanged.
    for (Handset &handset : handsets) {
        if (handset.dn == dn)
            return &handset;
    }
    return nullptr;
}

namespace {

// Reads [handsets]; false with a message on a bad entry.
bool LoadHandsets(QSettings &file, QList<InstallationModel::Handset> &handsets, QString *error)
{
    const int count = file.beginReadArray("handsets");
    // The default handsets are replaced only when the file has at least one entry.
    if (count > 0)
        handsets.clear();
    for (int i = 0; i < count; ++i) {
        file.setArrayIndex(i);
        InstallationModel::Handset handset;
        handset.dn = Latin1(file.value("dn"));
        // Without an ipei key, the IPEI is derived from the index: entry 0 gets "00077 9000000".
        handset.ipei = Latin1(file.value("ipei", QStringLiteral("00077 %1").arg(9000000 + i)));
        const auto state = HandsetState(file.value("state", "present").toString());
        const auto keys = HandsetKeys(file.value("keys").toStringList());
        bool numbersOk = true;
        const auto number = [&](const char *key, int fallback, int max) {
            bool ok = false;
            // Base 0 accepts "0x8F" as hex, and a leading 0 means octal, so "010" is 8.
            const int value = file.value(key, fallback).toString().toInt(&ok, 0);
            // numbersOk collects every failed or out-of-range number, and the handset is then
            // refused as a whole in the check below.
            numbersOk = numbersOk && ok && value >= 0 && value <= max;
            return value;
        };
        handset.group = number("group", 0, 255);
        handset.replyStatus = std::uint8_t(number("replyStatus", 0, 255));
        handset.menuChoice = number("menuChoice", 1, 9);
        handset.smsResponse = std::uint8_t(number("smsResponse", handset.smsResponse, 255));
        handset.status1 = std::uint8_t(number("status1", handset.status1, 255));
        handset.status2 = std::uint8_t(number("status2", handset.status2, 255));
        handset.baseStation = std::uint16_t(number("baseStation", handset.baseStation, 0xFFFF));
        handset.rssi = std::uint8_t(number("rssi", handset.rssi, 255));
        if (file.contains("reply"))
            handset.reply = Latin1(file.value("reply"));
        if (file.contains("sensorValues"))
            handset.sensorValues = QByteArray::fromHex(Latin1(file.value("sensorValues")));
        // menuChoice is tested on its own because number() only ensures 0 or more for it: 0 is out
        // of range, 1 to 9 is in range.
        if (handset.dn.isEmpty() || handset.dn.size() > 12 || !state || !keys || !numbersOk
            || handset.menuChoice < 1) {
            *error = QStringLiteral("handsets/%1: a direct number of 1 to 12 characters, a state (present, "
                                    "absent, busy, noAnswer), keys of one character or OK, and numbers "
                                    "in range are needed")
                         .arg(i + 1);
            file.endArray();
            return false;
        }
        handset.state = *state;
        handset.keys = *keys;
        handsets.append(handset);
    }
    file.endArray();
    return true;
}

} // namespace

InstallationModel::InstallationModel()
{
    // All MaxShelves shelves get default cards, although only the first shelfCount are reported as
    // present.
    for (int i = 0; i < MaxShelves; ++i)
        FitDefaultCards(shelves[std::size_t(i)], i);
    // The 16 default RFPs are numbered 0 to 15, including 14 and 15, which refuse settings.
    for (int number = 0; number < 16; ++number)
        rfps.append(MakeRfp(number));
    statistics.resetTime = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    logFiles = {{"system.log", QByteArray(2500, 'S')}, {"calls.log", "call 1\ncall 2\n"}};
    AddDefaultUsers(*this);
    handsets = DefaultHandsets();
    abDefaults = AbDefaults;
    company = {"Halvo Installations",
               "Main Street 1",
               "8000",
               "Aarhus",
               "",
               "Denmark",
               "A. Installer",
               "+45 11 11 11 11",
               "installer@example.com",
               "+45 22 22 22 22",
               "+45 33 33 33 33"};
    email = {"mail.example.com", "halvo", "halvo@example.com", "service@example.com", "", "", ""};
    // sipSettings is filled from the same table that gives sipKeys() its order.
    for (const auto &[key, value] : SipDefaults)
        sipSettings.insert(key, value);
}

const std::array<const char *, InstallationModel::AbFieldCount> &InstallationModel::abFieldNames()
{
    return AbFieldNames;
}

const QList<QByteArray> &InstallationModel::sipKeys()
{
    // The list is built once from the table, so it keeps the table's order and never includes keys
    // added by load.
    static const QList<QByteArray> keys = [] {
        QList<QByteArray> list;
        for (const auto &entry : SipDefaults)
            list.append(entry.first);
        return list;
    }();
    return keys;
}

bool InstallationModel::hasIwuCard(int shelf, int card) const
{
    // This is the same test as hasLineCard: the slot must hold a card whose type is exactly IWU.
    return hasCard(shelf, card) && shelves[std::size_t(shelf - 1)].cards[std::size_t(card - 1)].type == "IWU";
}

InstallationModel::Rfp *InstallationModel::findRfp(std::uint16_t number)
{
    const auto found
        = std::find_if(rfps.begin(), rfps.end(), [number](const Rfp &rfp) { return rfp.number == number; });
    return found == rfps.end() ? nullptr : &*found;
}

const InstallationModel::Rfp *InstallationModel::findRfp(std::uint16_t number) const
{
    // The const overload reuses the non-const search, which only reads the list.
    return const_cast<InstallationModel *>(this)->findRfp(number);
}

bool InstallationModel::hasCard(int shelf, int card) const
{
    // Shelves and cards are 1-based. A shelf beyond shelfCount counts as empty even though the
    // constructor fitted it with cards.
    return shelf >= 1 && shelf <= shelfCount && card >= 1 && card <= CardSlots
        && !shelves[std::size_t(shelf - 1)].cards[std::size_t(card - 1)].type.isEmpty();
}

bool InstallationModel::hasLineCard(int shelf, int card) const
{
    return hasCard(shelf, card) && shelves[std::size_t(shelf - 1)].cards[std::size_t(card - 1)].type == "IWU";
}

bool InstallationModel::load(const QString &path, QString *error)
{
    // QSettings opens a missing file as empty settings, so readability is checked first to report
    // that case.
    if (!QFileInfo(path).isReadable()) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        *error = QStringLiteral("%1 is not a valid configuration file").arg(path);
        return false;
    }

    file.beginGroup("installation");
    // Missing keys keep the model's current values.
    shelfCount = file.value("shelves", shelfCount).toInt();
    users = std::uint16_t(file.value("users", users).toUInt());
    sipSupported = file.value("sip", sipSupported).toBool();
    const int rfpCount = file.value("rfps", int(rfps.size())).toInt();
    if (file.contains("password"))
        password = Latin1(file.value("password"));
    file.endGroup();
    if (shelfCount < 1 || shelfCount > MaxShelves || rfpCount < 0 || rfpCount > MaxRfps) {
        *error = QStringLiteral("shelves must be 1 to 8 and rfps 0 to 512");
        return false;
    }
    // The RFPs are rebuilt with MakeRfp even when the rfps key is absent, so any earlier changes
    // to them are dropped before the [rfps] group adjusts them.
    rfps.clear();
    for (int number = 0; number < rfpCount; ++number)
        rfps.append(MakeRfp(number));

    if (!LoadRfps(file, *this, error))
        return false;

    file.beginGroup("software");
    softwarePartNumber = Latin1(file.value("partNumber", QString::fromLatin1(softwarePartNumber)));
    softwarePcs = Latin1(file.value("pcs", QString::fromLatin1(softwarePcs)));
    systemAri = Latin1(file.value("systemAri", QString::fromLatin1(systemAri)));
    nativeAri = Latin1(file.value("nativeAri", QString::fromLatin1(nativeAri)));
    programDate = Latin1(file.value("programDate", QString::fromLatin1(programDate)));
    file.endGroup();

    // Only shelves up to shelfCount are read, so a key for a higher shelf is ignored.
    for (int i = 0; i < shelfCount; ++i) {
        const QString key = QStringLiteral("cards/shelf%1").arg(i + 1);
        if (!file.contains(key))
            continue;
        // A list of eight card types; "-" or nothing for an empty slot.
        const QStringList types = file.value(key).toStringList();
        for (int slot = 0; slot < CardSlots; ++slot) {
            auto &card = shelves[std::size_t(i)].cards[std::size_t(slot)];
            // A shorter list leaves the remaining slots empty: "CPU,IWU" keeps slots 1 and 2 and
            // empties slots 3 to 8.
            const QString type = slot < types.size() ? types[slot].trimmed() : QString();
            card.type = type == QLatin1String("-") ? QByteArray() : type.toLatin1();
            card.hardwarePcs = card.type.isEmpty() ? QByteArray() : "HW-0" + QByteArray::number(slot + 1);
        }
    }

    // Per shelf: temperature in thousandths of a degree, then the four
    // supplies on or off.
    for (int i = 0; i < shelfCount; ++i) {
        const QString key = QStringLiteral("environment/shelf%1").arg(i + 1);
        if (!file.contains(key))
            continue;
        const QStringList parts = file.value(key).toStringList();
        bool ok = false;
        const int temperature = parts.value(0).trimmed().toInt(&ok);
        // Exactly five values are needed, such as "25000,on,on,off,on".
        ok = ok && parts.size() == 5;
        auto &shelf = shelves[std::size_t(i)];
        // Supplies are stored while checking, but a bad one ends the loop and load() returns
        // false.
        for (int supply = 0; ok && supply < 4; ++supply) {
            const QString state = parts[supply + 1].trimmed();
            ok = state == QLatin1String("on") || state == QLatin1String("off");
            shelf.powerOn[std::size_t(supply)] = state == QLatin1String("on");
        }
        if (!ok) {
            *error = QStringLiteral("%1 must be a temperature in thousandths of a degree and four supplies "
                                    "on or off")
                         .arg(key);
            return false;
        }
        shelf.temperature = temperature;
    }

    file.beginGroup("analogue");
    for (int i = 0; i < AbFieldCount; ++i) {
        // Absent fields keep their current defaults, and each field is checked against the 16-bit
        // range.
        const int value = file.value(AbFieldNames[std::size_t(i)], abDefaults[std::size_t(i)]).toInt();
        if (value < MinSigned16 || value > MaxUnsigned16) {
            *error = QStringLiteral("analogue/%1 must be -32768 to 65535").arg(AbFieldNames[std::size_t(i)]);
            return false;
        }
        abDefaults[std::size_t(i)] = value;
    }
    abCarriedByte = std::uint8_t(file.value("carriedByte", abCarriedByte).toUInt());
    file.endGroup();

    file.beginGroup("company");
    for (int i = 0; i < CompanyTextCount; ++i)
        company[std::size_t(i)]
            = ListText(file.value(CompanyKeys[i], QString::fromLatin1(company[std::size_t(i)])));
    file.endGroup();
    file.beginGroup("email");
    emailInterval = std::uint8_t(file.value("interval", emailInterval).toUInt());
    smtpPort = std::uint16_t(file.value("smtpPort", smtpPort).toUInt());
    for (int i = 0; i < EmailTextCount; ++i)
        email[std::size_t(i)]
            = ListText(file.value(EmailKeys[i], QString::fromLatin1(email[std::size_t(i)])));
    file.endGroup();
    if (emailInterval > 30) {
        *error = QStringLiteral("email/interval must be 0 to 30");
        return false;
    }

    file.beginGroup("sip");
    sipReorderReads = file.value("reorderReads", sipReorderReads).toInt();
    // Listed keys are removed first, so a key that appears both in unknown and as a sip. setting
    // stays, with the file's value.
    for (const QString &key : file.value("unknown").toStringList())
        sipSettings.remove(key.trimmed().toLatin1());
    for (const QString &key : file.childKeys()) {
        // Only keys starting with "sip." become settings; reorderReads and unknown are not among
        // them.
        if (key.startsWith(QLatin1String("sip.")))
            sipSettings.insert(key.toLatin1(), ListText(file.value(key)));
    }
    file.endGroup();
    if (sipReorderReads < 0) {
        *error = QStringLiteral("sip/reorderReads must be 0 or more");
        return false;
    }

    file.beginGroup("transfer");
    segmentSize = file.value("segmentSize", segmentSize).toInt();
    logPartSize = file.value("logPartSize", logPartSize).toInt();
    backupPartSize = file.value("backupPartSize", backupPartSize).toInt();
    file.endGroup();
    // A log part holds at most 2091 bytes; segmentSize needs only to be positive.
    if (segmentSize < 1 || logPartSize < 1 || logPartSize > 2091) {
        *error = QStringLiteral("segmentSize must be at least 1 and logPartSize 1 to 2091");
        return false;
    }
    if (backupPartSize < 1 || backupPartSize > MaxBackupPart) {
        *error = QStringLiteral("backupPartSize must be 1 to %1").arg(MaxBackupPart);
        return false;
    }

    // The default logs are replaced only when the file lists some. Each log's content is size
    // copies of one letter chosen by its index: log 0 gets 'a' and log 27 gets 'b'.
    const int logCount = file.beginReadArray("logs");
    if (logCount > 0) {
        logFiles.clear();
        for (int i = 0; i < logCount; ++i) {
            file.setArrayIndex(i);
            LogFile log;
            log.name = Latin1(file.value("name"));
            log.content = QByteArray(file.value("size", 100).toInt(), char('a' + i % 26));
            logFiles.append(log);
        }
    }
    file.endArray();

    // Users come after the cards and the size they are checked against.
    const int userCount = file.beginReadArray("users");
    // With no users in the file, the defaults are added again, so they are checked against the
    // cards and size just read.
    if (userCount == 0) {
        // The default users that still fit the installation's cards and size.
        userDatabase.clear();
        AddDefaultUsers(*this);
    } else {
        userDatabase.clear();
        std::uint16_t next = 1;
        for (int i = 0; i < userCount; ++i) {
            file.setArrayIndex(i);
            UserDatabase::User user;
            // A user without a ppid key follows the one before it, starting from 1: after ppid 10,
            // the next entry gets 11.
            user.ppid = std::uint16_t(file.value("ppid", next).toUInt());
            next = std::uint16_t(user.ppid + 1);
            for (const UserKey &key : UserKeys) {
                if (file.contains(key.name))
                    user.fields[key.bit] = Latin1(file.value(key.name));
            }
            // Gains default to 0 and 0. Bad gains count as InvalidInput and the user is not added.
            const auto gains = Gains(file.value("gains", QStringList {"0", "0"}));
            const UserDatabase::Error result
                = gains ? userDatabase.add(user, *this) : UserDatabase::InvalidInput;
            if (result != UserDatabase::NoError) {
                *error = QStringLiteral("users/%1 (PPID %2) is refused with error code %3")
                             .arg(i + 1)
                             .arg(user.ppid)
                             .arg(int(result));
                return false;
            }
            // The gains are set on the stored copy after add() has accepted the user.
            UserDatabase::User *added = userDatabase.find(user.ppid);
            added->txGain = gains->first;
            added->rxGain = gains->second;
        }
    }
    file.endArray();
    // Made-up users after the listed ones, up to this many in all.
    if (file.contains("users/fill")) {
        bool ok = false;
        const int fill = file.value("users/fill").toInt(&ok);
        if (!ok || fill < 0 || fill > MaxPpid) {
            *error = QStringLiteral("users/fill: not a user count from 0 to %1").arg(MaxPpid);
            return false;
        }
        userDatabase.fill(fill, *this);
    }

    file.beginGroup("gains");
    const QStringList gainKeys = file.childKeys();
    for (const QString &key : gainKeys) {
        const auto gains = Gains(file.value(key));
        int shelf = 0;
        int card = 0;
        // A key such as shelf1card2 names a card; "system" names the system gains.
        const bool isCard = std::sscanf(qPrintable(key), "shelf%dcard%d", &shelf, &card) == 2;
        // With the default cards, shelf1card2 passes as an IWU card, while shelf1card1 (the CPU)
        // and any key other than system or shelfNcardM are refused.
        if (!gains || (key != QLatin1String("system") && (!isCard || !hasLineCard(shelf, card)))) {
            *error = QStringLiteral("gains/%1: not the system or a fitted IWU card, or not two gains "
                                    "from -12 to 12")
                         .arg(key);
            return false;
        }
        if (isCard) {
            Card &fitted = shelves[std::size_t(shelf - 1)].cards[std::size_t(card - 1)];
            fitted.txGain = gains->first;
            fitted.rxGain = gains->second;
        } else {
            systemTxGain = gains->first;
            systemRxGain = gains->second;
        }
    }
    file.endGroup();

    // LoadHandsets replaces the default handsets only when the file has entries.
    if (!LoadHandsets(file, handsets, error))
        return false;
    traceIntervalMs = file.value("trace/intervalMs", traceIntervalMs).toInt();
    if (traceIntervalMs < 1) {
        *error = QStringLiteral("trace/intervalMs must be at least 1");
        return false;
    }
    traceBurst = file.value("trace/burst", traceBurst).toInt();
    if (traceBurst < 0 || traceBurst > MaxTraceBurst) {
        *error = QStringLiteral("trace/burst must be 0 to %1").arg(MaxTraceBurst);
        return false;
    }

    file.beginGroup("faults");
    // Unlike other groups, absent fault keys reset to their defaults here rather than keeping
    // earlier values.
    faults.wrongLengths = file.value("wrongLengths", false).toBool();
    faults.textsWithoutNul = file.value("textsWithoutNul", false).toBool();
    faults.heldShortBy = file.value("heldShortBy", 0).toUInt();
    faults.stallAfter = file.value("stallAfter", -1).toInt();
    faults.backupCorruptPart = file.value("backupCorruptPart", 0).toInt();
    faults.backupWrongTotal = file.value("backupWrongTotal", false).toBool();
    faults.backupSilentAfter = file.value("backupSilentAfter", -1).toInt();
    faults.logWrongOffset = file.value("logWrongOffset", false).toBool();
    faults.refuseCodePart = file.value("refuseCodePart", 0).toInt();
    faults.stallCodePart = file.value("stallCodePart", 0).toInt();
    if (file.contains("refuseFile")) {
        // A refusal without a part applies to part 1, so "6" becomes action 6 on part 1.
        const auto fault = InstallationModel::parseFileFault(file.value("refuseFile").toString(), true);
        if (!fault) {
            *error = QStringLiteral("faults/refuseFile must be ACTION[:PART], action 4, 6 or 7, part from 1");
            file.endGroup();
            return false;
        }
        faults.refuseFileAction = std::uint8_t(fault->first);
        faults.refuseFilePart = int(fault->second);
    }
    if (file.contains("holdShort")) {
        const auto fault = InstallationModel::parseFileFault(file.value("holdShort").toString(), false);
        if (!fault) {
            *error = QStringLiteral("faults/holdShort must be PART:BYTES, both from 1");
            file.endGroup();
            return false;
        }
        faults.holdShortPart = int(fault->first);
        faults.holdShortBytes = fault->second;
    }
    // The answer faults are read before the group closes, because parse() returning false exits
    // without closing it.
    const QStringList answers = file.value("answers").toStringList();
    file.endGroup();
    faults.answers.clear();
    // The list is cleared first. The first text that does not parse ends the load with the message
    // that AnswerFault::parse wrote.
    for (const QString &text : answers) {
        const std::optional<AnswerFault> fault = AnswerFault::parse(text, error);
        if (!fault)
            return false;
        faults.answers.append(*fault);
    }
    return true;
}

std::optional<std::pair<uint, uint>> InstallationModel::parseFileFault(const QString &text, bool refusal)
{
    std::optional<std::pair<uint, uint>> fault;
    // For a refusal a bare action gets ":1" appended; holdShort always needs both numbers.
    if (refusal && !text.contains(QLatin1Char(':')))
        fault = NumberPair(text + QStringLiteral(":1"));
    else
        fault = NumberPair(text);
    // The second number must be at least 1 in both forms: "3:0" fails as a holdShort, and so does
    // a refusal part of 0.
    if (!fault || fault->second < 1)
        return std::nullopt;
    // A refusal's action must be 4, 6 or 7, so "5:2" fails. A holdShort's part must be at least 1,
    // so "0:4" fails.
    if (refusal && fault->first != 4 && fault->first != 6 && fault->first != 7)
        return std::nullopt;
    if (!refusal && fault->first < 1)
        return std::nullopt;
    return fault;
}
