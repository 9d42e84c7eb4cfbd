#pragma once

class QTableView;

// Grids that fill row by row as a job reports.
namespace ColumnWidths {

// Widens every column of the view that is narrower than the text of that
// row's cell (plus padding, at least minimum); never narrows one.
void WidenToRow(QTableView &view, int row, int minimum, int padding);

} // namespace ColumnWidths
