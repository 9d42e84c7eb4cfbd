/*
 * Checks TPpStatisticData, a table of statistic entries indexed by PPID 1 to 4095. Store copies a
 * record into an entry, marks it filled and computes its cancelled-handover and dropped-call
 * rates. ClearEntry resets one entry. Sort gives each filled entry a SortPosition for one column,
 * while the other entries keep -1.
 */
#include "data/PpStatisticData.h"
#include "data/SortingIndexError.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

TPpStatisticRecord Record(std::uint16_t ppid, const char *localNumber = "", const char *name = "")
{
    TPpStatisticRecord record;
    record.Ppid = ppid;
    record.ResetTime = "2026-12-01 00:00:00";
    record.LocalNumber = localNumber;
    record.Name = name;
    return record;
}

// Collects (SortPosition, PPID) pairs of the ranked entries and sorts them, so PPIDs come out in
// rank order and unranked entries (-1) are left out.
std::vector<int> Ranked(const TPpStatisticData &data)
{
    std::vector<std::pair<int, int>> ranked;
    for (std::uint16_t ppid = TPpStatisticData::FirstPpid; ppid <= TPpStatisticData::LastPpid; ++ppid)
        if (data.entry(ppid).SortPosition >= 0)
            ranked.emplace_back(data.entry(ppid).SortPosition, ppid);
    std::ranges::sort(ranked);
    std::vector<int> order;
    for (const auto &[position, ppid] : ranked)
        order.push_back(ppid);
    return order;
}

} // namespace

TEST(PpStatisticData, ClearedEntriesCarryTheirOwnPpid)
{
    TPpStatisticData data;
    // Fresh entries are empty and unranked, and each carries its own index as Statistic.Ppid
    // rather than 0.
    for (const std::uint16_t ppid : {1, 2000, 4095}) {
        const TPpStatisticEntry &entry = data.entry(ppid);
        EXPECT_TRUE(entry.Empty);
        EXPECT_EQ(entry.SortPosition, -1);
        EXPECT_EQ(entry.Statistic.Ppid, ppid);
        EXPECT_TRUE(entry.Statistic.Name.empty());
        EXPECT_EQ(entry.Statistic.DroppedOutgoing, 0u);
    }
    ASSERT_TRUE(data.Store(12, Record(99, "100")));
    EXPECT_FALSE(data.entry(12).Empty);
    EXPECT_EQ(data.entry(12).Statistic.Ppid, 99) << "the record is kept as it came";
    data.ClearEntry(12);
    EXPECT_TRUE(data.entry(12).Empty);
    EXPECT_EQ(data.entry(12).Statistic.Ppid, 12);
}

TEST(PpStatisticData, PpidsOutside1To4095AreNeverUsedAsIndexes)
{
    TPpStatisticData data;
    for (const std::uint16_t ppid : {0, 4096, 5000}) {
        // Store signals refusal by returning false, while GetEntry and ClearEntry throw.
        EXPECT_FALSE(data.Store(ppid, Record(ppid))) << ppid;
        TPpStatisticEntry entry;
        EXPECT_THROW(data.GetEntry(ppid, entry), std::out_of_range) << ppid;
        EXPECT_THROW(data.ClearEntry(ppid), std::out_of_range) << ppid;
    }
    // The refused calls wrote nothing at either end of the valid range.
    EXPECT_TRUE(data.entry(1).Empty);
    EXPECT_TRUE(data.entry(4095).Empty);
}

TEST(PpStatisticData, StoreComputesBothRatesWithoutDividingByZero)
{
    struct Case
    {
        const char *what;
        std::uint32_t incoming, outgoing, completed, cancelled, droppedIn, droppedOut;
        double cancelledRate, droppedRate;
    };
    const Case cases[] {
        {"nothing happened", 0, 0, 0, 0, 0, 0, 0.0, 0.0},
        {"dropped calls without any call", 0, 0, 0, 0, 1, 1, 0.0, 0.0},
        {"handovers all completed", 0, 0, 5, 0, 0, 0, 0.0, 0.0},
        {"handovers all cancelled", 0, 0, 0, 3, 0, 0, 100.0, 0.0},
        {"calls and handovers", 6, 2, 2, 2, 2, 0, 50.0, 20.0},
        {"sums beyond 32 bits", 0xFFFFFFFF, 1, 0, 0, 1, 0, 0.0, 100.0 / 4294967296.0},
    };
    // The cancelled rate is cancelled over all handovers, so 2 of 4 gives 50 %. The dropped rate's
    // divisor here is 10, that is 6 + 2 calls plus 2 handovers, so 2 dropped calls give 20 %.
    // 0xFFFFFFFF + 1 is 0 in 32 bits, so 100 / 2^32 needs the sum taken wider, and with no divisor
    // both rates are 0.
    for (const Case &c : cases) {
        TPpStatisticRecord record = Record(7);
        record.IncomingCalls = c.incoming;
        record.OutgoingCalls = c.outgoing;
        record.HandoversCompleted = c.completed;
        record.HandoversCancelled = c.cancelled;
        record.DroppedIncoming = c.droppedIn;
        record.DroppedOutgoing = c.droppedOut;
        TPpStatisticData data;
        data.Store(7, record);
        EXPECT_DOUBLE_EQ(data.entry(7).CancelledHandoverRate, c.cancelledRate) << c.what;
        EXPECT_DOUBLE_EQ(data.entry(7).DroppedCallRate, c.droppedRate) << c.what;
    }
}

TEST(PpStatisticData, SortRanksStoredEntriesByColumn)
{
    TPpStatisticData data;
    TPpStatisticRecord first = Record(10, "12", "bob");
    TPpStatisticRecord second = Record(20, "abc", "Alice");
    TPpStatisticRecord third = Record(30, "3", "ALICE");
    first.IncomingCalls = 1;
    // This value is above the signed 32-bit range, so the column-3 case only ranks PPID 20 last if
    // counters compare unsigned.
    second.IncomingCalls = 0x90000000;
    third.IncomingCalls = 1;
    first.HandoversCancelled = 1;
    first.HandoversCompleted = 1;
    data.Store(10, first);
    data.Store(20, second);
    data.Store(30, third);

    struct Case
    {
        int column;
        std::vector<int> order;
    };
    const Case cases[] {
        {0, {10, 20, 30}}, {1, {20, 30, 10}}, // "abc" is 0
        {2, {30, 20, 10}}, // names tie whatever their case; the exchange sort leaves them so
        {3, {10, 30, 20}}, // the largest counter last
        {9, {30, 20, 10}},
    };
    for (const Case &c : cases) {
        // The name case shows each Sort starting from PPID order: 10, 20, 30 needs one exchange of
        // 10 and 30 and leaves the Alice/ALICE tie as it is, whereas the column-1 order 20, 30, 10
        // would have stayed unchanged.
        data.Sort(c.column);
        EXPECT_EQ(Ranked(data), c.order) << "column " << c.column;
    }

    for (const int column : {-1, 11})
        EXPECT_THROW(data.Sort(column), ESortingIndexError) << column;
    // The refused columns leave the ranking from column 9 in place.
    EXPECT_EQ(Ranked(data), (std::vector<int> {30, 20, 10}));
}
