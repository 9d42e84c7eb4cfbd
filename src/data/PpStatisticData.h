#pragma once

#include "data/StatisticRecords.h"

#include <cstdint>
#include <vector>

// One handset's statistics with the two rates computed when it was stored.
struct TPpStatisticEntry
{
    // True: nothing to show for this PPID.
    bool Empty = true;
    TPpStatisticRecord Statistic;
    // Cancelled among completed and cancelled handovers, in percent.
    double CancelledHandoverRate = 0.0;
    // Dropped calls among the calls and completed handovers, in percent.
    double DroppedCallRate = 0.0;
    // 0-based rank in the last sort, -1 for none.
    std::int32_t SortPosition = -1;

    bool operator==(const TPpStatisticEntry &) const = default;
};

// The statistics of every PPID 1 to 4095, filled by the PP statistic job
// and shown by the PP statistics grid.
class TPpStatisticData
{
public:
    static constexpr std::uint16_t FirstPpid = 1;
    static constexpr std::uint16_t LastPpid = 4095;
    static constexpr std::size_t EntryCount = LastPpid;
    // Grid columns: PPID, local number, name, calls (incoming, outgoing),
    // handovers (completed, cancelled), dropped calls (incoming, outgoing),
    // cancelled handover rate, dropped call rate.
    static constexpr int SortColumnCount = 11;

    TPpStatisticData();

    static bool IsValidPpid(std::uint32_t ppid) { return ppid >= FirstPpid && ppid <= LastPpid; }

    void Clear();
    // These throw std::out_of_range for a PPID outside 1-4095.
    void ClearEntry(std::uint16_t ppid);
    void GetEntry(std::uint16_t ppid, TPpStatisticEntry &entry) const;
    const TPpStatisticEntry &entry(std::uint16_t ppid) const;
    // Copies a whole entry in (a second view of the job's table); its sort
    // position becomes -1.
    void SetEntry(std::uint16_t ppid, const TPpStatisticEntry &entry);

    // Stores the record for the PPID and computes its rates. A PPID outside
    // 1-4095 is not stored: false.
    bool Store(std::uint16_t ppid, const TPpStatisticRecord &record);

    // Ranks the entries that are not empty by a grid column, ascending.
    // Throws ESortingIndexError for a column outside 0-10, changing nothing.
    void Sort(int column);

private:
    TPpStatisticEntry &at(std::uint16_t ppid);
    // Throws std::out_of_range for a PPID outside 1-4095.
    static std::size_t Index(std::uint16_t ppid);
    static TPpStatisticEntry ClearedEntry(std::uint16_t ppid);

    std::vector<TPpStatisticEntry> m_entries;
};
