/*
 * Exercises TExtStringGrid and its model on a 6 by 8 grid. It covers texts and styles that travel
 * with column and row moves and are lost on shrinking, and styles resolved from grid, column and
 * cell properties. It also covers locked and fixed cells, merged blocks and their overlap checks,
 * mouse signals, nested update batching and painting. The grid's own calls take column then row,
 * while the model's index() takes row then column, as CenterOf shows.
 */
#include "widgets/ExtStringGrid.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ExtStringGridTest : public ::testing::Test
{
protected:
    ExtStringGridTest()
    {
        grid.SetColCount(6);
        grid.SetRowCount(8);
        grid.resize(600, 400);
    }

    QPoint CenterOf(int col, int row) const
    {
        return grid.visualRect(grid.Model()->index(row, col)).center();
    }

    TExtStringGrid grid;
    // Declared after grid, so it is built once the grid has its model. In fatal mode, any
    // inconsistent change notification aborts the test.
    QAbstractItemModelTester tester {grid.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ExtStringGridTest, TextsFollowCountChangesAndMoves)
{
    grid.SetCell(1, 1, "a");
    grid.SetCell(2, 1, "b");
    grid.SetCell(5, 7, "last");
    grid.CellProperties(2, 1).SetColor(Qt::red);
    // Moving column 2 to 4 carries both its text and its red colour, and leaves column 2 empty.
    grid.Model()->MoveColumn(2, 4);
    EXPECT_EQ(grid.Cell(4, 1), "b");
    EXPECT_EQ(grid.Cell(2, 1), "");
    EXPECT_EQ(grid.Model()->ResolvedStyle(4, 1).BackColor, QColor(Qt::red));
    // Moving row 1 to 3 carries every cell of the row, so both b and a follow.
    grid.Model()->MoveRow(1, 3);
    EXPECT_EQ(grid.Cell(4, 3), "b");
    EXPECT_EQ(grid.Cell(1, 3), "a");
    EXPECT_EQ(grid.Model()->ResolvedStyle(4, 3).BackColor, QColor(Qt::red));

    grid.SetRowCount(7);
    grid.SetColCount(5);
    grid.SetRowCount(8);
    grid.SetColCount(6);
    // Shrinking discards what lay beyond the new size, and growing again brings back empty cells;
    // (4,3) inside the kept area survives.
    EXPECT_EQ(grid.Cell(5, 7), "");
    EXPECT_EQ(grid.Cell(4, 3), "b");
    // After dropping to 5 columns, column 5 is out of range and Cell() throws EGridError naming
    // the column and row.
    try {
        grid.SetColCount(5);
        grid.Cell(5, 7);
        FAIL();
    } catch (const EGridError &e) {
        EXPECT_STREQ(e.what(), "Grid coords [5,7] out of range");
    }
}

TEST_F(ExtStringGridTest, PropertiesInheritFromColumnAndGrid)
{
    TExtStringGridModel &model = *grid.Model();
    // Grid-wide defaults, used wherever a column or cell inherits.
    model.Color = Qt::white;
    model.AlignHoriz = TAlignHoriz::a_right;
    QFont bold = model.Font;
    bold.setBold(true);

    TColumnProperties &column = grid.ColumnProperties(2);
    column.Color = Qt::yellow;
    // Clearing InheritColor lets the column's own colour win: column 2 is yellow, while column 3
    // keeps the grid's white.
    column.InheritColor = false;
    EXPECT_EQ(model.ResolvedStyle(2, 3).BackColor, QColor(Qt::yellow));
    EXPECT_EQ(model.ResolvedStyle(3, 3).BackColor, QColor(Qt::white));
    // Horizontal alignment comes from the grid; vertical alignment falls back to top.
    EXPECT_EQ(model.ResolvedStyle(2, 3).Alignment, Qt::AlignRight | Qt::AlignTop);

    TCellProperties &cell = grid.CellProperties(2, 3);
    cell.SetAlign(TAlignHoriz::a_center, TAlignVert::a_middle);
    cell.Font = bold;
    cell.FontColor = Qt::blue;
    // With InheritFont false the cell uses its own font and font colour. Its background still
    // comes from the column, because the cell sets no colour of its own.
    cell.InheritFont = false;
    const TCellStyle own = model.ResolvedStyle(2, 3);
    EXPECT_EQ(own.BackColor, QColor(Qt::yellow));
    EXPECT_EQ(own.Alignment, Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_TRUE(own.Font.bold());
    EXPECT_EQ(own.ForeColor, QColor(Qt::blue));
    // The same resolved colour reaches views through BackgroundRole, at model row 3, column 2.
    EXPECT_EQ(model.data(model.index(3, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));

    // Locked cells take the locked colour and cannot be edited.
    model.SetEditable(true);
    EXPECT_TRUE(model.flags(model.index(3, 2)) & Qt::ItemIsEditable);
    column.Locked = true;
    // Cells in a locked column take the locked colour (0,128,0) over the column's yellow and lose
    // ItemIsEditable.
    EXPECT_EQ(model.ResolvedStyle(2, 3).BackColor, QColor(0, 128, 0));
    EXPECT_FALSE(model.flags(model.index(3, 2)) & Qt::ItemIsEditable);

    // Fixed cells: fixed colour, and the fixed alignment once set.
    model.FixedColor = Qt::gray;
    // Column 0 and row 0 are fixed here, and fixed cells take FixedColor.
    EXPECT_EQ(model.ResolvedStyle(0, 4).BackColor, QColor(Qt::gray));
    // Until FixedFont sets an alignment, fixed cells follow the grid's right alignment.
    EXPECT_EQ(model.ResolvedStyle(3, 0).Alignment, Qt::AlignRight | Qt::AlignTop);
    model.FixedFont.SetAlignHoriz(TAlignHoriz::a_center);
    EXPECT_EQ(model.ResolvedStyle(3, 0).Alignment, Qt::AlignHCenter | Qt::AlignTop);
    // Fixed cells cannot be selected.
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsSelectable);

    // Resetting columns also drops cell properties, so the cell resolves to the grid's white
    // again.
    grid.ResetAllColumns();
    EXPECT_EQ(model.FindCellProperties(2, 3), nullptr);
    EXPECT_EQ(model.ResolvedStyle(2, 3).BackColor, QColor(Qt::white));
}

TEST_F(ExtStringGridTest, MergedBlocksSpanAndRejectOverlaps)
{
    grid.SetCell(2, 0, "Group");
    // Merges columns 2 to 4 of row 0 into one block with its origin at (2,0).
    grid.MergeCells(2, 0, 0, 4);
    EXPECT_EQ(grid.columnSpan(0, 2), 3);
    try {
        // A second block reaching into column 4 of row 0 overlaps and is refused, leaving the
        // first block and cell (5,0) untouched.
        grid.MergeCells(4, 0, 0, 5);
        FAIL();
    } catch (const EGridError &e) {
        EXPECT_STREQ(e.what(), "Blocks overlap!");
    }
    EXPECT_EQ(grid.Model()->MergedBlocks().size(), 1u);
    EXPECT_FALSE(grid.CellProperties(5, 0).Merged);
    EXPECT_TRUE(grid.CellProperties(4, 0).Merged);
    // Covered cells are flagged Merged and point back at the origin column.
    EXPECT_EQ(grid.CellProperties(4, 0).MergeLeft, 2);
    // A block reaching past the grid is refused as well.
    EXPECT_THROW(grid.MergeCells(1, 1, 8, 2), EGridError);

    // A vertical block in column 1 over rows 2 to 4; the cells it covers cannot be selected.
    grid.MergeCells(1, 2, 4, 2);
    EXPECT_EQ(grid.rowSpan(2, 1), 3);
    EXPECT_FALSE(grid.Model()->flags(grid.Model()->index(3, 1)) & Qt::ItemIsSelectable);

    // Shrinking the grid through a block dissolves it.
    grid.SetRowCount(3);
    // Cutting to 3 rows goes through the vertical block, which is removed, while the row-0 block
    // is kept.
    EXPECT_EQ(grid.Model()->MergedBlocks().size(), 1u);
    EXPECT_EQ(grid.rowSpan(2, 1), 1);
}

TEST_F(ExtStringGridTest, ClicksReportTheBlockOriginAndFixedCells)
{
    grid.MergeCells(2, 2, 3, 4);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy cells(&grid, &TExtStringGrid::CellClick);
    QSignalSpy fixed(&grid, &TExtStringGrid::FixedCellClick);

    // A click inside the block, here at (4,3) in a block over columns 2 to 4 and rows 2 to 3,
    // reports the block's origin (2,2). Argument 2 is the column and argument 3 the row.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CenterOf(4, 3));
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(cells[0][2].toInt(), 2);
    EXPECT_EQ(cells[0][3].toInt(), 2);

    // A click on a fixed cell emits only FixedCellClick, with the button as its first argument.
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, CenterOf(3, 0));
    ASSERT_EQ(fixed.count(), 1);
    EXPECT_EQ(fixed[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(fixed[0][2].toInt(), 3);
    EXPECT_EQ(fixed[0][3].toInt(), 0);
    EXPECT_EQ(cells.count(), 1);

    QSignalSpy enter(&grid, &TExtStringGrid::MouseEnterCell);
    QSignalSpy leave(&grid, &TExtStringGrid::MouseLeaveCell);
    // Moving from (1,1) to (1,2) enters row 2 and leaves row 1; the second argument carries the
    // row.
    QTest::mouseMove(grid.viewport(), CenterOf(1, 1));
    QTest::mouseMove(grid.viewport(), CenterOf(1, 2));
    ASSERT_GE(enter.count(), 2);
    EXPECT_EQ(enter.last()[1].toInt(), 2);
    ASSERT_GE(leave.count(), 1);
    EXPECT_EQ(leave.last()[1].toInt(), 1);
}

TEST_F(ExtStringGridTest, UpdateCounterBatchesChanges)
{
    QSignalSpy changed(grid.Model(), &QAbstractItemModel::dataChanged);
    // Updates nest: painting stays off and dataChanged is held back until the outer EndUpdate,
    // which sends one signal for both edits.
    grid.BeginUpdate();
    grid.BeginUpdate();
    EXPECT_FALSE(grid.updatesEnabled());
    grid.SetCell(1, 1, "x");
    grid.SetCell(1, 2, "y");
    grid.EndUpdate();
    EXPECT_EQ(changed.count(), 0);
    grid.EndUpdate();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(grid.updatesEnabled());

    grid.Clear();
    EXPECT_EQ(grid.Cell(1, 1), "");
}

TEST_F(ExtStringGridTest, PaintsEveryKindOfCell)
{
    // Drawing runs the delegate over fixed, locked, merged and plain cells.
    grid.MergeCells(1, 0, 0, 3);
    grid.ColumnProperties(4).Locked = true;
    grid.Model()->TextOptions = TTextOption::EndEllipsis | TTextOption::ExpandTabs;
    grid.SetCell(1, 0, "A long header text over three columns");
    QSignalSpy before(&grid, &TExtStringGrid::BeforeDrawCell);
    QSignalSpy after(&grid, &TExtStringGrid::AfterDrawCell);
    // grab() paints the whole widget off screen, running the cell delegate with matching Before
    // and After signals for the cells drawn.
    const QImage image = grid.grab().toImage();
    EXPECT_GT(before.count(), 0);
    EXPECT_EQ(before.count(), after.count());
    // visualRect is in viewport coordinates, while the grabbed image includes the frame, hence the
    // offset.
    const QPoint locked = CenterOf(4, 3) + QPoint(grid.frameWidth(), grid.frameWidth());
    EXPECT_EQ(image.pixelColor(locked), QColor(0, 128, 0));
}

} // namespace
