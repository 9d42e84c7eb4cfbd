/*
 * Keeps one statistics entry per RFP number 0-511 in a vector indexed by that number, so a lookup
 * needs no search. The two Store methods fill the plain or the extended half of an entry and
 * recompute whether it has anything to show. at and entry guard every index and throw
 * std::out_of_range. Sort ranks the entries that are not empty by one grid column through
 * TCustomSort and writes each rank into the entry's SortPosition. Any later store or whole-entry
 * copy resets that field to -1, so a ranking holds only until the data next changes.
 */
#include "data/RfpStatisticData.h"

#include "data/CustomSort.h"
#include "data/SortingIndexError.h"
#include "data/StatisticRates.h"

#include <stdexcept>
#include <string>

double TRfpStatisticEntry::cancelHandoverRate() const
{
    // The cancelled and all-handover sums are built in 64 bits. Example: 3 cancelled from, 1
    // cancelled to, 10 completed from and 6 completed to give 4 of 20, so 20%.
    const std::uint64_t cancelled
        = std::uint64_t(Statistic.HandoversCancelledFrom) + Extended.HandoversCancelledTo;
    const std::uint64_t all
        = cancelled + Statistic.HandoversCompletedFrom + std::uint64_t(Extended.HandoversCompletedTo);
    return StatisticRates::Percent(cancelled, all);
}

double TRfpStatisticEntry::droppedCallRate() const
{
    // Handovers to this RFP count as calls here. Example: 40 total calls, 8 completed and 2
    // cancelled handovers to it, and 5 dropped give 5 of 50, so 10%.
    const std::uint64_t calls
        = std::uint64_t(Statistic.TotalCalls) + Extended.HandoversCompletedTo + Extended.HandoversCancelledTo;
    return StatisticRates::Percent(Extended.DroppedCalls, calls);
}

namespace {

// Counters are unsigned 32-bit; a double holds each exactly and orders them
// by value, where a signed 32-bit cell would put the largest below zero.
TSortCell Counter(std::uint32_t value)
{
    return TSortCell(double(value));
}

TSortCell SortKey(const TRfpStatisticEntry &entry, int column)
{
    const TRfpStatisticRecord &plain = entry.Statistic;
    const TExtendRfpStatisticRecord &extended = entry.Extended;
    // Columns 15 to 21 pick busy periods 0 to 6. Sort has already rejected any column above 21
    // before a key is asked for.
    constexpr int FirstBusyPeriodColumn = 15;
    switch (column) {
    case 0:
        return TSortCell(std::int32_t(plain.RfpNumber));
    case 1:
        return TSortCell(std::int32_t(entry.rpn()));
    case 2:
        return TSortCell(std::int32_t(plain.LinkUp));
    case 3:
        return Counter(plain.SyncErrors);
    case 4:
        return Counter(plain.TimesReset);
    case 5:
        return Counter(plain.HandoversCompletedFrom);
    case 6:
        return Counter(plain.HandoversCancelledFrom);
    case 7:
        return Counter(extended.HandoversCompletedTo);
    case 8:
        return Counter(extended.HandoversCancelledTo);
    case 9:
        return TSortCell(entry.cancelHandoverRate());
    case 10:
        return TSortCell(std::int32_t(plain.ActiveCalls));
    case 11:
        return Counter(plain.TotalCalls);
    case 12:
        return Counter(extended.DroppedCalls);
    case 13:
        return TSortCell(entry.droppedCallRate());
    case 14:
        return Counter(plain.TimesBusy);
    default:
        return Counter(extended.BusyPeriods.at(std::size_t(column - FirstBusyPeriodColumn)));
    }
}

std::out_of_range RfpNumberOutOfRange(std::uint16_t rfpNumber)
{
    return std::out_of_range("RFP number " + std::to_string(rfpNumber) + " out of range");
}

} // namespace

// Every entry starts default: empty, with sort position -1.
TRfpStatisticData::TRfpStatisticData() : m_entries(EntryCount) { }

void TRfpStatisticData::Clear()
{
    m_entries.assign(EntryCount, TRfpStatisticEntry());
}

void TRfpStatisticData::ClearEntry(std::uint16_t rfpNumber)
{
    at(rfpNumber) = TRfpStatisticEntry();
}

void TRfpStatisticData::GetEntry(std::uint16_t rfpNumber, TRfpStatisticEntry &entry) const
{
    entry = this->entry(rfpNumber);
}

const TRfpStatisticEntry &TRfpStatisticData::entry(std::uint16_t rfpNumber) const
{
    if (!IsValidRfpNumber(rfpNumber))
        throw RfpNumberOutOfRange(rfpNumber);
    return m_entries[rfpNumber];
}

void TRfpStatisticData::SetEntry(std::uint16_t rfpNumber, const TRfpStatisticEntry &entry)
{
    TRfpStatisticEntry &target = at(rfpNumber);
    target = entry;
    target.SortPosition = -1;
}

bool TRfpStatisticData::StoreStatistic(const TRfpStatisticRecord &record)
{
    if (!IsValidRfpNumber(record.RfpNumber))
        return false;
    TRfpStatisticEntry &target = at(record.RfpNumber);
    target.SortPosition = -1;
    target.Statistic = record;
    // Example: a plain record stored while the extended reset time is still empty leaves the entry
    // empty. Storing the extended record next makes it shown, provided the plain record carried a
    // reset time.
    target.Empty = target.Extended.ResetTime.empty();
    return true;
}

bool TRfpStatisticData::StoreExtendedStatistic(const TExtendRfpStatisticRecord &record)
{
    if (!IsValidRfpNumber(record.RfpNumber))
        return false;
    TRfpStatisticEntry &target = at(record.RfpNumber);
    target.SortPosition = -1;
    target.Extended = record;
    target.Empty = target.Statistic.ResetTime.empty();
    return true;
}

void TRfpStatisticData::Sort(int column)
{
    if (column < 0 || column >= SortColumnCount)
        throw ESortingIndexError();
    // Each row: the entry's RFP number, then the key of the column.
    constexpr std::size_t KeyCell = 1;
    TCustomSort sort;
    for (std::size_t number = 0; number < EntryCount; ++number) {
        const TRfpStatisticEntry &candidate = m_entries[number];
        // Empty entries get no row, so they receive no rank and keep whatever SortPosition they
        // had.
        if (!candidate.Empty)
            sort.AddRow({TSortCell(std::int32_t(number)), SortKey(candidate, column)});
    }
    sort.SortByColumn(KeyCell);
    // Cell 0 of each sorted row holds the RFP number, so the k-th row gives rank k back to that
    // entry.
    for (std::size_t k = 0; k < sort.RowCount(); ++k)
        m_entries[std::size_t(sort.GetRow(k)[0].integer())].SortPosition = std::int32_t(k);
}

TRfpStatisticEntry &TRfpStatisticData::at(std::uint16_t rfpNumber)
{
    if (!IsValidRfpNumber(rfpNumber))
        throw RfpNumberOutOfRange(rfpNumber);
    return m_entries[rfpNumber];
}
