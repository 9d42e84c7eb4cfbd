/*
 * Builds the statistic family's confirms from the InstallationModel. handle decodes the sub-event
 * and, for the RFP and handset statistics, the RFP number or PPID. Each answer writes times
 * followed by counters derived arithmetically from that number. Most counters are multiplied by
 * factor(), so after reset() sets cleared they read 0 while the layout stays the same. Call lists
 * are first built as complete entries and then cut into confirms by segments. Fixed-layout answers
 * go through answerFixed so the wrongLengths fault can lengthen them.
 */
#include "StatisticHandlers.h"

#include "SimServer.h"
#include "TelnetServerProtocol.h"
#include "WireBytes.h"

#include <algorithm>
#include <array>

namespace {

enum Request : std::uint8_t {
    RfpStatistic = 0x20,
    PpStatistic = 0x22,
    SystemStatistic = 0x24,
    AbnormalRelease = 0x26,
    ActiveCalls = 0x28,
    ResetStatistics = 0x2A,
    ExtendRfpStatistic = 0x30,
    MediaResources = 0x32,
};
enum Answer : std::uint8_t {
    RfpStatisticCfm = 0x21,
    PpStatisticCfm = 0x23,
    SystemStatisticCfm = 0x25,
    AbnormalReleaseCfm = 0x27,
    ActiveCallsCfm = 0x29,
    ResetStatisticsCfm = 0x2B,
    ExtendRfpStatisticCfm = 0x31,
    MediaResourcesCfm = 0x33,
};

constexpr std::uint16_t MaxRfp = 511;
constexpr int SystemCounters = InstallationModel::SystemStatisticCounters;
// The counters of calls going on now (current) among the system counters.
constexpr std::array<int, 8> NowCounters {0, 4, 8, 11, 14, 17, 20, 23};
constexpr int BusyPeriodClasses = 7;
constexpr int MaxNduData = TelnetServerProtocol::MaxNduData;

// Returns an empty text when the user has no value for that field bit.
QByteArray Field(const UserDatabase::User &user, unsigned bit)
{
    const auto found = user.fields.find(bit);
    return found == user.fields.end() ? QByteArray() : found->second;
}

} // namespace

StatisticHandlers::StatisticHandlers(SimServer &server, InstallationModel &model)
    : m_server(server), m_model(model)
{
}

void StatisticHandlers::registerOn(SimServer &server)
{
    for (const std::uint8_t code : {RfpStatistic, PpStatistic, SystemStatistic, AbnormalRelease, ActiveCalls,
                                    ResetStatistics, ExtendRfpStatistic, MediaResources}) {
        // The sub-event is captured per handler, so one handle call serves all eight requests.
        server.addHandler(Event, code, [this, code](SimServer &, const QByteArray &ndu) {
            handle(code, SimServer::dataOf(ndu));
        });
    }
}

QByteArray StatisticHandlers::timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1();
}

void StatisticHandlers::answerFixed(std::uint8_t subEvent, WireWriter out)
{
    if (m_model.faults.wrongLengths)
        out.byte(0xEE);
    m_server.send(SimServer::makeNdu(Event, subEvent, out.data()));
}

void StatisticHandlers::writeTimes(WireWriter &out) const
{
    out.text(timeText(m_model.statistics.resetTime)).text(timeText(m_model.now()));
}

void StatisticHandlers::handle(std::uint8_t subEvent, const QByteArray &data)
{
    WireReader reader(data);
    switch (subEvent) {
    case RfpStatistic:
    case ExtendRfpStatistic:
        // A request without its 16-bit number gets no answer at all.
        if (const auto number = reader.word())
            rfpStatistic(*number, subEvent == ExtendRfpStatistic);
        return;
    case PpStatistic:
        if (const auto ppid = reader.word())
            ppStatistic(*ppid);
        return;
    case SystemStatistic:
        return systemStatistic();
    case AbnormalRelease:
        return segments(AbnormalReleaseCfm, abnormalReleases());
    case ActiveCalls:
        return segments(ActiveCallsCfm, activeCalls());
    case ResetStatistics:
        return reset();
    case MediaResources:
        return mediaResources();
    default:
        return;
    }
}

// Handovers go from each present RFP to the handoverEntries RFPs listed
// after it (wrapping round), the same counts both ways.
void StatisticHandlers::rfpStatistic(std::uint16_t number, bool extended)
{
    // Numbers above 511 are never looked up, so they are answered as an absent RFP. With rfp null,
    // f is 0 and every counter is zero.
    const InstallationModel::Rfp *rfp = number <= MaxRfp ? m_model.findRfp(number) : nullptr;
    const std::uint32_t f = rfp ? factor() : 0;
    const std::uint32_t n = number;
    WireWriter out;
    writeTimes(out);
    out.word(number);
    // Link state 1 only for a present RFP whose link is up. The second byte then cycles 0, 1, 2
    // with the number.
    out.byte(rfp && rfp->linkUp ? 1 : 0).byte(rfp && rfp->linkUp ? std::uint8_t(n % 3) : 0);
    if (extended) {
        // With number 10 and no reset, the extended counters are 10 % 4 = 2, then 10 % k for k
        // from 2 to 8, then 18 and 1.
        out.longWord(f * (n % 4));
        for (std::uint32_t k = 0; k < BusyPeriodClasses; ++k)
            out.longWord(f * (n % (k + 2)));
        out.longWord(f * (8 + n)).longWord(f * (n % 3));
    } else {
        // The reset count adds the resets asked for since the last statistics reset. After a
        // reset, f and resetsAsked are both 0.
        const std::uint32_t resets = f + (rfp ? rfp->resetsAsked : 0);
        out.longWord(f * (100 + 3 * n)).longWord(f * (n % 4)).longWord(f * (n % 3)).longWord(resets);
        out.longWord(f * (10 + n)).longWord(f * (n % 5));
    }
    const auto &rfps = m_model.rfps;
    // f is non-zero only when the RFP was found, so rfp points into rfps here and index is its
    // position.
    if (f != 0 && rfps.size() > 1) {
        const qsizetype index = rfp - rfps.constData();
        for (int k = 0; k < m_model.statistics.handoverEntries; ++k) {
            // The step wraps over the other RFPs only, never the RFP itself. With three RFPs and
            // the asked one at index 0, k = 0, 1, 2, 3 name indices 1, 2, 1, 2.
            const auto &other = rfps[(index + 1 + k % (rfps.size() - 1)) % rfps.size()];
            out.word(other.number).longWord(std::uint32_t(5 + k)).longWord(std::uint32_t(k % 2));
        }
    }
    answerFixed(extended ? ExtendRfpStatisticCfm : RfpStatisticCfm, out);
}

void StatisticHandlers::ppStatistic(std::uint16_t ppid)
{
    const UserDatabase::User *user = m_model.userDatabase.find(ppid);
    // An unknown PPID still gets the full layout, with empty number and name and zero counters.
    const std::uint32_t f = user ? factor() : 0;
    const std::uint32_t p = ppid;
    WireWriter out;
    writeTimes(out);
    out.word(ppid);
    out.text(user ? Field(*user, UserDatabase::Number) : QByteArray());
    out.text(user ? Field(*user, UserDatabase::Name) : QByteArray());
    // With PPID 12: 12 % 7 + 3 = 8, 12 % 5 + 1 = 3, 12 % 4 = 0, 12 % 2 = 0. The fifth counter is 1
    // because 12 is divisible by 3.
    out.longWord(f * (p % 7 + 3)).longWord(f * (p % 5 + 1)).longWord(f * (p % 4)).longWord(f * (p % 2));
    out.longWord(f * (p % 3 == 0 ? 1 : 0)).longWord(0);
    m_server.send(SimServer::makeNdu(Event, PpStatisticCfm, out.data()));
}

void StatisticHandlers::systemStatistic()
{
    WireWriter out;
    writeTimes(out);
    const auto &given = m_model.statistics.systemCounters;
    for (int i = 0; i < SystemCounters; ++i) {
        const bool now = std::find(NowCounters.begin(), NowCounters.end(), i) != NowCounters.end();
        // Without configured counters, current ones read i % 3 and the others 40 + i. A configured
        // list is read at every index below SystemCounters.
        const std::uint32_t value
            = given.isEmpty() ? (now ? std::uint32_t(i % 3) : std::uint32_t(40 + i)) : given[i];
        // A reset clears every counter but the calls going on now.
        out.longWord(now ? value : factor() * value);
    }
    answerFixed(SystemStatisticCfm, out);
}

QList<const UserDatabase::User *> StatisticHandlers::users() const
{
    QList<const UserDatabase::User *> list;
    for (const auto &[ppid, user] : m_model.userDatabase.users())
        list.append(&user);
    return list;
}

QByteArrayList StatisticHandlers::abnormalReleases() const
{
    QByteArrayList entries;
    // After a reset the list is empty, and segments still sends one confirm with the last-segment
    // flag.
    if (m_model.statistics.cleared)
        return entries;
    const auto people = users();
    const auto &rfps = m_model.rfps;
    for (int i = 0; i < m_model.statistics.abnormalReleases; ++i) {
        const UserDatabase::User *user = people.isEmpty() ? nullptr : people[i % people.size()];
        WireWriter entry;
        // Releases are timed one hour apart, starting an hour after the last reset.
        entry.text(timeText(m_model.statistics.resetTime.addSecs(qint64(i + 1) * 3600)));
        entry.text(user ? Field(*user, UserDatabase::Number) : QByteArray());
        entry.text(user ? Field(*user, UserDatabase::Name) : QByteArray());
        entry.word(user ? user->ppid : 0).word(rfps.isEmpty() ? 0 : rfps[i % rfps.size()].number);
        // A release reason in the low byte, something else in the high one.
        entry.word(std::uint16_t((i % 3) << 8 | (i % 7 + 1)));
        entries.append(entry.data());
    }
    return entries;
}

QByteArrayList StatisticHandlers::activeCalls() const
{
    static constexpr char Directions[] = {'I', 'O'};
    static constexpr char Interfaces[] = {'A', 'D', 'S'};
    QByteArrayList entries;
    const auto people = users();
    for (int i = 0; i < m_model.statistics.activeCalls; ++i) {
        const UserDatabase::User *user = people.isEmpty() ? nullptr : people[i % people.size()];
        // Durations grow by just over a minute per call: 60, 121, 182 seconds. The start time is
        // that far before now.
        const int duration = (i + 1) * 60 + i;
        WireWriter entry;
        entry.text(timeText(m_model.now().addSecs(-duration))).word(std::uint16_t(duration));
        // Directions alternate I, O, and interfaces cycle A, D, S, so call 4 is incoming on D.
        entry.text(QByteArray(1, Directions[i % 2])).text(QByteArray(1, Interfaces[i % 3]));
        entry.text(user ? Field(*user, UserDatabase::Number) : QByteArray());
        entry.text(user ? Field(*user, UserDatabase::Name) : QByteArray());
        entries.append(entry.data());
    }
    return entries;
}

void StatisticHandlers::segments(std::uint8_t subEvent, const QByteArrayList &entries)
{
    const QByteArray now = timeText(m_model.now());
    // The time text with its 0 byte plus the flag byte: 19 + 1 + 1 = 21 bytes come before the
    // entries.
    const int head = int(now.size()) + 2;
    qsizetype next = 0;
    // A do-while so an empty list still gets one confirm, flagged as the last.
    do {
        QByteArray body;
        int count = 0;
        while (next < entries.size() && count < m_model.statistics.segmentSize
               && head + body.size() + entries[next].size() <= MaxNduData) {
            body += entries[next++];
            ++count;
        }
        WireWriter out;
        // The flag is 1 only on the confirm that holds the final entry.
        out.text(now).byte(next >= entries.size() ? 1 : 0).bytes(body);
        m_server.send(SimServer::makeNdu(Event, subEvent, out.data()));
    } while (next < entries.size());
}

void StatisticHandlers::mediaResources()
{
    WireWriter out;
    const int count = m_model.statistics.mediaResources;
    out.word(std::uint16_t(count));
    for (int i = 0; i < count; ++i) {
        const auto k = std::uint32_t(i);
        // Resource i sits in group 1 + i / 8 at position 1 + i % 8, so i = 9 is group 2, position
        // 2.
        out.byte(std::uint8_t(1 + i / 8)).byte(std::uint8_t(1 + i % 8));
        // After a reset these counters and the long word read 0, but the entries keep their
        // places.
        out.word(std::uint16_t(factor() * (k % 3))).word(std::uint16_t(factor() * (k % 3 + 2)));
        out.longWord(factor() * (100 * k + 7));
    }
    m_server.send(SimServer::makeNdu(Event, MediaResourcesCfm, out.data()));
}

void StatisticHandlers::reset()
{
    auto &statistics = m_model.statistics;
    // Nothing in this class clears the flag again, so counters stay at zero from here on.
    statistics.cleared = true;
    statistics.resetTime = m_model.now();
    // Clears the per-RFP resets so the RFP statistic's reset count restarts from 0.
    for (auto &rfp : m_model.rfps)
        rfp.resetsAsked = 0;
    WireWriter out;
    out.text(timeText(statistics.resetTime));
    m_server.send(SimServer::makeNdu(Event, ResetStatisticsCfm, out.data()));
}
