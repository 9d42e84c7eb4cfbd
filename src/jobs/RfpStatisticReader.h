#pragma once

#include "data/RfpStatisticData.h"
#include "jobs/GatewayCommunication.h"

#include <QMetaType>

#include <cstdint>

// One RFP stored, with what was stored: a view updates from this rather
// than reading the table while the job fills it.
struct TRfpStatisticProgress
{
    std::uint16_t Rfp = 0;
    TRfpStatisticEntry Entry;
};

struct TRfpStatisticOutcome
{
    int Stored = 0;
    // Records dropped because the RFP's link was down.
    int NotConnected = 0;
};

// Reads the RFP statistics and extended statistics of the RFP numbers first
// to last into the table, which it clears on construction. With
// only-connected, an RFP whose link is down is skipped after its first
// answer. Posts WM_RFP_STATISTIC 2 with the RFP number after storing each,
// then 0; a missing confirm ends the job with 1. The table belongs to the
// job until it has ended.
class TRfpStatisticReader : public TGatewayCommunication
{
    Q_OBJECT

public:
    static constexpr TJobKind Kind = TJobKind::RfpStatisticReader;
    using Progress = TRfpStatisticProgress;
    using Outcome = TRfpStatisticOutcome;

    TRfpStatisticReader(bool onlyConnected, TRfpStatisticData &table);

    std::vector<TConfirmPair> AwaitedPairs() const override;

    // Before the job starts. Setting one end past the other drags the other
    // along, so first <= last always holds.
    void SetFirst(std::uint16_t rfp);
    void SetLast(std::uint16_t rfp);
    std::uint16_t First() const { return m_first; }
    std::uint16_t Last() const { return m_last; }

protected:
    int Execute() override;

private:
    const bool m_onlyConnected;
    TRfpStatisticData &m_table;
    std::uint16_t m_first = 0;
    std::uint16_t m_last = 0;
};

Q_DECLARE_METATYPE(TRfpStatisticProgress)
Q_DECLARE_METATYPE(TRfpStatisticOutcome)
