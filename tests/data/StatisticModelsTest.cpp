/*
 * Tests the three table models behind the statistic grids. The RFP and PP statistic models are
 * filled row by row through AppendEntry, keyed by RFP number or PPID, and the handover model is
 * filled at once by SetHandovers. Each test wraps its model in QAbstractItemModelTester in fatal
 * mode, so any inconsistent signal or index during appends, updates, sorts or clears aborts the
 * test. The checks cover display text per cell, the raw number behind a rate in Qt::UserRole,
 * header and group-header texts, sort order with persistent indexes, and rejection of keys out of
 * range.
 */
#include "data/HandoverModel.h"
#include "data/PpStatisticModel.h"
#include "data/RfpStatisticModel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Reads the display role as text through an index the model itself builds, so it only gives data
// for a row and column inside the model.
QString Cell(const QAbstractItemModel &model, int row, int column)
{
    return model.index(row, column).data().toString();
}

// A shown RFP entry as the statistic job leaves it.
TRfpStatisticEntry RfpEntry(std::uint16_t number, std::uint32_t totalCalls, std::uint32_t dropped)
{
    // Empty is cleared because AppendEntry refuses an empty entry; callers set only the counters a
    // case needs, and everything else keeps its default.
    TRfpStatisticEntry entry;
    entry.Empty = false;
    entry.Statistic.RfpNumber = number;
    entry.Statistic.ResetTime = entry.Extended.ResetTime = "2026-12-01 00:00:00";
    entry.Statistic.TotalCalls = totalCalls;
    entry.Extended.DroppedCalls = dropped;
    return entry;
}

TPpStatisticEntry PpEntry(std::uint16_t ppid, const char *name, double droppedRate)
{
    TPpStatisticEntry entry;
    entry.Empty = false;
    entry.Statistic.Ppid = ppid;
    entry.Statistic.Name = name;
    entry.DroppedCallRate = droppedRate;
    return entry;
}

} // namespace

TEST(RfpStatisticModel, RowsShowTheGridsTexts)
{
    TRfpStatisticModel model;
    // Fatal mode makes the tester abort on the first model inconsistency it sees, so every later
    // step also checks the model's signals.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.columnCount(), 22);

    // 3000000000 is above the signed 32-bit maximum, so the TotalCalls cell proves the counter is
    // shown as unsigned.
    TRfpStatisticEntry connected = RfpEntry(300, 3000000000u, 0);
    connected.Statistic.LinkUp = 1;
    connected.Statistic.HandoversCompletedFrom = 3;
    connected.Statistic.HandoversCancelledFrom = 1;
    connected.Extended.HandoversCompletedTo = 4;
    connected.Extended.HandoversCancelledTo = 2;
    connected.Extended.BusyPeriods = {1, 2, 3, 4, 5, 6, 7};
    // The first argument is the row key; true means the entry now has a row.
    EXPECT_TRUE(model.AppendEntry(300, connected));
    EXPECT_TRUE(model.AppendEntry(2, RfpEntry(2, 0, 0)));
    EXPECT_FALSE(model.AppendEntry(3, TRfpStatisticEntry())) << "an empty entry is not shown";
    // A key of 512 throws even with a valid entry, so the range check is on the key and not on the
    // entry's contents.
    EXPECT_THROW(model.AppendEntry(512, connected), std::out_of_range);
    ASSERT_EQ(model.rowCount(), 2);

    struct Case
    {
        int row, column;
        const char *text;
    };
    // The cancel rate of 30.0% fits 3 cancelled handovers (1 from, 2 to) out of 10 in all (3 + 1 +
    // 4 + 2). RFP 2 has no handovers and no calls, so both of its rates show 0.0% and not a
    // division by zero.
    const Case cases[] {
        {0, TRfpStatisticModel::RfpColumn, "300"},
        {0, TRfpStatisticModel::RpnColumn, "44"},
        {0, TRfpStatisticModel::StatusColumn, "Connected"},
        {0, TRfpStatisticModel::TotalCallsColumn, "3000000000"},
        {0, TRfpStatisticModel::CancelHandoverRateColumn, "30.0%"},
        {0, TRfpStatisticModel::CancelledToColumn, "2"},
        {0, TRfpStatisticModel::FirstBusyPeriodColumn + 6, "7"},
        {1, TRfpStatisticModel::StatusColumn, "Not connected"},
        {1, TRfpStatisticModel::CancelHandoverRateColumn, "0.0%"},
        {1, TRfpStatisticModel::DroppedCallRateColumn, "0.0%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Cell(model, c.row, c.column), c.text) << c.row << "/" << c.column;
    // Qt::UserRole gives the rate as a number, 30.0, and not as its formatted text.
    EXPECT_DOUBLE_EQ(
        model.index(0, TRfpStatisticModel::CancelHandoverRateColumn).data(Qt::UserRole).toDouble(), 30.0);
    EXPECT_EQ(model.headerData(TRfpStatisticModel::FirstBusyPeriodColumn + 6, Qt::Horizontal).toString(),
              "> 300 sec");
    EXPECT_EQ(TRfpStatisticModel::GroupHeader(TRfpStatisticModel::CancelledToColumn), "Handover (to)");

    // A second report of a shown RFP updates its row.
    EXPECT_TRUE(model.AppendEntry(2, RfpEntry(2, 8, 2)));
    // The same key updates its existing row in place, so the row count stays at 2.
    EXPECT_EQ(model.rowCount(), 2);
    // 2 dropped out of 8 calls gives 25.0%.
    EXPECT_EQ(Cell(model, 1, TRfpStatisticModel::DroppedCallRateColumn), "25.0%");

    // The tester also checks the row removal signals that Clear emits.
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(RfpStatisticModel, SortOrdersRowsByTheTablesRanking)
{
    TRfpStatisticModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The dropped-call rate is dropped divided by total calls: 2/4 is 50% and 1/10 is 10%. RFP 7
    // has a drop but no calls, and it shows 0% without dividing by zero.
    model.AppendEntry(9, RfpEntry(9, 4, 2)); // 50 %
    model.AppendEntry(5, RfpEntry(5, 10, 1)); // 10 %
    model.AppendEntry(7, RfpEntry(7, 0, 1)); // no calls: 0 %
    // This index is taken on row 0, which holds RFP 9, the first one appended.
    const QPersistentModelIndex followed = model.index(0, 0);

    const auto shown = [&] {
        std::vector<int> numbers;
        for (int row = 0; row < model.rowCount(); ++row)
            numbers.push_back(model.RfpNumberAt(row));
        return numbers;
    };
    // Ascending by rate gives 0%, 10%, 50%, so RFP 9 ends in the last row and the persistent index
    // must follow it there.
    model.sort(TRfpStatisticModel::DroppedCallRateColumn, Qt::AscendingOrder);
    EXPECT_EQ(shown(), (std::vector<int> {7, 5, 9}));
    EXPECT_EQ(followed.row(), 2) << "persistent indexes move with their row";
    // Sorting by the RFP column with Qt::DescendingOrder orders the rows by number, highest first.
    model.sort(TRfpStatisticModel::RfpColumn, Qt::DescendingOrder);
    EXPECT_EQ(shown(), (std::vector<int> {9, 7, 5}));
    // Row 2 is now RFP 5, and its 10.0% shows that the cells moved with their row.
    EXPECT_EQ(Cell(model, 2, TRfpStatisticModel::DroppedCallRateColumn), "10.0%");

    // Sorting on column -1 leaves the current order as it is.
    model.sort(-1);
    EXPECT_EQ(shown(), (std::vector<int> {9, 7, 5})) << "no column, no change";
}

TEST(PpStatisticModel, RowsShowTheGridsTextsAndSort)
{
    TPpStatisticModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.columnCount(), 11);

    TPpStatisticEntry first = PpEntry(26, "bob", 20.0);
    first.Statistic.LocalNumber = "2001";
    first.Statistic.DroppedOutgoing = 4;
    EXPECT_TRUE(model.AppendEntry(26, first));
    EXPECT_TRUE(model.AppendEntry(4095, PpEntry(4095, "Alice", 0.0)));
    EXPECT_FALSE(model.AppendEntry(5, TPpStatisticEntry()));
    EXPECT_THROW(model.AppendEntry(0, first), std::out_of_range);
    ASSERT_EQ(model.rowCount(), 2);

    // A PPID shows as four decimal digits, a slash and four hex digits: 26 becomes 0026/0x001A.
    EXPECT_EQ(Cell(model, 0, TPpStatisticModel::PpidColumn), "0026/0x001A");
    EXPECT_EQ(Cell(model, 1, TPpStatisticModel::PpidColumn), "4095/0x0FFF");
    EXPECT_EQ(Cell(model, 0, TPpStatisticModel::LocalNumberColumn), "2001");
    EXPECT_EQ(Cell(model, 0, TPpStatisticModel::NameColumn), "bob");
    EXPECT_EQ(Cell(model, 0, TPpStatisticModel::DroppedOutgoingColumn), "4");
    // The PP grid puts a space before the percent sign, while the RFP grid does not.
    EXPECT_EQ(Cell(model, 0, TPpStatisticModel::DroppedCallRateColumn), "20.0 %");
    EXPECT_EQ(Cell(model, 1, TPpStatisticModel::CancelledHandoverRateColumn), "0.0 %");
    EXPECT_EQ(model.headerData(TPpStatisticModel::CancelledHandoverRateColumn, Qt::Horizontal).toString(),
              "Cancelled Handovers");
    EXPECT_EQ(TPpStatisticModel::GroupHeader(TPpStatisticModel::DroppedIncomingColumn), "Dropped Calls");

    // In ascending name order the name of PPID 4095 comes before that of PPID 26, and the
    // descending sort reverses this.
    model.sort(TPpStatisticModel::NameColumn, Qt::AscendingOrder);
    EXPECT_EQ(model.PpidAt(0), 4095);
    EXPECT_EQ(model.PpidAt(1), 26);
    model.sort(TPpStatisticModel::NameColumn, Qt::DescendingOrder);
    EXPECT_EQ(model.PpidAt(0), 26);
}

TEST(HandoverModel, AColumnPerOtherRfp)
{
    THandoverModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // With no handovers set, the model has no columns.
    EXPECT_EQ(model.columnCount(), 0);

    THandoverList handovers;
    // Each entry holds the other RFP, its completed count and its cancelled count. Each becomes
    // one column, while the two rows stay fixed.
    handovers.append({12, 20, 5});
    handovers.append({300, 0, 4000000000u});
    model.SetHandovers(handovers);
    ASSERT_EQ(model.columnCount(), 2);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "RFP 300");
    // The header's Qt::UserRole holds the bare RFP number behind the "RFP 300" text.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::UserRole).toInt(), 300);
    EXPECT_EQ(model.headerData(THandoverModel::CancelledRow, Qt::Vertical).toString(), "Cancelled");
    EXPECT_EQ(Cell(model, THandoverModel::CompletedRow, 0), "20");
    EXPECT_EQ(Cell(model, THandoverModel::CancelledRow, 0), "5");
    // 4000000000 is shown unsigned, as in the statistic grids.
    EXPECT_EQ(Cell(model, THandoverModel::CancelledRow, 1), "4000000000");
}
