/*
 * Reads the installation summary in four stages, system size, hardware, software and supply, on
 * the job thread. Execute records the stage it is entering in the outcome before each step, so a
 * failure at any point leaves the stage it was in published. A failed step is caught here: the
 * expectation is cleared, Success is still posted, and the return value is the failed stage, or
 * Completed. The shelf count from the system size decides how many software and supply confirms
 * are awaited.
 */
#include "jobs/InstallationSummary.h"

#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "jobs/JobNotification.h"

#include <algorithm>

TInstallationSummery__::TInstallationSummery__()
    : TGatewayCommunication(Kind, JobNotification::WM_INSTALLATION_SUMMARY_DONE,
                            QStringLiteral("Installation Summery Thread"))
{
}

std::vector<TConfirmPair> TInstallationSummery__::AwaitedPairs() const
{
    // One pair per stage, each stage waiting only for its own confirm.
    return {{EventCodeOf<TGetSystemSizeCfm>, TGetSystemSizeCfm::SubEventCode},
            {EventCodeOf<TReadHwConfigCfm>, TReadHwConfigCfm::SubEventCode},
            {EventCodeOf<TSystemInformationReadCfm>, TSystemInformationReadCfm::SubEventCode},
            {EventCodeOf<TReadInviromentInfoCfm>, TReadInviromentInfoCfm::SubEventCode}};
}

int TInstallationSummery__::Execute()
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    TInstallationSummaryOutcome outcome;
    // Kept current, so a job that ends by any other error still names the
    // stage it was in.
    const auto enter = [&](Stage stage) {
        // The outcome is published on each entry, so even an exception not caught below leaves the
        // current stage and the data read so far.
        outcome.FailedStage = stage;
        SetOutcome(outcome);
    };
    try {
        enter(SystemSizeStage);
        readSystemSize(outcome.Summary);
        enter(HardwareStage);
        readHardware(outcome.Summary);
        enter(SoftwareStage);
        readPerShelf<TSystemInformationReadCfm>(options.SystemInformationReadReq(), outcome.Summary);
        enter(SupplyStage);
        readPerShelf<TReadInviromentInfoCfm>(options.ReadInviromentInfoReq(), outcome.Summary);
        // Completed is reached only after all four stages returned.
        outcome.FailedStage = Completed;
    } catch (const EJobStepFailed &failure) {
        qCInfo(lcJobs) << objectName() << "ends in stage" << outcome.FailedStage << ":" << failure.what();
        // Drops any series still armed, so its later confirms are not queued.
        ClearExpectation();
    }
    SetOutcome(outcome);
    // The notification carries Success whether or not a stage failed; the return value and outcome
    // tell which.
    Post(JobNotification::Success);
    return outcome.FailedStage;
}

void TInstallationSummery__::readSystemSize(TInstallationSummaryData &summary)
{
    const TSharedEvent event = Exchange(Gateway().family<TSystemOptionsEventGateway>().GetSystemSizeReq(),
                                        TGetSystemSizeCfm::SubEventCode);
    const TGetSystemSizeCfm &size = *event->As<TGetSystemSizeCfm>();
    // Capped at MaxShelves: a larger count from the server still bounds the per-shelf waits below
    // at MaxShelves confirms.
    summary.ShelfCount = std::min<std::uint8_t>(size.Shelves, TInstallationSummaryData::MaxShelves);
    summary.UserCount = size.Users;
    ReportProgress(int(SystemSizeStage));
}

void TInstallationSummery__::readHardware(TInstallationSummaryData &summary)
{
    const TSharedEvent first = ExchangeSeries(
        Gateway().family<TSystemOptionsEventGateway>().ReadHwConfigReq(), TReadHwConfigCfm::SubEventCode);
    const TReadHwConfigCfm &record = *first->As<TReadHwConfigCfm>();
    summary.Store(record);
    // The first confirm counts itself; there are never more than 8 shelves.
    const int count = std::clamp<int>(record.ShelfCount, 1, TInstallationSummaryData::MaxShelves);
    for (int n = 1; n < count; ++n)
        summary.Store(*NextConfirm()->As<TReadHwConfigCfm>());
    // Ends the series so further hardware confirms stop being queued.
    ClearExpectation();
    ReportProgress(int(HardwareStage));
}

template<class Confirm>
void TInstallationSummery__::readPerShelf(TEventNduPtr request, TInstallationSummaryData &summary)
{
    // The stage is chosen by confirm type: software records report SoftwareStage, any other type
    // SupplyStage.
    const Stage stage = std::is_same_v<Confirm, TSystemInformationReadCfm> ? SoftwareStage : SupplyStage;
    // Without shelves nothing answers; a request would only leave its
    // confirms to arrive unasked.
    if (summary.ShelfCount > 0) {
        summary.Store(*ExchangeSeries(std::move(request), Confirm::SubEventCode)->template As<Confirm>());
        // With 3 shelves: one confirm from ExchangeSeries, then two from NextConfirm.
        for (int n = 1; n < summary.ShelfCount; ++n)
            summary.Store(*NextConfirm()->template As<Confirm>());
        ClearExpectation();
    }
    // Reported even with no shelves, so every stage shows progress once.
    ReportProgress(int(stage));
}
