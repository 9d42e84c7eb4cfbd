/*
 * Grows the columns of a table view to fit one row's texts, so a grid filled row by row keeps each
 * column as wide as the widest text seen so far.
 */
#include "pages/ColumnWidths.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QTableView>

#include <algorithm>

namespace ColumnWidths {

void WidenToRow(QTableView &view, int row, int minimum, int padding)
{
    const QAbstractItemModel *model = view.model();
    const QFontMetrics metrics = view.fontMetrics();
    for (int column = 0; column < model->columnCount(); ++column) {
        const int needed = std::max(
            minimum, metrics.horizontalAdvance(model->index(row, column).data().toString()) + padding);
        if (view.columnWidth(column) < needed)
            view.setColumnWidth(column, needed);
    }
}

} // namespace ColumnWidths
