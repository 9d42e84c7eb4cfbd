#include "MonitorView.h"

#include <QHeaderView>
#include <QTableView>

namespace MonitorView {

namespace {
constexpr int WiderSharePercent = 70;
constexpr int ShareMargin = 2;
} // namespace

QTableView *Create(QAbstractItemModel *model, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->setShowGrid(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

void SetColumnWidths(QTableView *view, std::initializer_list<int> widths)
{
    int column = 0;
    for (const int width : widths)
        view->setColumnWidth(column++, width);
}

void ShareLastTwoColumns(QTableView *view)
{
    const int columns = view->model()->columnCount();
    if (columns < 2)
        return;
    int free = view->viewport()->width();
    for (int column = 0; column < columns - 2; ++column)
        free -= view->columnWidth(column);
    view->setColumnWidth(columns - 2, std::max(0, free * WiderSharePercent / 100 - ShareMargin));
    view->setColumnWidth(columns - 1, std::max(0, free * (100 - WiderSharePercent) / 100 - ShareMargin));
}

} // namespace MonitorView
