/*
 * Reads one statistic confirm per PPID over a clamped range into a caller's table. It stores only
 * PPs with a local number and reports each store as progress and a notification.
 */
#include "jobs/PpStatistic.h"

#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "jobs/JobNotification.h"
#include "jobs/StatisticConversion.h"

#include <algorithm>

namespace {

// Returns true for any event that is not a PP statistic confirm, so only a statistic confirm for
// another PPID is rejected.
TGatewayCommunication::TConfirmFilter ForPpid(std::uint16_t ppid)
{
    return [ppid](const TDecodedEvent &event) {
        const auto *confirm = event.As<TPPStatisticCfm>();
        return !confirm || confirm->Ppid == ppid;
    };
}

} // namespace

TPpStatistic::TPpStatistic(TPpStatisticData &table, std::uint16_t lastPpid, std::uint16_t firstPpid)
    : TGatewayCommunication(Kind, JobNotification::WM_PP_STATISTIC, QStringLiteral("PP Statistic")),
      m_table(table),
      m_last(lastPpid),
      m_first(firstPpid)
{
}

std::vector<TConfirmPair> TPpStatistic::AwaitedPairs() const
{
    return {{EventCodeOf<TPPStatisticCfm>, TPPStatisticCfm::SubEventCode}};
}

int TPpStatistic::Execute()
{
    const auto &statistics = Gateway().family<TStatisticEventGateway>();
    m_table.Clear();
    // PPID 0 and those past the table are no users; asking for them would
    // only store nothing or overrun the table.
    TPpStatisticOutcome outcome;
    // Example: first 0 and last 5000 read 1 to 4,095. If first still exceeds last after clamping,
    // the loop runs zero times and only Success is posted.
    outcome.First = std::max<int>(m_first, TPpStatisticData::FirstPpid);
    outcome.Last = std::min<int>(m_last, TPpStatisticData::LastPpid);
    // Published before the loop, so the clamped range is in the outcome even if the first exchange
    // fails.
    SetOutcome(outcome);
    for (int number = outcome.First; number <= outcome.Last; ++number) {
        const auto ppid = std::uint16_t(number);
        // The event is held while its record is used.
        const TSharedEvent event
            = Exchange(statistics.PPStatisticReq(ppid), TPPStatisticCfm::SubEventCode, ForPpid(ppid));
        const TPPStatisticCfm &confirm = *event->As<TPPStatisticCfm>();
        // A PP without a local number is skipped with no progress, notification or count.
        if (confirm.LocalNumber.empty())
            continue;
        m_table.Store(ppid, StatisticConversion::ToRecord(confirm));
        // Stored counts only PPs written to the table, not PPIDs asked.
        ++outcome.Stored;
        SetOutcome(outcome);
        ReportProgress(TPpStatisticProgress {ppid, m_table.entry(ppid)});
        Post(JobNotification::EntryStored, ppid);
    }
    Post(JobNotification::Success);
    return 0;
}
