#pragma once

#include "data/RfpInfo.h"
#include "jobs/GatewayCommunication.h"

#include <QMetaType>
#include <QStringList>

#include <cstdint>
#include <vector>

// One RFP written (or refused).
struct TRfpWriteProgress
{
    int Done = 0;
    int Count = 0;
    std::uint16_t Rfp = 0;
    bool operator==(const TRfpWriteProgress &) const = default;
};

struct TRfpWriteOutcome
{
    // RFPs whose every write the server accepted.
    int Written = 0;
    // RFPs left out: neither band nor slot was read or set.
    int Skipped = 0;
    // RFPs the server refused a band or slot for, in list order.
    std::vector<std::uint16_t> Refused;
    // One line per refusal: "RFP 14: frequency band: <status>".
    QStringList Refusals;
};

// Writes the frequency band and time slot of every RFP of its list. A value
// is written only when it was read (its status is valid) or set by the user,
// who marks it valid: a band that could not be read is never written back as
// a guess. Every confirm is examined; a refusal is reported and the other
// RFPs are still written. Posts WM_RFP_WRITE_CONFIG 0 when every write was
// accepted, 1 after a refusal or at the first missing confirm (nothing more
// is sent then).
class TRfpWriteConfig : public TGatewayCommunication
{
    Q_OBJECT

public:
    static constexpr TJobKind Kind = TJobKind::RfpWriteConfig;
    using Progress = TRfpWriteProgress;
    using Outcome = TRfpWriteOutcome;

    TRfpWriteConfig();

    std::vector<TConfirmPair> AwaitedPairs() const override;
    // Before the job starts: clears the job's list and copies the source in.
    void CopyListFrom(const TRfpInfo &source);

protected:
    int Execute() override;

private:
    // Job thread once started.
    TRfpInfo m_list;
};

Q_DECLARE_METATYPE(TRfpWriteProgress)
Q_DECLARE_METATYPE(TRfpWriteOutcome)
