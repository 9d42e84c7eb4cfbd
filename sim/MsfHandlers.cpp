/*
 * Plays the configured handsets for MSF requests. registerOn routes each sub-event to handle, and
 * the handlers parse with WireReader and silently drop malformed requests, except broadcasts,
 * which are answered with a format error. Requests for one number go through reachable, which
 * answers an unknown or non-present handset with a release indication and stops there. SMS and
 * extension hardware requests reach one handset, all present handsets or a group through
 * receivers, and each reached handset gets its own indication. command builds indications that a
 * handset would start from typed words, and commandHelp gives their syntax.
 */
#include "MsfHandlers.h"

#include "SimServer.h"
#include "WireBytes.h"

#include <QList>

#include <algorithm>

namespace {

enum Request : std::uint8_t {
    SetupReq = 0x20,
    DispReq = 0x21,
    ConRes = 0x22,
    RelReq = 0x23,
    ClmsFixedReq = 0x31,
    AsciiStrReq = 0x40,
    MenuSelectReq = 0x42,
    SmsSetupReq = 0x50,
    ExtenHwReq = 0x52,
};

// Results of a broadcast (not the release reasons of the same names).
enum BroadcastResult : std::uint8_t {
    BroadcastSent = 0,
    BroadcastFormatError = 2,
    BroadcastUserUnknown = 3,
    BroadcastGroupOutOfRange = 4,
};

enum ReceiverType : std::uint8_t { All = 0, One = 1, Group = 2 };

constexpr int MaxBroadcastText = 19;
constexpr int MaxReceiverId = 25;
constexpr std::uint8_t FirstDiscriminator = 0x80;
constexpr std::uint8_t LastDiscriminator = 0x87;
constexpr std::uint8_t TextCallBit = 0x80;
constexpr int SetupSpecBytes = 8;
constexpr int MaxDateTimeValues = 6;
constexpr int MaxGroup = 255;

// SMS actions and the responses they bring.
constexpr std::uint8_t FirstAlarmAction = 0x02;
constexpr std::uint8_t LastAlarmAction = 0x05;
constexpr std::uint8_t DeleteAction = 0x12;
constexpr std::uint8_t NormalSms = 0x80;
constexpr std::uint8_t DeletedSms = 0x88;
constexpr std::uint8_t NoNeighbour = 255;

// PP status types and their bytes.
constexpr std::uint8_t ChargerStatus = 0x0B;
constexpr std::uint8_t InCharger = 1;
constexpr std::uint8_t OutOfCharger = 2;
constexpr std::uint8_t AlarmKeyStatus = 0x0C;

// Sensor types of the indication, and the reports of sensor events.
enum SensorType : std::uint8_t { TearOff = 1, Motion = 2, Temperature = 3 };
constexpr std::uint8_t LimitExceeded = 0x10;
constexpr std::uint8_t LimitNormal = 0x11;
constexpr std::uint8_t SensorTimeout = 0x12;
enum HardwareAction : std::uint8_t {
    WriteConfig = 1,
    ReadConfig = 2,
    ReadValues = 3,
    Activate = 4,
    Deactivate = 5
};

// Hardware elements 1 to 5 map to the sensor type the indication reports, e.g. element 3 reports
// Motion; any other element is refused.
std::optional<std::uint8_t> SensorTypeOf(std::uint8_t element)
{
    switch (element) {
    case 1:
        return TearOff;
    case 2:
    case 3:
    case 4:
        return Motion;
    case 5:
        return Temperature;
    default:
        return std::nullopt;
    }
}

// A number 0 to 255 written as decimal digits.
std::optional<int> GroupNumber(const QByteArray &text)
{
    // toInt alone would take a sign such as "+7"; the digit check refuses it, while "007" stays
    // group 7.
    bool ok = false;
    const int group = text.toInt(&ok);
    if (!ok || group < 0 || group > MaxGroup || text.isEmpty()
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return group;
}

// A present handset yields no reason, so the call goes on; every other state names the release
// reason it is answered with.
std::optional<std::uint8_t> ReleaseReasonOf(InstallationModel::Handset::State state)
{
    using State = InstallationModel::Handset::State;
    switch (state) {
    case State::Present:
        return std::nullopt;
    case State::Absent:
        return MsfHandlers::OutOfRange;
    case State::Busy:
        return MsfHandlers::Busy;
    case State::NoAnswer:
        return MsfHandlers::NoAnswer;
    }
    return std::nullopt;
}

} // namespace

MsfHandlers::MsfHandlers(SimServer &server, InstallationModel &model) : m_server(server), m_model(model) { }

void MsfHandlers::registerOn(SimServer &server)
{
    for (const std::uint8_t code : {SetupReq, DispReq, ConRes, RelReq, ClmsFixedReq, AsciiStrReq,
                                    MenuSelectReq, SmsSetupReq, ExtenHwReq}) {
        server.addHandler(Event, code, [this, code](SimServer &, const QByteArray &ndu) {
            handle(code, SimServer::dataOf(ndu));
        });
    }
}

void MsfHandlers::handle(std::uint8_t subEvent, const QByteArray &data)
{
    switch (subEvent) {
    case SetupReq:
        return setup(data);
    case DispReq:
        // Shown on the handset; nothing comes back.
        return;
    case ConRes:
        return connectionResponse(data);
    case RelReq:
        return release(data);
    case ClmsFixedReq:
        return broadcast(data);
    case AsciiStrReq:
        return asciiString(data);
    case MenuSelectReq:
        return menuSelect(data);
    case SmsSetupReq:
        return smsSetup(data);
    case ExtenHwReq:
        return extensionHardware(data);
    default:
        return;
    }
}

void MsfHandlers::send(std::uint8_t subEvent, const QByteArray &data, std::uint8_t event)
{
    m_server.send(SimServer::makeNdu(event, subEvent, data));
}

InstallationModel::Handset *MsfHandlers::reachable(const QByteArray &dn)
{
    // An unknown number is answered with UserUnknown; e.g. a Busy handset draws a release
    // indication carrying Busy and the caller gets nullptr.
    InstallationModel::Handset *handset = m_model.findHandset(dn);
    const std::optional<std::uint8_t> reason = handset ? ReleaseReasonOf(handset->state) : UserUnknown;
    if (reason) {
        send(RelInd, WireWriter().text(dn).byte(*reason).data());
        return nullptr;
    }
    return handset;
}

void MsfHandlers::setup(const QByteArray &data)
{
    WireReader in(data);
    QByteArray specs;
    // Eight spec bytes lead the setup; only the first is looked at again, for its text call bit.
    for (int i = 0; i < SetupSpecBytes; ++i) {
        const auto byte = in.byte();
        if (!byte)
            return;
        specs.append(char(*byte));
    }
    const auto dn = in.text();
    const auto display = in.text();
    const auto callBack = in.text();
    const auto count = in.byte();
    // A count byte of at most 6 gives the date and time values, and exactly that many bytes must
    // follow; count 3 with four bytes left drops the request.
    if (!dn || !display || !callBack || !count || *count > MaxDateTimeValues || in.rest().size() != *count)
        return;
    InstallationModel::Handset *handset = reachable(*dn);
    if (!handset)
        return;
    // Without the text call bit the call ends at once with a normal release; with it the server
    // confirms and then plays the handset's configured keys in order, one key pad indication each.
    if (!(std::uint8_t(specs[0]) & TextCallBit)) {
        // Shown and acknowledged: the MSF call ends.
        send(RelInd, WireWriter().text(*dn).byte(NormalRelease).data());
        return;
    }
    send(ConCfm, WireWriter().text(*dn).data());
    for (const std::uint8_t key : std::as_const(handset->keys))
        send(KeyPadInd, WireWriter().text(*dn).byte(key).data());
}

void MsfHandlers::connectionResponse(const QByteArray &data)
{
    WireReader in(data);
    const auto dn = in.text();
    // Only a lone number is accepted; trailing bytes drop the response.
    if (!dn || !in.atEnd())
        return;
    if (reachable(*dn))
        send(ConCfm, WireWriter().text(*dn).data());
}

void MsfHandlers::release(const QByteArray &data)
{
    WireReader in(data);
    const auto dn = in.text();
    const auto reason = in.byte();
    if (!dn || !reason || !in.atEnd())
        return;
    // Any well-formed release is answered, even for a handset that is not present; only an unknown
    // number changes the reason.
    const bool known = m_model.findHandset(*dn) != nullptr;
    send(RelInd, WireWriter().text(*dn).byte(known ? NormalRelease : UserUnknown).data());
}

void MsfHandlers::broadcast(const QByteArray &data)
{
    WireReader in(data);
    const auto type = in.byte();
    const auto id = in.text();
    const auto separator = in.byte();
    const auto repetitions = in.byte();
    const auto discriminator = in.byte();
    const auto text = in.text();
    // Taken even when parsing fails so the format error can echo whatever id was read, or an empty
    // one.
    const QByteArray receiver = id.value_or(QByteArray());
    const auto answer
        = [&](std::uint8_t result) { send(ClmsFixedCfm, WireWriter().byte(result).text(receiver).data()); };
    // A format error covers a missing field, trailing bytes, a non-zero separator, a type above 2,
    // an id over 25 or a text over 19 bytes, or a discriminator outside 0x80 to 0x87.
    if (!type || !id || !separator || !repetitions || !discriminator || !text || !in.atEnd()
        || *separator != 0 || *type > Group || id->size() > MaxReceiverId || text->size() > MaxBroadcastText
        || *discriminator < FirstDiscriminator || *discriminator > LastDiscriminator)
        return answer(BroadcastFormatError);
    // Only the result is answered; no handset receives anything. Type One needs a known handset in
    // any state, and type Group an id of 0 to 255.
    if (*type == One && !m_model.findHandset(*id))
        return answer(BroadcastUserUnknown);
    if (*type == Group && !GroupNumber(*id))
        return answer(BroadcastGroupOutOfRange);
    answer(BroadcastSent);
}

void MsfHandlers::asciiString(const QByteArray &data)
{
    WireReader in(data);
    const auto dn = in.text();
    const auto mode = in.byte();
    const auto minLength = in.byte();
    const auto maxLength = in.byte();
    // The prompt text after the maximum length may be there or not.
    if (!dn || !mode || !minLength || !maxLength || (!in.atEnd() && !in.text()))
        return;
    InstallationModel::Handset *handset = reachable(*dn);
    if (!handset)
        return;
    WireWriter out;
    // A non-zero reply status answers with that key and no text; status 0 sends the configured
    // reply cut to the maximum length, e.g. "1234" with maximum 2 sends "12".
    out.text(*dn).byte(handset->replyStatus);
    if (handset->replyStatus == 0)
        out.text(handset->reply.left(*maxLength));
    send(AsciiStrCfm, out.data());
}

void MsfHandlers::menuSelect(const QByteArray &data)
{
    WireReader in(data);
    const auto dn = in.text();
    const auto lines = in.byte();
    const auto width = in.byte();
    // The menu body is lines × width bytes; 3 lines of 16 must leave exactly 48.
    if (!dn || !lines || !width || in.rest().size() != qsizetype(*lines) * *width)
        return;
    InstallationModel::Handset *handset = reachable(*dn);
    if (!handset || *lines == 0)
        return;
    // The user picks a line with its digit key.
    const int choice = std::min(handset->menuChoice, int(*lines));
    send(KeyPadInd, WireWriter().text(*dn).byte(std::uint8_t('0' + choice)).data());
}

QList<InstallationModel::Handset *> MsfHandlers::receivers(std::uint8_t type, const QByteArray &id)
{
    QList<InstallationModel::Handset *> reached;
    // One handset goes through reachable, so an absent one still draws a release indication; All
    // and Group skip non-present handsets without any answer.
    if (type == One) {
        if (InstallationModel::Handset *handset = reachable(id))
            reached.append(handset);
        return reached;
    }
    const std::optional<int> group = GroupNumber(id);
    for (InstallationModel::Handset &handset : m_model.handsets) {
        // For type Group an id that is no group number reaches no one.
        const bool addressed = type == All || (type == Group && group && handset.group == *group);
        if (addressed && handset.state == InstallationModel::Handset::State::Present)
            reached.append(&handset);
    }
    return reached;
}

void MsfHandlers::smsSetup(const QByteArray &data)
{
    WireReader in(data);
    const auto type = in.byte();
    const auto id = in.text();
    const auto area = in.text();
    const auto repetitions = in.byte();
    const auto messageId = in.word();
    const auto action = in.byte();
    const auto mask = in.byte();
    // LED, icon, colour, setup spec, tone, pattern, volume, two timeouts.
    for (int i = 0; i < 9; ++i) {
        if (!in.byte())
            return;
    }
    const auto display = in.text();
    const auto callBack = in.text();
    // The area must also be a group number; any failed check, a type above 2 or trailing bytes
    // drop the request unanswered.
    if (!type || !id || !area || !GroupNumber(*area) || !repetitions || !messageId || !action || !mask
        || !display || !callBack || !in.atEnd() || *type > Group)
        return;
    for (InstallationModel::Handset *handset : receivers(*type, *id)) {
        std::uint8_t response = NormalSms;
        // Response 0x80 + n needs bit n of the mask (n = 1 to 6).
        const int bit = handset->smsResponse - NormalSms;
        const bool enabled = bit >= 1 && bit <= 6 && (*mask & (1u << bit)) != 0;
        if (*action >= FirstAlarmAction && *action <= LastAlarmAction && enabled)
            response = handset->smsResponse;
        else if (*action == DeleteAction)
            response = DeletedSms;
        WireWriter out;
        out.text(handset->dn).word(handset->baseStation).word(*messageId);
        out.byte(response).byte(handset->status1).byte(handset->status2);
        // The base station's low byte serves as the RPN, and the neighbours take the next numbers,
        // wrapping at 256: base 300 gives 44, then 45, 46 and 47. An rssi of 60 gives neighbour
        // levels 30 and 20.
        const auto rpn = std::uint8_t(handset->baseStation);
        out.byte(rpn).byte(handset->rssi);
        // Two neighbours heard, one slot without a base, one not heard.
        out.byte(std::uint8_t(rpn + 1)).byte(std::uint8_t(handset->rssi / 2));
        out.byte(std::uint8_t(rpn + 2)).byte(std::uint8_t(handset->rssi / 3));
        out.byte(NoNeighbour).byte(0);
        out.byte(std::uint8_t(rpn + 3)).byte(0);
        out.byte(0).byte(0);
        send(SmsResponseInd, out.data());
    }
}

void MsfHandlers::extensionHardware(const QByteArray &data)
{
    WireReader in(data);
    const auto type = in.byte();
    const auto id = in.text();
    const auto area = in.text();
    const auto repetitions = in.byte();
    const auto element = in.byte();
    const auto action = in.byte();
    const QByteArray actionData = in.rest();
    // The action data is all bytes after the action and has no length check.
    if (!type || !id || !area || !GroupNumber(*area) || !repetitions || !element || !action || *type > Group)
        return;
    const std::optional<std::uint8_t> sensor = SensorTypeOf(*element);
    // An element or action outside 1 to 5 gets no answer.
    if (!sensor || *action < WriteConfig || *action > Deactivate)
        return;
    for (InstallationModel::Handset *handset : receivers(*type, *id)) {
        // A write stores the data and answers with nothing after the action; reading a
        // never-written element answers two zero bytes; activate and deactivate store nothing.
        QByteArray optional;
        if (*action == WriteConfig)
            handset->sensorConfig[*element] = actionData;
        else if (*action == ReadConfig)
            optional = handset->sensorConfig.value(*element, QByteArray(2, '\0'));
        else if (*action == ReadValues)
            optional = handset->sensorValues;
        send(ExtHwInd, WireWriter().text(handset->dn).byte(*sensor).byte(*action).bytes(optional).data());
    }
}

const char *MsfHandlers::commandHelp()
{
    return "  pp DN setup FN | key K|OK | release [REASON] | connect | mail TO TEXT\r\n"
           "     charger in|out | alarm pressed|released | status TYPE HEX\r\n"
           "     sensor limit|normal|timeout | detach | locate\r\n"
           "           a handset speaks first\r\n";
}

QByteArray MsfHandlers::command(const QByteArray &arguments)
{
    // simplified collapses runs of spaces, so "101 mail 102 hello there" gives argument "102" and
    // rest text "hello there".
    const QList<QByteArray> words = arguments.simplified().split(' ');
    if (words.size() < 2)
        return "Usage: pp DN ACTION [ARGUMENTS]\r\n> ";
    const QByteArray &dn = words[0];
    const QByteArray &action = words[1];
    const QByteArray argument = words.size() > 2 ? words[2] : QByteArray();
    // The text after the action's first argument, as typed.
    const QByteArray restText = words.mid(3).join(' ');
    // Every action needs a configured handset, whatever its state.
    const InstallationModel::Handset *handset = m_model.findHandset(dn);
    if (!handset)
        return "Unknown handset: " + dn + "\r\n> ";
    // Most indications begin with the handset's number; mail and locate build their own data.
    WireWriter out;
    out.text(dn);
    bool ok = true;
    if (action == "setup" && !argument.isEmpty()) {
        send(SetupInd, out.text(argument).data());
    } else if (action == "key" && !argument.isEmpty()) {
        if (argument == "OK")
            out.byte(OkKey);
        else if (argument.size() == 1)
            out.byte(std::uint8_t(argument[0]));
        else
            ok = false;
        if (ok)
            send(KeyPadInd, out.data());
    } else if (action == "release") {
        // Base 0 takes decimal, 0x hex or leading-0 octal; no reason given means 0.
        const int reason = argument.isEmpty() ? 0 : argument.toInt(&ok, 0);
        ok = ok && reason >= 0 && reason <= 0xFF;
        if (ok)
            send(RelInd, out.byte(std::uint8_t(reason)).data());
    } else if (action == "connect") {
        send(ConCfm, out.data());
    } else if (action == "mail" && !argument.isEmpty()) {
        WireWriter mail;
        // Six zero bytes lead, then the number, the recipient word, the rest of the line and an
        // empty text.
        mail.bytes(QByteArray(6, '\0')).text(dn).text(argument).text(restText).text(QByteArray());
        send(OutgMessageInd, mail.data());
    } else if (action == "charger" && (argument == "in" || argument == "out")) {
        send(PpStatusInd, out.byte(ChargerStatus).byte(argument == "in" ? InCharger : OutOfCharger).data());
    } else if (action == "alarm" && (argument == "pressed" || argument == "released")) {
        send(PpStatusInd, out.byte(AlarmKeyStatus).byte(argument == "pressed" ? 1 : 0).data());
    } else if (action == "status" && !argument.isEmpty()) {
        // The type is hex, e.g. "0b" gives 0x0B; the bytes after it are hex pairs, and fromHex
        // skips characters that are not hex digits.
        const int statusType = argument.toInt(&ok, 16);
        ok = ok && statusType >= 0 && statusType <= 0xFF;
        if (ok)
            send(PpStatusInd, out.byte(std::uint8_t(statusType)).bytes(QByteArray::fromHex(restText)).data());
    } else if (action == "sensor" && (argument == "limit" || argument == "normal" || argument == "timeout")) {
        const std::uint8_t report = argument == "limit" ? LimitExceeded
            : argument == "normal"                      ? LimitNormal
                                                        : SensorTimeout;
        // Sensor events from the console always report the Motion type.
        send(ExtHwInd, out.byte(Motion).byte(report).data());
    } else if (action == "detach") {
        // Detach and locate go out on the trace event instead of the MSF event.
        send(PpDetachInd, out.data(), TraceEvent);
    } else if (action == "locate") {
        send(PpLocationInd, WireWriter().text(handset->ipei).text(dn).data(), TraceEvent);
    } else {
        ok = false;
    }
    // Every reply ends with a fresh prompt.
    return ok ? QByteArray("Sent.\r\n> ") : "Unknown handset action: " + arguments.simplified() + "\r\n> ";
}
