#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemModel;

// A grid written as comma-separated values: the texts it shows, one line per
// row, lines ending in CR LF. A field holding a comma, a quote or a line end
// is quoted, its quotes doubled.
namespace GridCsv {

QString Field(const QString &text);
QString Line(const QStringList &fields);
// The model's rows; with headers, a line of the horizontal headers first,
// each under a group header written "Group: Header".
QString FromModel(const QAbstractItemModel &model, bool withHeaders, QString (*groupOf)(int) = nullptr);

} // namespace GridCsv
