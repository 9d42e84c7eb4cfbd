#pragma once

#include "data/RfpInfo.h"
#include "jobs/GatewayCommunication.h"

#include <QMetaType>

// One RFP's band and time slot read.
struct TRfpConfigProgress
{
    int Done = 0;
    int Count = 0;
    bool operator==(const TRfpConfigProgress &) const = default;
};

// The list as far as it was read: complete after success, partial after a
// failure.
struct TRfpConfigOutcome
{
    TRfpInfo List;
};

// Reads the configuration of every RFP: the list of RFPs with their hardware
// codes, their cable delays, then each one's frequency band and time slot.
// Posts WM_RFP_CONFIG 0, or 1 at the first missing confirm (nothing more is
// sent) or for a confirm naming an RFP the list does not hold.
class TRfpConfig : public TGatewayCommunication
{
    Q_OBJECT

public:
    static constexpr TJobKind Kind = TJobKind::RfpConfig;
    using Progress = TRfpConfigProgress;
    using Outcome = TRfpConfigOutcome;

    TRfpConfig();

    std::vector<TConfirmPair> AwaitedPairs() const override;
    // After the job has ended: clears the target and copies the list in.
    void CopyListTo(TRfpInfo &target) const;

protected:
    int Execute() override;

private:
    void readList();
    void readCableDelays();
    // Applies a band or slot read; throws EJobStepFailed for an RFP not listed.
    template<class Confirm, class Apply> void applyRead(const TSharedEvent &event, Apply apply);

    // Job thread until the job has ended.
    TRfpInfo m_list;
};

Q_DECLARE_METATYPE(TRfpConfigProgress)
Q_DECLARE_METATYPE(TRfpConfigOutcome)
