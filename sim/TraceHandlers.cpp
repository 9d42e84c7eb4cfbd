/*
 * Answers the trace family's requests and produces the trace stream. registerOn installs one
 * handler per request code, and each handler passes the NDU's data to handle, which dispatches to
 * the filter, level, clear and listen-in branches. The level and filter are members, so they
 * survive a disconnect. The connection flag and the level together decide through updateTimer
 * whether the paced timer runs. Each timer tick and each burst calls nextText, whose sequence
 * number rotates the user, RFP, event and SIP line. An accepted level or filter sends its confirm
 * first and its burst after it.
 */
#include "TraceHandlers.h"

#include "SimServer.h"
#include "WireBytes.h"

#include <QTime>

#include <array>

namespace {

enum Request : std::uint8_t {
    TraceFilterReq = 0x20,
    ClearAllFiltersReq = 0x23,
    LevelReadReq = 0x25,
    LevelWriteReq = 0x27,
    ListenInReq = 0x29,
};

enum Answer : std::uint8_t {
    TraceFilterCfm = 0x21,
    TraceMessageInd = 0x22,
    ClearAllFiltersCfm = 0x24,
    LevelReadCfm = 0x26,
    LevelWriteCfm = 0x28,
    VoiceQualityCfm = 0x30,
};

// Mask bits and the fields they bring, in wire order.
constexpr std::uint32_t PpidBit = 1u << 23;
constexpr std::uint32_t RfpBit = 1u << 11;
constexpr std::uint32_t CharacterBit = 1u << 6;
constexpr std::array<std::uint32_t, 3> NumberBits {1u << 8, 1u << 9, 1u << 10};
constexpr std::uint32_t LocalNumberBit = 1u << 1;
constexpr int MaxLocalNumber = 24;
constexpr int MaxPpid = 4095;
constexpr int MaxRfpNumber = 511;

// Listen-in line types and statuses.
constexpr std::uint8_t HandsetLine = 0;
constexpr std::uint8_t AnalogueLine = 1;
constexpr std::uint8_t MaxAutoSetup = 2;
enum ListenInStatus : std::uint8_t { ListenOk = 0, WrongFormat = 1, UnknownNumber = 2 };

// nextText takes Events[n % 4], so sequence number 5 gives "call setup".
const std::array<const char *, 4> Events {"location registration", "call setup", "call release", "handover"};
// Only level MaxLevel adds one of these, alternating by sequence number, with %1 replaced by the
// handset number.
const std::array<const char *, 2> SipLines {"SIP -> INVITE sip:%1@proxy1.example.com", "SIP <- 200 OK (%1)"};

// Reads one text and keeps it only when it is non-empty and all digits; "12a" or a missing 0 byte
// gives nullopt.
std::optional<QByteArray> DecimalText(WireReader &in)
{
    const auto text = in.text();
    if (!text || text->isEmpty())
        return std::nullopt;
    for (const char c : *text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return text;
}

} // namespace

TraceHandlers::TraceHandlers(SimServer &server, InstallationModel &model)
    : QObject(&server), m_server(server), m_model(model)
{
    m_timer.setInterval(model.traceIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // A tick while the stream is not allowed is dropped, not queued; the timer keeps running
        // and tries again on the next tick.
        if (!m_streamAllowed || m_streamAllowed())
            sendTrace();
    });
    // The connection only flips the flag; level and filter stay as they were for the next client.
    connect(&server, &SimServer::connected, this, [this] {
        m_connected = true;
        updateTimer();
    });
    connect(&server, &SimServer::disconnected, this, [this] {
        m_connected = false;
        updateTimer();
    });
}

void TraceHandlers::registerOn(SimServer &server)
{
    for (const std::uint8_t code :
         {TraceFilterReq, ClearAllFiltersReq, LevelReadReq, LevelWriteReq, ListenInReq}) {
        // The SimServer argument is ignored; answers go through m_server. The captured code lets
        // one handle serve every request.
        server.addHandler(Event, code, [this, code](SimServer &, const QByteArray &ndu) {
            handle(code, SimServer::dataOf(ndu));
        });
    }
}

void TraceHandlers::handle(std::uint8_t subEvent, const QByteArray &data)
{
    // Only the level-write branch reads from this reader; the other branches parse data
    // themselves.
    WireReader in(data);
    switch (subEvent) {
    case TraceFilterReq:
        return setFilter(data);
    case ClearAllFiltersReq:
        // Clears mask, PPID, RFP and local number but keeps the level, so tracing goes on
        // unfiltered. The confirm is a single 0 byte.
        m_filter = {};
        return m_server.send(SimServer::makeNdu(Event, ClearAllFiltersCfm, QByteArray(1, '\0')));
    case LevelReadReq:
        return m_server.send(SimServer::makeNdu(Event, LevelReadCfm, WireWriter().byte(m_level).data()));
    case LevelWriteReq: {
        const auto level = in.byte();
        // Exactly one byte no greater than MaxLevel; 5, or a trailing byte, answers status 1 and
        // leaves the level as it was.
        const bool accepted = level && *level <= MaxLevel && in.atEnd();
        if (accepted)
            m_level = *level;
        updateTimer();
        m_server.send(SimServer::makeNdu(Event, LevelWriteCfm, WireWriter().byte(accepted ? 0 : 1).data()));
        // The burst follows the confirm, so the client sees the answer before the backlog.
        if (accepted)
            sendBurst();
        return;
    }
    case ListenInReq:
        return listenIn(data);
    default:
        return;
    }
}

void TraceHandlers::setFilter(const QByteArray &data)
{
    WireReader in(data);
    const auto answer = [this](FilterStatus status) {
        m_server.send(SimServer::makeNdu(Event, TraceFilterCfm, WireWriter().byte(status).data()));
    };
    const auto level = in.byte();
    const auto mask = in.longWord();
    // A missing level or mask, or a level above 4, answers InvalidLid. Checks run in wire order,
    // and the first field that fails decides the status.
    if (!level || !mask || *level > MaxLevel)
        return answer(InvalidLid);
    Filter filter;
    filter.mask = *mask;
    if (*mask & PpidBit) {
        const auto ppid = in.word();
        // PPID 0, above 4095, or unknown to the user database answers InvalidPpid. Nothing is
        // stored until every field has passed.
        if (!ppid || *ppid == 0 || *ppid > MaxPpid || !m_model.userDatabase.find(*ppid))
            return answer(InvalidPpid);
        filter.ppid = *ppid;
    }
    if (*mask & RfpBit) {
        const auto rfp = in.word();
        // The RFP must index the model's RFP list, so with three RFPs the value 3 is refused.
        if (!rfp || *rfp > MaxRfpNumber || *rfp >= m_model.rfps.size())
            return answer(InvalidRfp);
        filter.rfp = *rfp;
    }
    // The character and the three numbers are taken as they come.
    if ((*mask & CharacterBit) && !in.text())
        return answer(InvalidLid);
    // Each of bits 8, 9 and 10 brings a digits-only text that is checked and then dropped.
    for (const std::uint32_t bit : NumberBits) {
        if ((*mask & bit) && !DecimalText(in))
            return answer(InvalidLid);
    }
    if (*mask & LocalNumberBit) {
        const auto number = in.text();
        // Between 1 and 24 bytes, and some user's Number field must match it exactly.
        if (!number || number->isEmpty() || number->size() > MaxLocalNumber
            || !m_model.userDatabase.findByField(UserDatabase::Number, *number))
            return answer(InvalidLocalNumber);
        filter.localNumber = *number;
    }
    // Trailing bytes after the last masked field refuse the whole filter.
    if (!in.atEnd())
        return answer(InvalidLid);
    // A filter also sets the level, so a filter with level 0 stops the timer here.
    m_level = *level;
    m_filter = filter;
    updateTimer();
    answer(FilterAccepted);
    sendBurst();
}

void TraceHandlers::listenIn(const QByteArray &data)
{
    WireReader in(data);
    const auto sourceType = in.byte();
    const auto sourceSetup = in.byte();
    const auto sourceDn = in.text();
    const auto targetType = in.byte();
    const auto targetSetup = in.byte();
    const auto targetDn = in.text();
    // The confirm echoes the source number, or an empty text when it could not be read.
    const auto answer = [&](ListenInStatus status) {
        m_server.send(SimServer::makeNdu(
            Event, VoiceQualityCfm, WireWriter().byte(status).text(sourceDn.value_or(QByteArray())).data()));
    };
    // All six fields must be present with nothing after them, line types 0 or 1 and setups 0 to 2.
    if (!sourceType || !sourceSetup || !sourceDn || !targetType || !targetSetup || !targetDn || !in.atEnd()
        || *sourceType > AnalogueLine || *targetType > AnalogueLine || *sourceSetup > MaxAutoSetup
        || *targetSetup > MaxAutoSetup)
        return answer(WrongFormat);
    // The source is checked before the target; both numbers unknown still gives one UnknownNumber.
    for (const QByteArray *dn : {&*sourceDn, &*targetDn}) {
        if (!m_model.userDatabase.findByField(UserDatabase::Number, *dn))
            return answer(UnknownNumber);
    }
    answer(ListenOk);
}

void TraceHandlers::updateTimer()
{
    if (m_connected && m_level > 0) {
        // An active timer is left alone, so repeated level writes do not shift its phase.
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
    }
}

QByteArray TraceHandlers::nextText()
{
    // Post-increment: every call advances the rotation, whether or not the text is sent.
    const quint64 n = m_sequence++;
    // The handset the filters narrow to, else one of the users in turn.
    QByteArray number = m_filter.localNumber;
    // The local-number filter wins over the PPID filter. Without either, users are taken in turn
    // by n modulo their count.
    if (number.isEmpty()) {
        const auto &users = m_model.userDatabase.users();
        const UserDatabase::User *user = nullptr;
        if (m_filter.ppid != 0)
            user = m_model.userDatabase.find(m_filter.ppid);
        else if (!users.empty())
            user = &std::next(users.begin(), qsizetype(n % users.size()))->second;
        // A PPID filter whose user has since been removed, or an empty database, falls back to
        // "0".
        number = user ? user->field(UserDatabase::Number) : QByteArray("0");
    }
    // Sequence 7 with three RFPs and no RFP filter gives RFP 1.
    const int rfp = (m_filter.mask & RfpBit) ? m_filter.rfp
                                             : (m_model.rfps.isEmpty() ? 0 : int(n % m_model.rfps.size()));
    const QByteArray time = QTime::currentTime().toString("hh:mm:ss.zzz").toLatin1();
    // Sequence 7 at level 2 for number 601 reads "L2 <time> PP 601 RFP 1: handover", since 7 % 4
    // picks the fourth event.
    QByteArray text = QStringLiteral("L%1 %2 PP %3 RFP %4: %5\r\n")
                          .arg(m_level)
                          .arg(QString::fromLatin1(time), QString::fromLatin1(number))
                          .arg(rfp)
                          .arg(QLatin1String(Events[n % Events.size()]))
                          .toLatin1();
    if (m_level >= MaxLevel)
        text += QString::fromLatin1(SipLines[n % SipLines.size()]).arg(QString::fromLatin1(number)).toLatin1()
            + "\r\n";
    return text;
}

void TraceHandlers::sendTrace()
{
    // The text goes out with a terminating 0 byte.
    m_server.send(SimServer::makeNdu(Event, TraceMessageInd, nextText() + '\0'));
}

// After the confirm, as a server that had a backlog of trace would.
void TraceHandlers::sendBurst()
{
    // The stream permission is checked once for the whole burst; a refused burst is dropped, not
    // deferred.
    if (m_level == 0 || !m_connected || (m_streamAllowed && !m_streamAllowed()))
        return;
    QByteArrayList burst;
    burst.reserve(m_model.traceBurst);
    // Each text takes its own sequence number, so the burst rotates like the timed stream.
    for (int i = 0; i < m_model.traceBurst; ++i)
        burst << SimServer::makeNdu(Event, TraceMessageInd, nextText() + '\0');
    m_server.sendBurst(burst);
}
