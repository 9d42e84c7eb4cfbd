/*
 * Answers the system options family for the simulated server. Each request is cut to the length
 * its header announces, decoded with WireReader, and answered from or written into the
 * InstallationModel. The model's faults can lengthen answers, drop final 0 bytes, stall the server
 * or disturb transfers. The write confirms of NTP, feature codes and the phone book fall through
 * into the read code, so they carry the write status followed by the stored values. Code loading,
 * file loading and log collection keep state across requests. A system restart drops the code
 * loading, file transfers and log collection before it tells SimServer.
 */
#include "SystemOptionsHandlers.h"

#include "SimServer.h"
#include "WireBytes.h"

#include <QHostAddress>

#include <algorithm>
#include <numeric>

namespace {

// Requests of the family, as the server knows them.
enum Request : std::uint8_t {
    SubscrAllowWrite = 0x20,
    OutgoingLinePrefixRead = 0x21,
    OutgoingLinePrefixWrite = 0x23,
    RingingModeRead = 0x25,
    RingingModeWrite = 0x27,
    NtpWrite = 0x29,
    NtpRead = 0x2A,
    CodeLoadStart = 0x2C,
    DateAndTimeRead = 0x2D,
    DateAndTimeWrite = 0x2F,
    SystemRestart = 0x31,
    SystemInformationRead = 0x32,
    CableDelayRead = 0x36,
    ChangePassWord = 0x3A,
    SubscrAllowRead = 0x3E,
    ReadRfpPcs = 0x48,
    CallBlockRW = 0x4C,
    SendEmail = 0x50,
    FeatureCodesWrite = 0x52,
    FeatureCodesRead = 0x53,
    PhoneBookWrite = 0x55,
    PhoneBookRead = 0x56,
    CodeRecord = 0x63,
    BurnFlash = 0x68,
    ReadHwConfig = 0x82,
    ReadInviromentInfo = 0x84,
    IpConfigSet = 0x86,
    IpConfigRead = 0x88,
    GetSystemSize = 0x90,
    VoiceEncrypRead = 0x92,
    VoiceEncrypWrite = 0x94,
    MsfBetweenPp = 0x96,
    CallConfigurationRead = 0x98,
    CallConfigurationWrite = 0x9A,
    IpStatus = 0x9C,
    GetSystemLogs = 0xA0,
    GetSystemLogFileRes = 0xA5,
    LoadFileStart = 0xA7,
    LoadFile = 0xA8,
};

// Confirms and indications the server sends.
enum Answer : std::uint8_t {
    OutgoingLinePrefixReadCfm = 0x22,
    OutgoingLinePrefixWriteCfm = 0x24,
    RingingModeReadCfm = 0x26,
    RingingModeWriteCfm = 0x28,
    NtpReadWriteCfm = 0x2B,
    DateAndTimeReadCfm = 0x2E,
    DateAndTimeWriteCfm = 0x30,
    SystemInformationReadCfm = 0x33,
    CableDelayReadCfm = 0x37,
    ChangePassWordCfm = 0x3B,
    SubscrAllowReadCfm = 0x3F,
    ReadRfpPcsCfm = 0x49,
    CallBlockRWCfm = 0x4D,
    SendEmailCfm = 0x51,
    FeatureCodesReadWriteCfm = 0x54,
    PhoneBookReadWriteCfm = 0x57,
    ReadyForCodeRecCfm = 0x62,
    ReadHwConfigCfm = 0x83,
    ReadInviromentInfoCfm = 0x85,
    IpConfigSetCfm = 0x87,
    IpConfigReadCfm = 0x89,
    GetSystemSizeCfm = 0x91,
    VoiceEncrypReadCfm = 0x93,
    VoiceEncrypWriteCfm = 0x95,
    MsfBetweenPpCfm = 0x97,
    CallConfigurationReadCfm = 0x99,
    CallConfigurationWriteCfm = 0x9B,
    IpStatusCfm = 0x9D,
    GetSystemLogsCfm = 0xA1,
    GetSystemLogsInd = 0xA2,
    GetSystemLogFileStartInd = 0xA3,
    GetSystemLogFileInd = 0xA4,
    LoadFileCfm = 0xA9,
};

enum Action : std::uint8_t {
    PartFollows = 1,
    EndOfFile = 2,
    StartAcknowledged = 3,
    StartNotAcknowledged = 4,
    PartAcknowledged = 5,
    PartNotAcknowledged = 6,
    Terminate = 7,
};

enum LogsStatus : std::uint8_t { CollectingStarted = 0, AllRetrieved = 1, AlreadyRunning = 2 };
enum IpStatusValue : std::uint8_t { IpOk = 0, IpWrongFormat = 1, IpNotAllowed = 2, IpNoData = 4 };

constexpr std::uint8_t Ok = 0;
constexpr std::uint8_t Failed = 1;
constexpr int MaxNduData = 2100;
constexpr int MaxPasswordLength = 15;
constexpr int MaxFeatureCode = 32;
constexpr int MaxPhoneBookText = 64;
constexpr int TimeZones = 40;
// Presence mask of the system information: part number, PCS, system ARI,
// native ARI, program date.
constexpr std::uint32_t AllSystemTexts = 1u << 0 | 1u << 1 | 1u << 5 | 1u << 6 | 1u << 9;
constexpr std::uint8_t LocalSwitchingBits = 0x2B;
constexpr std::uint8_t VoiceAuthenticationBits = 0x18;

// An 8-bit check sum: the bytes are added unsigned and the total is truncated, so 0xFF + 0x02
// gives 0x01.
std::uint8_t Sum(const QByteArray &bytes)
{
    return std::uint8_t(std::accumulate(bytes.begin(), bytes.end(), 0u,
                                        [](unsigned sum, char c) { return sum + std::uint8_t(c); }));
}

bool IsDottedAddress(const QByteArray &text)
{
    // Exactly three dots are required, so forms QHostAddress would also take, such as a single
    // number, are refused.
    return text.count('.') == 3 && !QHostAddress(QString::fromLatin1(text)).isNull();
}

// Two BCD digits: 0x59 gives 59, while 0x5A gives -1 because its low nibble is above 9.
int FromBcd(std::uint8_t value)
{
    if ((value >> 4) > 9 || (value & 0x0F) > 9)
        return -1;
    return (value >> 4) * 10 + (value & 0x0F);
}

// Reads count texts; false when one of them lacks its 0 byte.
bool ReadTexts(WireReader &reader, QByteArray *texts, int count)
{
    for (int i = 0; i < count; ++i) {
        const auto text = reader.text();
        if (!text)
            return false;
        texts[i] = *text;
    }
    return true;
}

} // namespace

SystemOptionsHandlers::SystemOptionsHandlers(SimServer &server, InstallationModel &model)
    : m_server(server), m_model(model)
{
}

void SystemOptionsHandlers::registerOn(SimServer &server)
{
    // Passwords: the password change, and the phone book's LDAP bind password.
    for (const std::uint8_t secret :
         {std::uint8_t(ChangePassWord), std::uint8_t(PhoneBookWrite), std::uint8_t(PhoneBookReadWriteCfm)})
        server.addSecretRequest(Event, secret);
    for (const std::uint8_t code : {SubscrAllowWrite,
                                    OutgoingLinePrefixRead,
                                    OutgoingLinePrefixWrite,
                                    RingingModeRead,
                                    RingingModeWrite,
                                    NtpWrite,
                                    NtpRead,
                                    CodeLoadStart,
                                    DateAndTimeRead,
                                    DateAndTimeWrite,
                                    SystemRestart,
                                    SystemInformationRead,
                                    CableDelayRead,
                                    ChangePassWord,
                                    SubscrAllowRead,
                                    ReadRfpPcs,
                                    CallBlockRW,
                                    SendEmail,
                                    FeatureCodesWrite,
                                    FeatureCodesRead,
                                    PhoneBookWrite,
                                    PhoneBookRead,
                                    CodeRecord,
                                    BurnFlash,
                                    ReadHwConfig,
                                    ReadInviromentInfo,
                                    IpConfigSet,
                                    IpConfigRead,
                                    GetSystemSize,
                                    VoiceEncrypRead,
                                    VoiceEncrypWrite,
                                    MsfBetweenPp,
                                    CallConfigurationRead,
                                    CallConfigurationWrite,
                                    IpStatus,
                                    GetSystemLogs,
                                    GetSystemLogFileRes,
                                    LoadFileStart,
                                    LoadFile}) {
        server.addHandler(Event, code, [this, code](SimServer &, const QByteArray &ndu) {
            // The data as the length field announces them, never more.
            const int length = ndu.size() >= 4 ? (std::uint8_t(ndu[2]) | std::uint8_t(ndu[3]) << 8) : 0;
            handle(code, ndu.mid(4, length));
        });
    }
}

void SystemOptionsHandlers::answer(std::uint8_t subEvent, const WireWriter &data)
{
    m_server.send(SimServer::makeNdu(Event, subEvent, data.data()));
}

void SystemOptionsHandlers::answerFixed(std::uint8_t subEvent, WireWriter data)
{
    if (m_model.faults.wrongLengths)
        data.byte(0xEE);
    answer(subEvent, data);
}

void SystemOptionsHandlers::lastText(WireWriter &writer, const QByteArray &text) const
{
    writer.text(text, m_model.faults.textsWithoutNul);
}

void SystemOptionsHandlers::handle(std::uint8_t subEvent, const QByteArray &data)
{
    // Counted before the stall check, so with stallAfter 3 the first three requests are answered
    // and every later one is ignored. stallAfter 0 answers none.
    ++m_requests;
    if (m_model.faults.stallAfter >= 0 && m_requests > m_model.faults.stallAfter)
        return;

    InstallationModel &m = m_model;
    WireReader reader(data);
    WireWriter out;
    switch (subEvent) {
    case SubscrAllowWrite:
        // An invalid or missing mode is ignored, and this write never gets a confirm.
        if (const auto mode = reader.byte(); mode && (*mode == 'A' || *mode == 'D' || *mode == 'W'))
            m.subscriptionMode = *mode;
        return;
    case SubscrAllowRead:
        return answerFixed(SubscrAllowReadCfm, out.byte(m.subscriptionMode));
    case OutgoingLinePrefixRead:
        lastText(out, m.outgoingLinePrefix);
        return answer(OutgoingLinePrefixReadCfm, out);
    case OutgoingLinePrefixWrite: {
        const auto prefix = reader.text();
        // At most four digits. An empty prefix is accepted.
        const bool ok = prefix && prefix->size() <= 4
            && std::all_of(prefix->begin(), prefix->end(), [](char c) { return c >= '0' && c <= '9'; });
        if (ok)
            m.outgoingLinePrefix = *prefix;
        return answerFixed(OutgoingLinePrefixWriteCfm, out.byte(ok ? Ok : Failed));
    }
    case RingingModeRead:
        return answerFixed(RingingModeReadCfm, out.byte(m.ringingMode).byte(m.minRingTime));
    case RingingModeWrite: {
        const auto mode = reader.byte();
        const auto time = reader.byte();
        const bool ok = mode && time && (*mode == 'E' || *mode == 'S');
        if (ok) {
            m.ringingMode = *mode;
            m.minRingTime = *time;
        }
        return answerFixed(RingingModeWriteCfm, out.byte(ok ? Ok : Failed));
    }
    case NtpWrite: {
        const auto use = reader.byte();
        const auto zone = reader.byte();
        const auto server = reader.text();
        const auto posix = reader.text();
        const bool ok = use && zone && server && posix && *use <= 1 && *zone < TimeZones;
        if (ok) {
            m.useNtp = *use == 1;
            m.timeZoneIndex = *zone;
            m.ntpServer = *server;
            m.posixTimeZone = *posix;
        }
        out.byte(ok ? Ok : Failed);
        // The write confirm carries the status byte, then the same current settings a read
        // returns, the new ones when accepted.
        [[fallthrough]];
    }
    case NtpRead:
        // A read gets the Ok status byte first, so both confirms share one layout.
        if (subEvent == NtpRead)
            out.byte(Ok);
        out.byte(m.useNtp ? 1 : 0).byte(m.timeZoneIndex).text(m.ntpServer);
        lastText(out, m.posixTimeZone);
        return answer(NtpReadWriteCfm, out);
    case DateAndTimeRead:
        lastText(out, m.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1());
        return answer(DateAndTimeReadCfm, out);
    case DateAndTimeWrite:
        return dateAndTimeWrite(data);
    case SystemRestart:
        return restart();
    case SystemInformationRead:
        return systemInformation();
    case ReadHwConfig:
        return hardwareConfiguration();
    case ReadInviromentInfo:
        return environment();
    case ReadRfpPcs:
        return rfpPartNumbers();
    case CableDelayRead:
        return cableDelays();
    case ChangePassWord:
        return changePassword(data);
    case CallBlockRW:
        if (const auto state = reader.byte(); state && *state <= 1)
            m.callBlock = *state;
        return answerFixed(CallBlockRWCfm, out.byte(m.callBlock));
    case SendEmail:
        // Status 3 unless the model has a company configured.
        return answerFixed(SendEmailCfm, out.byte(m.companyConfigured ? 0 : 3));
    case FeatureCodesWrite: {
        const auto enabled = reader.byte();
        QByteArray codes[2];
        const bool ok = enabled && ReadTexts(reader, codes, 2) && codes[0].size() <= MaxFeatureCode
            && codes[1].size() <= MaxFeatureCode;
        if (ok) {
            m.featureCodesEnabled = *enabled == 1;
            m.forwardEnableCode = codes[0];
            m.forwardDisableCode = codes[1];
        }
        out.byte(ok ? Ok : Failed);
        [[fallthrough]];
    }
    case FeatureCodesRead:
        if (subEvent == FeatureCodesRead)
            out.byte(Ok);
        out.byte(m.featureCodesEnabled ? 1 : 0).text(m.forwardEnableCode);
        lastText(out, m.forwardDisableCode);
        return answer(FeatureCodesReadWriteCfm, out);
    case PhoneBookWrite: {
        std::array<QByteArray, 13> texts;
        bool ok = ReadTexts(reader, texts.data(), int(texts.size()));
        const QByteArray mode = texts[0].toLower();
        // The mode is compared in lower case, but the texts are stored as sent.
        ok = ok && (mode == "disabled" || mode == "csv" || mode == "ldap");
        ok = ok && std::all_of(texts.begin(), texts.end(), [](const QByteArray &t) {
                 return t.size() <= MaxPhoneBookText;
             });
        if (ok)
            m.phoneBook = texts;
        out.byte(ok ? Ok : Failed);
        [[fallthrough]];
    }
    case PhoneBookRead:
        if (subEvent == PhoneBookRead)
            out.byte(Ok);
        // All texts but the last are written plainly; the last goes through lastText.
        for (std::size_t i = 0; i + 1 < m.phoneBook.size(); ++i)
            out.text(m.phoneBook[i]);
        lastText(out, m.phoneBook.back());
        return answer(PhoneBookReadWriteCfm, out);
    case IpConfigSet:
        return ipConfigSet(data);
    case IpConfigRead:
        return ipConfigRead(data, false);
    case IpStatus:
        return ipConfigRead(data, true);
    case GetSystemSize:
        return answerFixed(GetSystemSizeCfm, out.byte(std::uint8_t(m.shelfCount)).word(m.users));
    case VoiceEncrypRead:
        return answerFixed(VoiceEncrypReadCfm, out.byte(m.encryptionLevel).byte(m.authenticationFlags));
    case VoiceEncrypWrite: {
        const auto level = reader.byte();
        const auto flags = reader.byte();
        std::uint8_t result = Ok;
        // Status 2 for missing bytes or a level above 2. Status 1 when the authentication bits
        // 0x18 are only partly set: 0x08 fails, while 0x00 and 0x18 pass.
        if (!level || !flags || *level > 2)
            result = 2;
        else if ((*flags & VoiceAuthenticationBits) != 0
                 && (*flags & VoiceAuthenticationBits) != VoiceAuthenticationBits)
            result = 1;
        if (result == Ok) {
            m.encryptionLevel = *level;
            m.authenticationFlags = *flags;
        }
        return answerFixed(VoiceEncrypWriteCfm, out.byte(result));
    }
    case MsfBetweenPp: {
        const auto command = reader.text();
        const bool ok = command && (*command == "enable" || *command == "disable" || *command == "status");
        // "status" is accepted but changes nothing. The confirm always ends with the state now
        // held.
        if (ok && *command != "status")
            m.msfBetweenPp = *command == "enable";
        out.byte(ok ? Ok : Failed);
        lastText(out, m.msfBetweenPp ? "enable" : "disable");
        return answer(MsfBetweenPpCfm, out);
    }
    case CallConfigurationRead:
        return answerFixed(CallConfigurationReadCfm, out.byte(m.clip ? 1 : 0).byte(m.localSwitching));
    case CallConfigurationWrite: {
        const auto clip = reader.byte();
        const auto flags = reader.byte();
        const bool ok = clip && flags && *clip <= 1;
        if (ok) {
            m.clip = *clip == 1;
            // Only bits 0x2B of the flags are stored; the rest are dropped silently.
            m.localSwitching = *flags & LocalSwitchingBits;
        }
        return answerFixed(CallConfigurationWriteCfm, out.byte(ok ? Ok : Failed));
    }
    case CodeLoadStart:
        // Starts a fresh image. Any earlier incomplete or complete code is discarded.
        m_codeLoading = true;
        m_codeComplete = false;
        m_code.clear();
        m_codeParts = 0;
        return answerFixed(ReadyForCodeRecCfm, out.byte(Ok));
    case CodeRecord:
        return codeRecord(data);
    case BurnFlash:
        return burnFlash(data);
    case LoadFileStart:
        return loadFileStart(data);
    case LoadFile:
        return loadFile(data);
    case GetSystemLogs:
        return getSystemLogs();
    case GetSystemLogFileRes:
        return logFileResponse(data);
    default:
        return;
    }
}

void SystemOptionsHandlers::systemInformation()
{
    // One confirm per shelf, shelves numbered from 1.
    for (int shelf = 1; shelf <= m_model.shelfCount; ++shelf) {
        WireWriter out;
        out.byte(std::uint8_t(shelf)).longWord(AllSystemTexts);
        out.text(m_model.softwarePartNumber)
            .text(m_model.softwarePcs)
            .text(m_model.systemAri)
            .text(m_model.nativeAri);
        lastText(out, m_model.programDate);
        answer(SystemInformationReadCfm, out);
    }
}

void SystemOptionsHandlers::hardwareConfiguration()
{
    for (int shelf = 1; shelf <= m_model.shelfCount; ++shelf) {
        // The model's shelves are indexed for every shelf up to shelfCount.
        const auto &s = m_model.shelves[std::size_t(shelf - 1)];
        WireWriter out;
        out.byte(std::uint8_t(shelf)).byte(std::uint8_t(m_model.shelfCount)).byte(s.model);
        out.text(s.backplanePcs).text(s.cpuPcs);
        // Each slot writes its type and hardware PCS. Only the last slot's PCS goes through
        // lastText, so the textsWithoutNul fault touches only the final text.
        for (int slot = 0; slot < InstallationModel::CardSlots; ++slot) {
            out.text(s.cards[std::size_t(slot)].type);
            if (slot + 1 < InstallationModel::CardSlots)
                out.text(s.cards[std::size_t(slot)].hardwarePcs);
            else
                lastText(out, s.cards[std::size_t(slot)].hardwarePcs);
        }
        answer(ReadHwConfigCfm, out);
    }
}

void SystemOptionsHandlers::environment()
{
    for (int shelf = 1; shelf <= m_model.shelfCount; ++shelf) {
        const auto &s = m_model.shelves[std::size_t(shelf - 1)];
        WireWriter out;
        // A negative temperature goes out as its 32-bit two's-complement pattern.
        out.byte(std::uint8_t(shelf)).longWord(std::uint32_t(s.temperature));
        for (const bool on : s.powerOn)
            out.byte(on ? 1 : 0);
        answerFixed(ReadInviromentInfoCfm, out);
    }
}

// Confirms of at most segmentSize entries each (and never more than an NDU
// holds); the last one carries the flag 1.
void SystemOptionsHandlers::rfpPartNumbers()
{
    const auto &rfps = m_model.rfps;
    qsizetype next = 0;
    do {
        WireWriter entries;
        int count = 0;
        while (next < rfps.size() && count < m_model.segmentSize) {
            WireWriter entry;
            entry.word(rfps[next].number).text(rfps[next].pcs).text(rfps[next].partNumber);
            // The leading 1 is the last-segment flag byte. An entry that does not fit starts the
            // next confirm.
            if (1 + entries.size() + entry.size() > MaxNduData)
                break;
            entries.bytes(entry.data());
            ++count;
            ++next;
        }
        WireWriter out;
        // With no RFPs the do-while still sends one confirm, flagged as last, with no entries.
        out.byte(next >= rfps.size() ? 1 : 0).bytes(entries.data());
        answer(ReadRfpPcsCfm, out);
    } while (next < rfps.size());
}

void SystemOptionsHandlers::cableDelays()
{
    constexpr int entrySize = 4;
    // Each entry is number and delay, 4 bytes, so at most (2100 - 1) / 4 = 524 fit. With 1000 RFPs
    // and segmentSize 600, confirms of 524 and 476 entries go out.
    const int perNdu = std::min(m_model.segmentSize, (MaxNduData - 1) / entrySize);
    const auto &rfps = m_model.rfps;
    qsizetype next = 0;
    do {
        const qsizetype end = std::min<qsizetype>(rfps.size(), next + perNdu);
        WireWriter out;
        out.byte(end >= rfps.size() ? 1 : 0);
        for (; next < end; ++next)
            out.word(rfps[next].number).word(rfps[next].cableDelay);
        answer(CableDelayReadCfm, out);
    } while (next < rfps.size());
}

void SystemOptionsHandlers::dateAndTimeWrite(const QByteArray &data)
{
    WireWriter out;
    int fields[7] = {};
    bool ok = data.size() >= 7;
    for (int i = 0; ok && i < 7; ++i) {
        // Every field must be valid BCD; the first bad byte stops the loop.
        fields[i] = FromBcd(std::uint8_t(data[i]));
        ok = fields[i] >= 0;
    }
    // Year mod 100, century, day, month, hour, minute, second.
    const QDateTime dateTime(QDate(fields[1] * 100 + fields[0], fields[3], fields[2]),
                             QTime(fields[4], fields[5], fields[6]));
    // Invalid combinations such as month 13 or day 0 fail here. So do short data, whose fields
    // stay 0.
    ok = ok && dateTime.isValid();
    if (ok)
        m_model.clockOffset = QDateTime::currentDateTime().secsTo(dateTime);
    answerFixed(DateAndTimeWriteCfm, out.byte(ok ? Ok : Failed));
}

void SystemOptionsHandlers::changePassword(const QByteArray &data)
{
    WireReader reader(data);
    QByteArray texts[3];
    // Texts are new password, its repetition and the current password. The new one must be 1 to 15
    // bytes.
    const bool accepted = ReadTexts(reader, texts, 3) && texts[0] == texts[1] && texts[2] == m_model.password
        && !texts[0].isEmpty() && texts[0].size() <= MaxPasswordLength;
    if (accepted) {
        m_model.password = texts[0];
        if (m_passwordChanged)
            m_passwordChanged(m_model.password);
    }
    WireWriter out;
    // Here 1 means accepted and 0 refused, the reverse of the Ok/Failed convention.
    answerFixed(ChangePassWordCfm, out.byte(accepted ? 1 : 0));
}

void SystemOptionsHandlers::ipConfigSet(const QByteArray &data)
{
    WireReader reader(data);
    const auto shelf = reader.byte();
    const auto card = reader.byte();
    QByteArray texts[8];
    std::uint8_t status = IpOk;
    // Checks run in order: format, then whether the card exists, then the texts. So an unknown
    // card is reported even when its texts are also wrong.
    if (!shelf || !card || !ReadTexts(reader, texts, 8))
        status = IpWrongFormat;
    else if (!m_model.hasCard(*shelf, *card))
        status = IpNotAllowed;
    else if (!std::all_of(texts, texts + 3,
                          [&](const QByteArray &t) {
                              // The first three texts are addresses, gateway and mask. They may be
                              // empty only in DHCP mode.
                              return IsDottedAddress(t) || (t.isEmpty() && texts[3] == "DHCP");
                          })
             || (texts[3] != "DHCP" && texts[3] != "STATIC")
             || (texts[4] != "AUTOMATIC" && texts[4] != "STATIC"))
        status = IpWrongFormat;
    if (status == IpOk) {
        // hasCard passed, so the 1-based shelf and card index existing entries.
        auto &c = m_model.shelves[std::size_t(*shelf - 1)].cards[std::size_t(*card - 1)];
        c.ipAddress = texts[0];
        c.gateway = texts[1];
        c.subnetMask = texts[2];
        c.ipMode = texts[3];
        c.dnsMode = texts[4];
        c.dnsDomain = texts[5];
        c.preferredDns = texts[6];
        c.alternateDns = texts[7];
    }
    WireWriter out;
    // The confirm echoes shelf and card, with 0 for a byte the request lacked.
    out.byte(shelf.value_or(0)).byte(card.value_or(0)).byte(status);
    answerFixed(IpConfigSetCfm, out);
}

void SystemOptionsHandlers::ipConfigRead(const QByteArray &data, bool statusOnly)
{
    WireReader reader(data);
    const std::uint8_t shelf = reader.byte().value_or(0);
    const std::uint8_t card = reader.byte().value_or(0);
    const bool known = m_model.hasCard(shelf, card);
    WireWriter out;
    out.byte(shelf).byte(card);
    if (statusOnly) {
        out.byte(known ? Ok : Failed);
        lastText(out, known ? "link up, 100 Mbit/s full duplex" : "no such card");
        return answer(IpStatusCfm, out);
    }
    if (!known) {
        // An unknown card gets status 4 and three empty texts, not the full layout.
        out.byte(IpNoData).text("").text("");
        lastText(out, "");
        return answer(IpConfigReadCfm, out);
    }
    const auto &c = m_model.shelves[std::size_t(shelf - 1)].cards[std::size_t(card - 1)];
    out.byte(IpOk).text(c.ipAddress).text(c.gateway).text(c.subnetMask).text(c.ipMode).text(c.dnsMode);
    out.text(c.dnsDomain).text(c.preferredDns).text(c.alternateDns);
    lastText(out, c.macAddress);
    answer(IpConfigReadCfm, out);
}

// The server drops every call and the link and, once up again, asks for the
// password anew; transfers in progress are lost.
void SystemOptionsHandlers::restart()
{
    // The restart is counted in the model before SimServer tells the link sides.
    ++m_model.restarts;
    m_codeLoading = false;
    m_files.clear();
    m_logs = {};
    m_server.restart();
}

void SystemOptionsHandlers::codeRecord(const QByteArray &data)
{
    WireWriter out;
    // The first byte is the check sum of the rest. For example, 0x03 0x01 0x02 passes.
    const QByteArray code = data.mid(1);
    // Parts are counted only while loading, so after a failure the part is 0 and no part-based
    // fault matches.
    const int part = m_codeLoading ? ++m_codeParts : 0;
    // A stalled server takes the record and says nothing; the loading is
    // over for it.
    if (part > 0 && part == m_model.faults.stallCodePart) {
        m_codeLoading = false;
        return;
    }
    // Any failed check ends the loading. Every later record is answered Failed until a new
    // CodeLoadStart.
    const bool ok = m_codeLoading && !data.isEmpty() && code.size() <= MaxTransferPart
        && Sum(code) == std::uint8_t(data[0]) && part != m_model.faults.refuseCodePart;
    if (!ok) {
        m_codeLoading = false;
        return answerFixed(ReadyForCodeRecCfm, out.byte(Failed));
    }
    // An empty record closes the image and marks it complete for burnFlash.
    if (code.isEmpty()) {
        m_codeLoading = false;
        m_codeComplete = true;
    }
    m_code.append(code);
    answerFixed(ReadyForCodeRecCfm, out.byte(Ok));
}

// Burns a complete image whose check sum matches, then restarts; there is
// no confirm either way.
void SystemOptionsHandlers::burnFlash(const QByteArray &data)
{
    // The burn request's single byte must equal the 8-bit sum of the whole image. Otherwise the
    // request is ignored silently.
    if (!m_codeComplete || data.isEmpty() || Sum(m_code) != std::uint8_t(data[0]))
        return;
    m_model.flashImage = m_code;
    m_codeComplete = false;
    restart();
}

void SystemOptionsHandlers::loadFileStart(const QByteArray &data)
{
    WireReader reader(data);
    const auto type = reader.word();
    const auto channel = reader.longWord();
    if (!type || !channel)
        return;
    // Channel 0 takes types 1 and 2; channel 1 takes only type 3.
    const bool ok = (*channel == 0 && (*type == 1 || *type == 2)) || (*channel == 1 && *type == 3);
    // The start-refusal fault refuses even valid starts and leaves no transfer open.
    if (ok && m_model.faults.refuseFileAction == StartNotAcknowledged)
        return loadFileAnswer(*channel, StartNotAcknowledged);
    // Opening a channel again restarts it with no data and no parts counted.
    if (ok)
        m_files[*channel] = {true, std::uint8_t(*type), {}};
    loadFileAnswer(*channel, ok ? StartAcknowledged : StartNotAcknowledged);
}

void SystemOptionsHandlers::loadFile(const QByteArray &data)
{
    WireReader reader(data);
    const auto channel = reader.longWord();
    const auto offset = reader.longWord();
    const auto action = reader.byte();
    if (!channel || !offset || !action)
        return;
    // operator[] adds an entry for a channel never started.
    FileTransfer &file = m_files[*channel];
    // End of file, also sent to close a transfer left open: no answer.
    if (*action == EndOfFile) {
        file.open = false;
        return;
    }
    // A part on a channel without an open transfer, or any action but a part, ends the transfer
    // from the server's side.
    if (!file.open || *action != PartFollows)
        return loadFileAnswer(*channel, Terminate);
    QByteArray part = reader.rest();
    const int number = ++file.parts;
    const auto &faults = m_model.faults;
    // The start-refusal value is handled in loadFileStart, so here only the part actions apply to
    // the chosen part number.
    if (faults.refuseFileAction != StartNotAcknowledged && faults.refuseFileAction != 0
        && number == faults.refuseFilePart) {
        // Refused parts are not kept; a termination closes the transfer.
        if (faults.refuseFileAction == Terminate)
            file.open = false;
        return loadFileAnswer(*channel, faults.refuseFileAction);
    }
    // The offset must equal the bytes already held. A repeated or skipped part is refused and can
    // be sent again.
    if (*offset != std::uint32_t(file.data.size()) || part.size() > MaxTransferPart)
        return loadFileAnswer(*channel, PartNotAcknowledged);
    if (number == faults.holdShortPart)
        part.chop(std::min<qsizetype>(part.size(), faults.holdShortBytes));
    file.data.append(part);
    (*channel == 0 ? m_model.rfpSoftware : m_model.phoneBookCsv) = file.data;
    loadFileAnswer(*channel, PartAcknowledged);
}

void SystemOptionsHandlers::loadFileAnswer(std::uint32_t channel, std::uint8_t action)
{
    const auto it = m_files.find(channel);
    const auto held = std::uint32_t(it == m_files.end() ? 0 : it->second.data.size());
    // Reports fewer bytes than held, never below 0. With 1000 held and heldShortBy 16 it reports
    // 984; with 10 held it reports 0.
    const std::uint32_t reported = held - std::min(held, m_model.faults.heldShortBy);
    WireWriter out;
    answerFixed(LoadFileCfm, out.longWord(channel).longWord(reported).byte(action));
}

void SystemOptionsHandlers::getSystemLogs()
{
    WireWriter out;
    if (m_logs.running)
        return answerFixed(GetSystemLogsCfm, out.byte(AlreadyRunning));
    if (m_model.logFiles.isEmpty())
        return answerFixed(GetSystemLogsCfm, out.byte(AllRetrieved));
    // The collection starts at file 0, offset 0. Aggregate initialisation also resets the
    // remaining fields.
    m_logs = {true, 0, 0};
    answerFixed(GetSystemLogsCfm, out.byte(CollectingStarted));
    std::uint32_t total = 0;
    for (const auto &log : m_model.logFiles)
        total += std::uint32_t(log.content.size());
    WireWriter progress;
    // The total size of all files goes out before the first file's start indication.
    answerFixed(GetSystemLogsInd, progress.longWord(total));
    startLogFile(0);
}

// Files are numbered from 1 in the order of the model's list.
void SystemOptionsHandlers::startLogFile(int index)
{
    if (index >= m_model.logFiles.size())
        return finishLogs();
    m_logs.file = index;
    m_logs.offset = 0;
    WireWriter out;
    out.longWord(std::uint32_t(index + 1));
    lastText(out, m_model.logFiles[index].name);
    answer(GetSystemLogFileStartInd, out);
}

void SystemOptionsHandlers::sendLogPart()
{
    const QByteArray &content = m_model.logFiles[m_logs.file].content;
    std::uint32_t announced = m_logs.offset;
    // Skews the announced offset by one, once per collection and never on a file's first part. The
    // data sent still start at the true offset.
    if (m_model.faults.logWrongOffset && !m_logs.skewed && m_logs.offset > 0) {
        m_logs.skewed = true;
        ++announced;
    }
    WireWriter out;
    // File number, offset and a 0 byte come before up to logPartSize bytes of content.
    out.longWord(std::uint32_t(m_logs.file + 1)).longWord(announced).byte(0);
    out.bytes(content.mid(m_logs.offset, m_model.logPartSize));
    answer(GetSystemLogFileInd, out);
}

void SystemOptionsHandlers::logFileResponse(const QByteArray &data)
{
    WireReader reader(data);
    const auto number = reader.longWord();
    const auto offset = reader.longWord();
    const auto action = reader.byte();
    // Responses while no collection runs are ignored, as are responses missing any field.
    if (!number || !offset || !action || !m_logs.running)
        return;
    if (*action == Terminate) {
        m_logs = {};
        return;
    }
    // Terminate is accepted for any file number, but other actions only for the current file.
    if (*number != std::uint32_t(m_logs.file + 1))
        return;
    const auto size = std::uint32_t(m_model.logFiles[m_logs.file].content.size());
    switch (*action) {
    case StartAcknowledged:
        return sendLogPart();
    case StartNotAcknowledged:
        return startLogFile(m_logs.file + 1);
    case PartAcknowledged:
        // Only an acknowledgement of the current offset advances the file. Stale ones are ignored.
        if (*offset != m_logs.offset)
            return;
        // With 2500 bytes and parts of 1000, offsets go 0, 1000, 2000 and then 2500. That ends the
        // file and starts the next one.
        m_logs.offset = std::min<std::uint32_t>(size, m_logs.offset + std::uint32_t(m_model.logPartSize));
        if (m_logs.offset >= size)
            return startLogFile(m_logs.file + 1);
        return sendLogPart();
    case PartNotAcknowledged:
        // The same part goes out again from the unchanged offset.
        return sendLogPart();
    default:
        return;
    }
}

void SystemOptionsHandlers::finishLogs()
{
    // Clears the collection first, so a new GetSystemLogs after this is not refused as already
    // running.
    m_logs = {};
    WireWriter out;
    answerFixed(GetSystemLogsCfm, out.byte(AllRetrieved));
}
