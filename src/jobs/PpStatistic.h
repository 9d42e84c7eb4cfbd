#pragma once

#include "data/PpStatisticData.h"
#include "jobs/GatewayCommunication.h"

#include <QMetaType>

#include <cstdint>

// One PP stored, with what was stored.
struct TPpStatisticProgress
{
    std::uint16_t Ppid = 0;
    TPpStatisticEntry Entry;
};

struct TPpStatisticOutcome
{
    // The range read, after clamping.
    int First = 0;
    int Last = 0;
    int Stored = 0;
};

// Reads the PP statistics of the PPIDs first to last (clamped to the
// table's 1 to 4,095) into the table, which it clears first. A PP without a
// local number is not stored. Posts WM_PP_STATISTIC 2 with the PPID after
// storing each, then 0; at the first missing confirm nothing more is sent and
// it ends with 1. The table belongs to the job until it has ended.
class TPpStatistic : public TGatewayCommunication
{
    Q_OBJECT

public:
    static constexpr TJobKind Kind = TJobKind::PpStatistic;
    using Progress = TPpStatisticProgress;
    using Outcome = TPpStatisticOutcome;

    TPpStatistic(TPpStatisticData &table, std::uint16_t lastPpid, std::uint16_t firstPpid);

    std::vector<TConfirmPair> AwaitedPairs() const override;

protected:
    int Execute() override;

private:
    TPpStatisticData &m_table;
    const std::uint16_t m_last;
    const std::uint16_t m_first;
};

Q_DECLARE_METATYPE(TPpStatisticProgress)
Q_DECLARE_METATYPE(TPpStatisticOutcome)
