#pragma once

#include <QString>

#include <initializer_list>

class QAbstractItemModel;
class QFontMetrics;
class QTableView;
class QWidget;

// The list both traffic monitors show their rows in.
namespace MonitorView {

// No cell shows more characters than this: wider than any column, and a
// whole NDU's hex (thousands of characters) laid out on every paint stalled
// the window while a firmware load ran.
constexpr int MaxShownCharacters = 1024;

// The text a cell shows: the row's text, cut to MaxShownCharacters.
QString Shown(const QString &text);
// A read-only list of whole rows with fixed row heights, so that long
// monitors scroll and insert quickly.
QTableView *Create(QAbstractItemModel *model, QWidget *parent);
// Widens the column to its caption and the widest of the sample texts (the
// widest text such a column shows), so that nothing in it is cut.
void FitColumn(QTableView *view, int column, std::initializer_list<QString> samples);
// A time stamp as the monitors show it, with its widest digits.
QString WidestTimeStamp(const QFontMetrics &metrics);
// The last two columns share the width the columns before them leave,
// 70 % and 30 %, each less 2 pixels.
void ShareLastTwoColumns(QTableView *view);

} // namespace MonitorView
