#pragma once

#include <QJsonArray>
#include <QString>

class QAbstractItemModel;

// The users grid written out for halvo-cli, row by row in the model's order:
// an aligned text table, CSV with the grid's texts, or a JSON array of
// objects with the raw values (numbers as numbers, null where the line type
// has no such field).
class TUserListing
{
public:
    static QString Text(const QAbstractItemModel &model);
    static QString Csv(const QAbstractItemModel &model);
    static QJsonArray Json(const QAbstractItemModel &model);
    // One CSV field: quoted when it holds a separator, a quote or a line end.
    static QString CsvField(const QString &text);
};
