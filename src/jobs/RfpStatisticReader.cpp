/*
 * Fills the statistic table one RFP at a time, from the first number up to the last one clipped to
 * the table's highest RFP number. Each RFP costs one statistic exchange and, unless only-connected
 * skips an RFP whose link is down, one extended exchange. After each stored RFP the counts are
 * set, the stored entry is reported as progress and an entry notification is posted with the RFP
 * number. Success is posted only once the whole range is done.
 */
#include "jobs/RfpStatisticReader.h"

#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "jobs/JobNotification.h"
#include "jobs/StatisticConversion.h"

#include <algorithm>

namespace {

// Passes every event that is not a Confirm, and a Confirm only when its head names this RFP, so a
// late answer for an earlier RFP is never taken as this one's.
template<class Confirm> TGatewayCommunication::TConfirmFilter ForRfp(std::uint16_t rfp)
{
    return [rfp](const TDecodedEvent &event) {
        const Confirm *confirm = event.As<Confirm>();
        return !confirm || confirm->Head.Rfp == rfp;
    };
}

} // namespace

TRfpStatisticReader::TRfpStatisticReader(bool onlyConnected, TRfpStatisticData &table)
    : TGatewayCommunication(Kind, JobNotification::WM_RFP_STATISTIC, QStringLiteral("Reading RFP Statistic")),
      m_onlyConnected(onlyConnected),
      m_table(table)
{
    m_table.Clear();
}

std::vector<TConfirmPair> TRfpStatisticReader::AwaitedPairs() const
{
    return {{EventCodeOf<TRFPStatisticCfm>, TRFPStatisticCfm::SubEventCode},
            {EventCodeOf<TExtendRFPStatisticCfm>, TExtendRFPStatisticCfm::SubEventCode}};
}

void TRfpStatisticReader::SetFirst(std::uint16_t rfp)
{
    m_first = rfp;
    // Example: with first 3 and last 8, SetFirst(10) moves the last to 10 as well; a later
    // SetLast(2) then gives 2 to 2.
    if (m_last < rfp)
        m_last = rfp;
}

void TRfpStatisticReader::SetLast(std::uint16_t rfp)
{
    m_last = rfp;
    if (rfp < m_first)
        m_first = rfp;
}

int TRfpStatisticReader::Execute()
{
    const auto &statistics = Gateway().family<TStatisticEventGateway>();
    TRfpStatisticOutcome outcome;
    // The table ends at the highest RFP number; nothing beyond it is asked.
    const int last = std::min<int>(m_last, TRfpStatisticData::MaxRfpNumber);
    // Example: with first 1 and a last above MaxRfpNumber the loop stops at MaxRfpNumber; a first
    // above it sends nothing and still posts success.
    for (int number = m_first; number <= last; ++number) {
        const auto rfp = std::uint16_t(number);
        // The event is held while its record is used.
        const TSharedEvent plainEvent = Exchange(
            statistics.RFPStatisticReq(rfp), TRFPStatisticCfm::SubEventCode, ForRfp<TRFPStatisticCfm>(rfp));
        const TRFPStatisticCfm &plain = *plainEvent->As<TRFPStatisticCfm>();
        if (m_onlyConnected && plain.Head.Link == 0) {
            ++outcome.NotConnected;
            // The not-connected count is set here too, so the outcome covers skipped RFPs even if
            // a later exchange fails.
            SetOutcome(outcome);
            continue;
        }
        m_table.StoreStatistic(StatisticConversion::ToRecord(plain));
        // The event returned by this Exchange is a temporary that lives until the end of the
        // statement, so the confirm ToRecord reads stays valid for the call.
        m_table.StoreExtendedStatistic(StatisticConversion::ToRecord(
            *Exchange(statistics.ExtendRFPStatisticReq(rfp), TExtendRFPStatisticCfm::SubEventCode,
                      ForRfp<TExtendRFPStatisticCfm>(rfp))
                 ->As<TExtendRFPStatisticCfm>()));
        ++outcome.Stored;
        SetOutcome(outcome);
        ReportProgress(TRfpStatisticProgress {rfp, m_table.entry(rfp)});
        Post(JobNotification::EntryStored, rfp);
    }
    Post(JobNotification::Success);
    return 0;
}
