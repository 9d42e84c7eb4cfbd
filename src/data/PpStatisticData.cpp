/*
 * Holds one statistic entry per PPID in a vector indexed by PPID minus one, filled through Store
 * or SetEntry and ranked by Sort. Store derives the two rates as it copies a record in. Sort
 * builds a two-cell row for each non-empty entry, holding the PPID and a column key from SortKey.
 * It lets TCustomSort order those rows by the key and writes each entry's position back as
 * SortPosition. The accessors go through Index, which throws for a PPID outside 1 to 4095.
 */
#include "data/PpStatisticData.h"

#include "data/CustomSort.h"
#include "data/SortingIndexError.h"
#include "data/StatisticRates.h"

#include <QByteArray>

#include <stdexcept>
#include <string>

namespace {

// Counters are unsigned 32-bit; a double holds each exactly and orders them
// by value, where a signed 32-bit cell would put the largest below zero.
TSortCell Counter(std::uint32_t value)
{
    return TSortCell(double(value));
}

// The local number as an integer, 0 when it is none.
std::int32_t LocalNumberValue(std::string_view text)
{
    bool ok = false;
    const int value = QByteArray(text.data(), qsizetype(text.size())).toInt(&ok);
    // toInt fails on empty or non-numeric text, so such a number sorts as 0, together with any
    // real 0.
    return ok ? value : 0;
}

std::string LowerCase(std::string_view text)
{
    // Lower-cased so the name column orders without regard to letter case.
    return QByteArray(text.data(), qsizetype(text.size())).toLower().toStdString();
}

TSortCell SortKey(const TPpStatisticEntry &entry, int column)
{
    const TPpStatisticRecord &record = entry.Statistic;
    switch (column) {
    case 0:
        return TSortCell(std::int32_t(record.Ppid));
    case 1:
        return TSortCell(LocalNumberValue(record.LocalNumber.view()));
    case 2:
        return TSortCell(LowerCase(record.Name.view()));
    case 3:
        return Counter(record.IncomingCalls);
    case 4:
        return Counter(record.OutgoingCalls);
    case 5:
        return Counter(record.HandoversCompleted);
    case 6:
        return Counter(record.HandoversCancelled);
    case 7:
        return Counter(record.DroppedIncoming);
    case 8:
        return Counter(record.DroppedOutgoing);
    case 9:
        return TSortCell(entry.CancelledHandoverRate);
    // Covers column 10; Sort has already rejected anything outside 0 to 10.
    default:
        return TSortCell(entry.DroppedCallRate);
    }
}

} // namespace

TPpStatisticData::TPpStatisticData()
{
    Clear();
}

void TPpStatisticData::Clear()
{
    m_entries.clear();
    m_entries.reserve(EntryCount);
    // Every PPID gets an entry that names its own PPID, so the vector index always equals PPID
    // minus one.
    for (std::uint16_t ppid = FirstPpid; ppid <= LastPpid; ++ppid)
        m_entries.push_back(ClearedEntry(ppid));
}

void TPpStatisticData::ClearEntry(std::uint16_t ppid)
{
    at(ppid) = ClearedEntry(ppid);
}

void TPpStatisticData::GetEntry(std::uint16_t ppid, TPpStatisticEntry &entry) const
{
    entry = this->entry(ppid);
}

const TPpStatisticEntry &TPpStatisticData::entry(std::uint16_t ppid) const
{
    return m_entries[Index(ppid)];
}

void TPpStatisticData::SetEntry(std::uint16_t ppid, const TPpStatisticEntry &entry)
{
    TPpStatisticEntry &target = at(ppid);
    target = entry;
    // The copied rank came from the other table's sort. -1 makes RankedRows put the row behind
    // ranked ones until this table sorts again.
    target.SortPosition = -1;
}

bool TPpStatisticData::Store(std::uint16_t ppid, const TPpStatisticRecord &record)
{
    // Checked here so that a bad PPID returns false instead of hitting the throw in at.
    if (!IsValidPpid(ppid))
        return false;
    TPpStatisticEntry &target = at(ppid);
    target.Statistic = record;
    target.Empty = false;
    target.SortPosition = -1;
    // Sums in 64 bits: large counters never wrap to a small or zero divisor.
    target.CancelledHandoverRate = StatisticRates::Percent(
        record.HandoversCancelled, std::uint64_t(record.HandoversCompleted) + record.HandoversCancelled);
    // Example: 3 completed and 1 cancelled handover give Percent(1, 4). Then 2 dropped incoming, 0
    // dropped outgoing, 10 incoming calls, 5 outgoing calls and the 3 completed handovers give
    // Percent(2, 18).
    target.DroppedCallRate = StatisticRates::Percent(
        std::uint64_t(record.DroppedIncoming) + record.DroppedOutgoing,
        std::uint64_t(record.IncomingCalls) + record.OutgoingCalls + record.HandoversCompleted);
    return true;
}

void TPpStatisticData::Sort(int column)
{
    if (column < 0 || column >= SortColumnCount)
        throw ESortingIndexError();
    // Each row: the entry's PPID, then the key of the column.
    constexpr std::size_t KeyCell = 1;
    TCustomSort sort;
    for (std::uint16_t ppid = FirstPpid; ppid <= LastPpid; ++ppid) {
        // Empty entries get no rank; they already hold -1 from ClearedEntry or SetEntry.
        const TPpStatisticEntry &candidate = m_entries[ppid - FirstPpid];
        if (!candidate.Empty)
            sort.AddRow({TSortCell(std::int32_t(ppid)), SortKey(candidate, column)});
    }
    sort.SortByColumn(KeyCell);
    // The PPID travels in cell 0 so each sorted row finds its entry again; k is that entry's
    // ascending rank.
    for (std::size_t k = 0; k < sort.RowCount(); ++k)
        at(std::uint16_t(sort.GetRow(k)[0].integer())).SortPosition = std::int32_t(k);
}

TPpStatisticEntry &TPpStatisticData::at(std::uint16_t ppid)
{
    return m_entries[Index(ppid)];
}

std::size_t TPpStatisticData::Index(std::uint16_t ppid)
{
    if (!IsValidPpid(ppid))
        throw std::out_of_range("PPID " + std::to_string(ppid) + " out of range");
    return std::size_t(ppid - FirstPpid);
}

TPpStatisticEntry TPpStatisticData::ClearedEntry(std::uint16_t ppid)
{
    TPpStatisticEntry entry;
    entry.Statistic.Ppid = ppid;
    return entry;
}
