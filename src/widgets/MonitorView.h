#pragma once

#include <initializer_list>

class QAbstractItemModel;
class QTableView;
class QWidget;

// The list both traffic monitors show their rows in.
namespace MonitorView {

// A read-only list of whole rows with fixed row heights, so that long
// monitors scroll and insert quickly.
QTableView *Create(QAbstractItemModel *model, QWidget *parent);
void SetColumnWidths(QTableView *view, std::initializer_list<int> widths);
// The last two columns share the width the columns before them leave,
// 70 % and 30 %, each less 2 pixels.
void ShareLastTwoColumns(QTableView *view);

} // namespace MonitorView
