#pragma once

#include "data/StatisticRecords.h"

#include <cstdint>
#include <vector>

// One RFP's statistics: the plain and the extended record and its place in
// the last computed display order.
struct TRfpStatisticEntry
{
    // True: nothing to show for this RFP.
    bool Empty = true;
    TRfpStatisticRecord Statistic;
    TExtendRfpStatisticRecord Extended;
    // 0-based rank in the last sort, -1 for none.
    std::int32_t SortPosition = -1;

    // RFP number and 0xFF.
    std::uint8_t rpn() const { return std::uint8_t(Statistic.RfpNumber & 0xFF); }
    // Cancelled handovers (from and to) among all handovers, in percent; 0
    // without handovers.
    double cancelHandoverRate() const;
    // Dropped calls among the calls and the handovers to this RFP, in
    // percent; 0 without either.
    double droppedCallRate() const;

    bool operator==(const TRfpStatisticEntry &) const = default;
};

// The statistics of every RFP number 0 to 511, filled by the RFP statistic
// job and shown by the RFP statistics grid.
class TRfpStatisticData
{
public:
    static constexpr std::uint16_t MaxRfpNumber = 511;
    static constexpr std::size_t EntryCount = MaxRfpNumber + 1;
    // Grid columns: RFP, RPN, status, sync errors, times reset, handovers
    // from (completed, cancelled), handovers to (completed, cancelled),
    // cancel handover rate, active calls, total calls, dropped calls, dropped
    // call rate, times busy, seven busy periods.
    static constexpr int SortColumnCount = 22;

    TRfpStatisticData();

    static bool IsValidRfpNumber(std::uint32_t rfpNumber) { return rfpNumber <= MaxRfpNumber; }

    void Clear();
    // Throws std::out_of_range for a number above 511.
    void ClearEntry(std::uint16_t rfpNumber);
    void GetEntry(std::uint16_t rfpNumber, TRfpStatisticEntry &entry) const;
    const TRfpStatisticEntry &entry(std::uint16_t rfpNumber) const;
    // Copies a whole entry in (a second view of the job's table); its sort
    // position becomes -1. Throws std::out_of_range for a number above 511.
    void SetEntry(std::uint16_t rfpNumber, const TRfpStatisticEntry &entry);

    // Store into the entry the record names. The entry counts as empty while
    // the other record has no reset time, so a pair stored plain first, then
    // extended, shows when the plain record has one. A record naming an RFP
    // above 511 is not stored: false.
    bool StoreStatistic(const TRfpStatisticRecord &record);
    bool StoreExtendedStatistic(const TExtendRfpStatisticRecord &record);

    // Ranks the entries that are not empty by a grid column, ascending.
    // Throws ESortingIndexError for a column outside 0-21, changing nothing.
    void Sort(int column);

private:
    TRfpStatisticEntry &at(std::uint16_t rfpNumber);

    std::vector<TRfpStatisticEntry> m_entries;
};
