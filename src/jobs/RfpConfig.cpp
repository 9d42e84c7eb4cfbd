/*
 * Reads the RFP list in segments, then the cable delays into it, then a frequency band and a time
 * slot for each listed RFP, publishing the list as the outcome after each step. Segmented reads
 * loop over NextConfirm until a confirm marks its last segment. applyRead merges one per-RFP
 * answer into the list entry with that RFP number. A failed step publishes the partial list and
 * rethrows.
 */
#include "jobs/RfpConfig.h"

#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "foundation/Translation.h"
#include "jobs/JobNotification.h"

TRfpConfig::TRfpConfig()
    : TGatewayCommunication(Kind, JobNotification::WM_RFP_CONFIG, QStringLiteral("RFP Config"))
{
}

std::vector<TConfirmPair> TRfpConfig::AwaitedPairs() const
{
    return {{EventCodeOf<TReadRfpPcsCfm>, TReadRfpPcsCfm::SubEventCode},
            {EventCodeOf<TCableDelayReadCfm>, TCableDelayReadCfm::SubEventCode},
            {EventCodeOf<TRFPFreqBandReadCfm>, TRFPFreqBandReadCfm::SubEventCode},
            {EventCodeOf<TRFPTimeslotReadCfm>, TRFPTimeslotReadCfm::SubEventCode}};
}

void TRfpConfig::CopyListTo(TRfpInfo &target) const
{
    target = m_list;
}

int TRfpConfig::Execute()
{
    const auto &rfps = Gateway().family<TRfpManagementEventGateway>();
    // The outcome keeps what was read when a later step fails.
    const auto publish = [this] { SetOutcome(TRfpConfigOutcome {m_list}); };
    try {
        readList();
        publish();
        // Cable delays are asked for only when the list holds RFPs.
        if (m_list.Count() > 0)
            readCableDelays();
        publish();
        // Progress counts RFPs whose band and slot were both read: three RFPs report 1/3, 2/3,
        // then 3/3.
        const int count = int(m_list.Count());
        for (int index = 0; index < count; ++index) {
            const std::uint16_t rfp = m_list.at(std::size_t(index)).RfpNumber;
            applyRead<TRFPFreqBandReadCfm>(
                Exchange(rfps.RFPFreqBandReadReq(rfp), TRFPFreqBandReadCfm::SubEventCode),
                [](TRfpInfoDetails &details, const TRfpReadAnswer &answer) {
                    // The status is always kept, but the band only when valid, so an invalid read
                    // leaves the earlier band in place.
                    details.FreqBandStatus = answer.Status;
                    if (answer.Status == TRfpInfoDetails::StatusValid)
                        details.FreqBand = answer.Value;
                });
            applyRead<TRFPTimeslotReadCfm>(
                Exchange(rfps.RFPTimeslotReadReq(rfp), TRFPTimeslotReadCfm::SubEventCode),
                [](TRfpInfoDetails &details, const TRfpReadAnswer &answer) {
                    details.TimeSlotStatus = answer.Status;
                    if (answer.Status == TRfpInfoDetails::StatusValid)
                        details.TimeSlot = answer.Value;
                });
            publish();
            ReportProgress(TRfpConfigProgress {index + 1, count});
        }
    } catch (const EJobStepFailed &) {
        // Rethrown after publishing, so the job still fails but its outcome holds what was read.
        publish();
        throw;
    }
    Post(JobNotification::Success);
    return 0;
}

void TRfpConfig::readList()
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    TSharedEvent event = ExchangeSeries(options.ReadRfpPcsReq(), TReadRfpPcsCfm::SubEventCode);
    for (;;) {
        // Each segment appends its entries in the order received.
        const auto *part = event->As<TReadRfpPcsCfm>();
        for (const auto &entry : part->Entries) {
            TRfpInfoDetails details;
            details.RfpNumber = entry.Rfp;
            details.Pcs = entry.Pcs.str();
            details.PartNumber = entry.PartNumber.str();
            m_list.Add(details);
        }
        if (part->LastSegment)
            break;
        // Waits for the next segment of the same series.
        event = NextConfirm();
    }
    // Ends the series expectation ExchangeSeries set before the next step sends.
    ClearExpectation();
}

void TRfpConfig::readCableDelays()
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    TSharedEvent event = ExchangeSeries(options.CableDelayReadReq(), TCableDelayReadCfm::SubEventCode);
    for (;;) {
        const auto *part = event->As<TCableDelayReadCfm>();
        for (const auto &entry : part->Entries) {
            // A delay for an RFP not listed is of no use here.
            if (!m_list.Contains(entry.Rfp))
                continue;
            // Entries are read by copy and written back with Set, so only the delay field changes.
            const std::size_t index = m_list.IndexOf(entry.Rfp);
            TRfpInfoDetails details = m_list.at(index);
            details.CableDelay = entry.Delay;
            m_list.Set(index, details);
        }
        if (part->LastSegment)
            break;
        event = NextConfirm();
    }
    ClearExpectation();
}

template<class Confirm, class Apply> void TRfpConfig::applyRead(const TSharedEvent &event, Apply apply)
{
    const Confirm &answer = *event->As<Confirm>();
    if (!m_list.Contains(answer.Rfp))
        throw EJobStepFailed(Tr("RFP number %1 (dec) could not be located in application data list.")
                                 .arg(answer.Rfp)
                                 .toStdString());
    const std::size_t index = m_list.IndexOf(answer.Rfp);
    TRfpInfoDetails details = m_list.at(index);
    apply(details, answer);
    // Error reflects only the latest read: a valid time slot read after an invalid band read
    // clears it.
    details.Error = answer.Status != TRfpInfoDetails::StatusValid;
    m_list.Set(index, details);
}
