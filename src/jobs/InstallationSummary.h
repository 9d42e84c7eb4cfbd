#pragma once

#include "data/InstallationSummaryData.h"
#include "jobs/GatewayCommunication.h"

#include <QMetaType>

// How the installation summary ended: the stage that failed (0 when every
// stage completed) and what was read up to then.
struct TInstallationSummaryOutcome
{
    int FailedStage = 0;
    TInstallationSummaryData Summary;
};

// Reads what the main window needs to draw the installation right after the
// communication test: the system size (stage 2), then each shelf's hardware
// (stage 3), software (stage 4) and supply (stage 5) record. The first
// missing confirm ends the job; Execute returns the stage that failed, 0
// when all completed. WM_INSTALLATION_SUMMARY_DONE carries 0 either way.
class TInstallationSummery__ : public TGatewayCommunication
{
    Q_OBJECT

public:
    enum Stage : int {
        Completed = 0,
        SystemSizeStage = 2,
        HardwareStage = 3,
        SoftwareStage = 4,
        SupplyStage = 5,
    };

    static constexpr TJobKind Kind = TJobKind::InstallationSummary;
    // The stage just completed.
    using Progress = int;
    using Outcome = TInstallationSummaryOutcome;

    TInstallationSummery__();

    std::vector<TConfirmPair> AwaitedPairs() const override;

protected:
    int Execute() override;

private:
    void readSystemSize(TInstallationSummaryData &summary);
    void readHardware(TInstallationSummaryData &summary);
    // One request, one confirm per shelf the system size counted.
    template<class Confirm> void readPerShelf(TEventNduPtr request, TInstallationSummaryData &summary);
};

Q_DECLARE_METATYPE(TInstallationSummaryOutcome)
