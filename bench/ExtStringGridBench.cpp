// Filling and drawing the extended grid at the size of the largest tables
// (4,095 handsets): prints the time per fill and per full-viewport paint.
#include "widgets/ExtStringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>

namespace {

constexpr int Rows = 4096;
constexpr int Cols = 10;
constexpr int Repeats = 5;

void Fill(TExtStringGrid &grid, int round)
{
    grid.BeginUpdate();
    grid.SetRowCount(Rows);
    // Row 0 is left untouched, so each fill sets 4,095 rows of 10 cells.
    for (int row = 1; row < Rows; ++row)
        for (int col = 0; col < Cols; ++col)
            grid.SetCell(col, row, QStringLiteral("%1/%2/%3").arg(col).arg(row).arg(round));
    grid.EndUpdate();
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform lets it run without a display, while a platform already set by the
    // caller still wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TExtStringGrid grid;
    grid.SetColCount(Cols);
    grid.SetRowCount(Rows);
    grid.resize(1000, 700);
    grid.MergeCells(1, 0, 0, 3);
    // Colours every seventh row from row 1 (rows 1, 8, 15 and so on), so the painting includes
    // styled cells as well as the merged one.
    for (int row = 1; row < Rows; row += 7)
        grid.CellProperties(2, row).SetColor(Qt::yellow);

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Repeats; ++i)
        Fill(grid, i);
    // This is the average over the repeats.
    const double fillMs = double(timer.nsecsElapsed()) / 1e6 / Repeats;

    timer.restart();
    for (int i = 0; i < Repeats; ++i) {
        // With 4,096 rows and 5 repeats, the grabs start at rows 0, 819, 1638, 2457 and 3276, so
        // each one paints a different viewport.
        grid.scrollTo(grid.Model()->index(Rows * i / Repeats, 0));
        QPixmap shot = grid.grab();
        Q_UNUSED(shot);
    }
    const double paintMs = double(timer.nsecsElapsed()) / 1e6 / Repeats;

    std::printf("fill %d x %d cells: %.1f ms (%.0f cells/ms)\n", Cols, Rows, fillMs, Cols * Rows / fillMs);
    std::printf("paint one viewport: %.1f ms\n", paintMs);
    return 0;
}
