/*
 * Checks TRfpStatisticData, a table of statistic entries indexed by RFP number 0 to 511, each
 * holding a plain and an extended record. StoreStatistic and StoreExtendedStatistic each copy one
 * record into the entry it names and set the Empty flag from the other record's reset time.
 * Because of that, the usual plain-then-extended order shows an entry once both records have
 * arrived. Sort ranks the non-empty entries by a column, and each entry computes its own rates.
 * THandoverList, a list capped at ten handover entries, is checked at the end.
 */
#include "data/RfpStatisticData.h"
#include "data/SortingIndexError.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

constexpr const char *ResetTime = "2026-12-01 00:00:00";

// A resetTime of "" leaves the entry empty when the extended record is stored after this one.
TRfpStatisticRecord Plain(std::uint16_t number, const char *resetTime = ResetTime)
{
    TRfpStatisticRecord record;
    record.RfpNumber = number;
    record.ResetTime = resetTime;
    record.CurrentTime = "2026-12-13 08:00:00";
    return record;
}

TExtendRfpStatisticRecord Extended(std::uint16_t number, const char *resetTime = ResetTime)
{
    TExtendRfpStatisticRecord record;
    record.RfpNumber = number;
    record.ResetTime = resetTime;
    return record;
}

// Stores an RFP as the statistic job does: plain record, then extended.
void StorePair(TRfpStatisticData &data, const TRfpStatisticRecord &plain,
               const TExtendRfpStatisticRecord &extended)
{
    ASSERT_TRUE(data.StoreStatistic(plain));
    ASSERT_TRUE(data.StoreExtendedStatistic(extended));
}

// RFP numbers in the order of their sort positions.
std::vector<int> Ranked(const TRfpStatisticData &data)
{
    std::vector<int> order;
    // Looks up positions 0, 1, 2 and so on, and stops at the first one no entry holds, so ranks
    // are expected to be contiguous.
    for (int position = 0;; ++position) {
        int found = -1;
        for (std::uint16_t number = 0; number <= TRfpStatisticData::MaxRfpNumber; ++number)
            if (data.entry(number).SortPosition == position)
                found = number;
        if (found < 0)
            return order;
        order.push_back(found);
    }
}

} // namespace

TEST(RfpStatisticData, ANewTableHasOnlyClearedEntries)
{
    const TRfpStatisticData data;
    for (const std::uint16_t number : {0, 300, 511}) {
        const TRfpStatisticEntry &entry = data.entry(number);
        EXPECT_TRUE(entry.Empty);
        EXPECT_EQ(entry.SortPosition, -1);
        // A new entry equals a default-constructed one.
        EXPECT_EQ(entry, TRfpStatisticEntry());
    }
    EXPECT_TRUE(TRfpStatisticEntry().Statistic.ResetTime.empty());
    // Slot 6 of a default extended record's busy periods is 0.
    EXPECT_EQ(TRfpStatisticEntry().Extended.BusyPeriods[6], 0u);
}

TEST(RfpStatisticData, ARecordLandsInTheEntryItNames)
{
    TRfpStatisticData data;
    TRfpStatisticRecord record = Plain(300);
    record.SyncErrors = 17;
    ASSERT_TRUE(data.StoreStatistic(record));
    EXPECT_EQ(data.entry(300).Statistic.SyncErrors, 17u);
    // rpn() gives 44 for 300, the same value TRfpInfoDetails::RpnOf gives.
    EXPECT_EQ(data.entry(300).rpn(), 44);
    EXPECT_TRUE(data.entry(299).Statistic.ResetTime.empty());

    data.ClearEntry(300);
    // ClearEntry brings the entry back to exactly the default.
    EXPECT_EQ(data.entry(300), TRfpStatisticEntry());
}

TEST(RfpStatisticData, RfpNumbersAbove511AreNeverUsedAsIndexes)
{
    TRfpStatisticData data;
    // The stores refuse by returning false, while the other accessors throw.
    EXPECT_FALSE(data.StoreStatistic(Plain(512)));
    EXPECT_FALSE(data.StoreExtendedStatistic(Extended(0xFFFF)));
    TRfpStatisticEntry entry;
    EXPECT_THROW(data.GetEntry(512, entry), std::out_of_range);
    EXPECT_THROW(data.ClearEntry(600), std::out_of_range);
    EXPECT_THROW(data.SetEntry(512, entry), std::out_of_range);
    // Nothing wrapped into a low entry.
    EXPECT_TRUE(data.entry(0).Empty);
}

TEST(RfpStatisticData, AnEntryIsShownWhenTheOtherRecordHasAResetTime)
{
    enum Order { PlainFirst, ExtendedFirst };
    struct Case
    {
        const char *what;
        Order order;
        const char *plainTime;
        const char *extendedTime;
        bool empty;
    };
    const Case cases[] {
        {"as the job stores them", PlainFirst, ResetTime, ResetTime, false},
        {"the extended time is not looked at last", PlainFirst, ResetTime, "", false},
        {"a plain record without time hides the entry", PlainFirst, "", ResetTime, true},
        {"reversed: the extended time decides", ExtendedFirst, "", ResetTime, false},
        {"reversed without extended time", ExtendedFirst, ResetTime, "", true},
    };
    for (const Case &c : cases) {
        TRfpStatisticData data;
        if (c.order == PlainFirst) {
            data.StoreStatistic(Plain(5, c.plainTime));
            data.StoreExtendedStatistic(Extended(5, c.extendedTime));
        } else {
            data.StoreExtendedStatistic(Extended(5, c.extendedTime));
            data.StoreStatistic(Plain(5, c.plainTime));
        }
        // Each store sets Empty from the reset time of the other record already in the entry, not
        // from its own: plain then extended looks at the plain time, and the reversed order looks
        // at the extended one.
        EXPECT_EQ(data.entry(5).Empty, c.empty) << c.what;
    }

    TRfpStatisticData data;
    data.StoreStatistic(Plain(5));
    EXPECT_TRUE(data.entry(5).Empty) << "the extended record is still to come";
}

TEST(RfpStatisticData, RatesWithoutADivisorAreZero)
{
    struct Case
    {
        const char *what;
        std::uint32_t completedFrom, cancelledFrom, completedTo, cancelledTo, total, dropped;
        double cancelRate, droppedRate;
    };
    const Case cases[] {
        {"no calls, no handovers", 0, 0, 0, 0, 0, 0, 0.0, 0.0},
        {"dropped calls without any call", 0, 0, 0, 0, 0, 3, 0.0, 0.0},
        {"handovers both ways", 3, 1, 4, 2, 0, 0, 30.0, 0.0},
        {"handovers to this RFP count as calls", 0, 0, 2, 2, 6, 5, 50.0, 50.0},
        // A 32-bit sum would wrap to 0 here.
        {"counters whose 32-bit sum wraps", 0xFFFFFFFF, 1, 0, 0, 0, 0, 100.0 / 4294967296.0, 0.0},
    };
    // The cancel rate adds both directions, so 1 + 2 cancelled out of 3 + 1 + 4 + 2 handovers is
    // 30 %. The dropped rate divides by total calls plus handovers to this RFP, so 5 out of 6 + 2
    // + 2 is 50 %.
    for (const Case &c : cases) {
        TRfpStatisticEntry entry;
        entry.Statistic.HandoversCompletedFrom = c.completedFrom;
        entry.Statistic.HandoversCancelledFrom = c.cancelledFrom;
        entry.Extended.HandoversCompletedTo = c.completedTo;
        entry.Extended.HandoversCancelledTo = c.cancelledTo;
        entry.Statistic.TotalCalls = c.total;
        entry.Extended.DroppedCalls = c.dropped;
        EXPECT_DOUBLE_EQ(entry.cancelHandoverRate(), c.cancelRate) << c.what;
        EXPECT_DOUBLE_EQ(entry.droppedCallRate(), c.droppedRate) << c.what;
    }
}

TEST(RfpStatisticData, SortRanksShownEntriesByTheClickedColumn)
{
    TRfpStatisticData data;
    // RFP 7 and 9 tie on sync errors; 5 has a counter above the signed range.
    TRfpStatisticRecord plain5 = Plain(5), plain7 = Plain(7), plain9 = Plain(9);
    // This value is above the signed 32-bit range, so column 3 ranks RFP 5 last only if counters
    // compare unsigned.
    plain5.SyncErrors = 0x80000000;
    plain7.SyncErrors = 2;
    plain9.SyncErrors = 2;
    plain5.TotalCalls = 10;
    plain9.TotalCalls = 4;
    TExtendRfpStatisticRecord extended5 = Extended(5), extended7 = Extended(7), extended9 = Extended(9);
    extended5.DroppedCalls = 1;
    extended7.DroppedCalls = 1; // no calls: rate 0
    extended9.DroppedCalls = 2;
    extended5.BusyPeriods[6] = 3;
    StorePair(data, plain5, extended5);
    StorePair(data, plain7, extended7);
    StorePair(data, plain9, extended9);
    // Empty entries take no rank.
    data.StoreStatistic(Plain(1, ""));
    // A plain record without a reset time, stored before its extended record, leaves RFP 1 empty,
    // so it never gets a rank.
    data.StoreExtendedStatistic(Extended(1));

    struct Case
    {
        int column;
        std::vector<int> order;
    };
    const Case cases[] {
        {0, {5, 7, 9}},
        {3, {9, 7, 5}}, // the tie ends as the exchange sort leaves it
        {13, {7, 5, 9}}, // 0 %, 10 %, 50 %
        {21, {9, 7, 5}},
    };
    for (const Case &c : cases) {
        // Column 3 from 5, 7, 9: RFP 5's counter is greater than 9's, so those two exchange, and
        // the tied 9 and 7 stay put, giving 9, 7, 5.
        data.Sort(c.column);
        EXPECT_EQ(Ranked(data), c.order) << "column " << c.column;
        EXPECT_EQ(data.entry(1).SortPosition, -1);
    }

    data.StoreStatistic(plain5);
    EXPECT_EQ(data.entry(5).SortPosition, -1) << "a stored record drops its rank";
}

TEST(RfpStatisticData, SortByAnUnknownColumnChangesNothing)
{
    TRfpStatisticData data;
    StorePair(data, Plain(3), Extended(3));
    data.Sort(0);
    for (const int column : {-1, 22}) {
        try {
            data.Sort(column);
            ADD_FAILURE() << "column " << column << " sorted";
        } catch (const ESortingIndexError &error) {
            EXPECT_STREQ(error.what(), "Sorting index error (not in range)");
        }
        // A refused column leaves the earlier rank in place.
        EXPECT_EQ(data.entry(3).SortPosition, 0);
    }
}

TEST(HandoverList, KeepsAtMostTenEntries)
{
    std::vector<THandoverEntry> entries;
    for (std::uint16_t number = 0; number < 12; ++number)
        entries.push_back({number, number * 2u, 1});
    THandoverList list;
    // Only the first ten entries are kept, and assign returns how many were left out: 2 of 12.
    EXPECT_EQ(list.assign(entries), 2u);
    ASSERT_EQ(list.size(), THandoverList::Capacity);
    EXPECT_EQ(list.at(9), entries[9]);
    EXPECT_THROW((void)list.at(10), std::out_of_range);
    // append refuses with false when the list is full and leaves the last entry as it was.
    EXPECT_FALSE(list.append(entries[11]));
    EXPECT_EQ(list.entries().back(), entries[9]);

    list.clear();
    // After clear, the list accepts entries again.
    EXPECT_TRUE(list.append(entries[11]));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0).RfpNumber, 11);
}
