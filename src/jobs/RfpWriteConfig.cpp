/*
 * Writes, for each RFP of the copied list in order, the frequency band and then the time slot
 * whose status is valid, each by one exchange whose confirm is filtered to that RFP. A confirm
 * whose status is not valid is a refusal: it adds a line and marks the RFP refused without
 * stopping the loop. After each RFP the outcome is set and progress reported as done of count.
 * Refusals end the job by throwing with every refusal line joined; otherwise success is posted.
 */
#include "jobs/RfpWriteConfig.h"

#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "foundation/Translation.h"
#include "jobs/JobNotification.h"

namespace {

// The answer for this RFP: a late one for an RFP written before is dropped.
template<class Confirm> TGatewayCommunication::TConfirmFilter ForRfp(std::uint16_t rfp)
{
    return [rfp](const TDecodedEvent &event) {
        const Confirm *confirm = event.As<Confirm>();
        return !confirm || confirm->Rfp == rfp;
    };
}

} // namespace

TRfpWriteConfig::TRfpWriteConfig()
    : TGatewayCommunication(Kind, JobNotification::WM_RFP_WRITE_CONFIG, QStringLiteral("RFP Write Config"))
{
}

std::vector<TConfirmPair> TRfpWriteConfig::AwaitedPairs() const
{
    return {{EventCodeOf<TRFPFreqBandWriteCfm>, TRFPFreqBandWriteCfm::SubEventCode},
            {EventCodeOf<TRFPTimeslotWriteCfm>, TRFPTimeslotWriteCfm::SubEventCode}};
}

void TRfpWriteConfig::CopyListFrom(const TRfpInfo &source)
{
    // Plain assignment: whatever list the job held is replaced by a copy of the source.
    m_list = source;
}

int TRfpWriteConfig::Execute()
{
    const auto &rfps = Gateway().family<TRfpManagementEventGateway>();
    TRfpWriteOutcome outcome;
    const int count = int(m_list.Count());
    for (int index = 0; index < count; ++index) {
        const TRfpInfoDetails &details = m_list.at(std::size_t(index));
        const std::uint16_t rfp = details.RfpNumber;
        // An RFP with neither status valid sends nothing at all and is counted as skipped.
        const bool writeBand = details.FreqBandStatus == TRfpInfoDetails::StatusValid;
        const bool writeSlot = details.TimeSlotStatus == TRfpInfoDetails::StatusValid;
        bool refused = false;
        // what arrives untranslated through TrNoop and is translated here, so a line reads "RFP
        // 14: time slot: " followed by the status text.
        const auto check = [&](const TRfpWriteAnswer &answer, const char *what) {
            if (answer.Status == TRfpInfoDetails::StatusValid)
                return;
            refused = true;
            outcome.Refusals
                << Tr("RFP %1: %2: %3").arg(rfp).arg(Tr(what), TRfpInfoDetails::StatusText(answer.Status));
        };
        try {
            if (writeBand)
                check(*Exchange(rfps.RFPFreqBandWriteReq(rfp, details.FreqBand),
                                TRFPFreqBandWriteCfm::SubEventCode, ForRfp<TRFPFreqBandWriteCfm>(rfp))
                           ->As<TRFPFreqBandWriteCfm>(),
                      TrNoop("frequency band"));
            if (writeSlot)
                check(*Exchange(rfps.RFPTimeslotWriteReq(rfp, details.TimeSlot),
                                TRFPTimeslotWriteCfm::SubEventCode, ForRfp<TRFPTimeslotWriteCfm>(rfp))
                           ->As<TRFPTimeslotWriteCfm>(),
                      TrNoop("time slot"));
        } catch (const EJobStepFailed &) {
            // The outcome is set before rethrowing, so the counts and refusals of the RFPs before
            // the failing one stay with the failure.
            SetOutcome(outcome);
            throw;
        }
        // An RFP refused for both band and slot is listed once in Refused but adds two lines to
        // Refusals.
        if (refused)
            outcome.Refused.push_back(rfp);
        else if (writeBand || writeSlot)
            ++outcome.Written;
        else
            ++outcome.Skipped;
        SetOutcome(outcome);
        // Done counts from 1: the third of five RFPs reports 3 of 5.
        ReportProgress(TRfpWriteProgress {index + 1, count, rfp});
    }
    // Ends with the failure code and the refusals as its reason.
    if (!outcome.Refused.empty())
        throw EJobStepFailed(
            Tr("The server refused: %1").arg(outcome.Refusals.join(QStringLiteral("; "))).toStdString());
    Post(JobNotification::Success);
    return 0;
}
