/*
 * Writes grid text as CSV. Field quotes one text when it must, and Line joins fields into one line
 * ending in CR LF. FromModel walks a Qt item model row by row through Line, optionally starting
 * with a header line.
 */
#include "data/GridCsv.h"

#include <QAbstractItemModel>

namespace GridCsv {

QString Field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Example: a"b,c becomes "a""b,c" once quoted. A text with none of the four characters is
    // returned untouched.
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Line(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted << Field(field);
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QString FromModel(const QAbstractItemModel &model, bool withHeaders, QString (*groupOf)(int))
{
    QString text;
    QStringList fields;
    if (withHeaders) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QString header = model.headerData(column, Qt::Horizontal).toString();
            // Without a groupOf function, or when it returns empty for a column, the plain header
            // text is used.
            const QString group = groupOf ? groupOf(column) : QString();
            fields << (group.isEmpty() ? header : group + QStringLiteral(": ") + header);
        }
        text += Line(fields);
    }
    for (int row = 0; row < model.rowCount(); ++row) {
        fields.clear();
        for (int column = 0; column < model.columnCount(); ++column)
            fields << model.index(row, column).data(Qt::DisplayRole).toString();
        text += Line(fields);
    }
    return text;
}

} // namespace GridCsv
