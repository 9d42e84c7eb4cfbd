/*
 * Writes any item model row by row as text, CSV or JSON. Text and Csv use the header data and the
 * display texts, so they match what the grid shows. Json uses the UserRole values and names each
 * column after TRegistrationModel::FieldNames, by position.
 */
#include "UserListing.h"

#include "data/RegistrationModel.h"

#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

constexpr int ColumnGap = 2;

QStringList RowTexts(const QAbstractItemModel &model, int row)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.index(row, column).data(Qt::DisplayRole).toString();
    return texts;
}

QStringList HeaderTexts(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.headerData(column, Qt::Horizontal).toString();
    return texts;
}

} // namespace

QString TUserListing::Text(const QAbstractItemModel &model)
{
    // The header is one of the lines for the width pass, so each column is as wide as its longest
    // cell or its header.
    std::vector<QStringList> lines {HeaderTexts(model)};
    for (int row = 0; row < model.rowCount(); ++row)
        lines.push_back(RowTexts(model, row));
    std::vector<qsizetype> widths(std::size_t(model.columnCount()), 0);
    for (const QStringList &line : lines)
        for (qsizetype column = 0; column < line.size(); ++column)
            widths[std::size_t(column)] = std::max(widths[std::size_t(column)], line[column].size());
    QString text;
    for (const QStringList &line : lines) {
        QString out;
        for (qsizetype column = 0; column < line.size(); ++column) {
            // Every column except the last is padded to its width plus ColumnGap. With widths 4
            // and 5, Ann and 12 give "Ann   12".
            if (column + 1 < line.size())
                out += line[column].leftJustified(widths[std::size_t(column)] + ColumnGap);
            else
                out += line[column];
        }
        // Empty trailing cells leave no trailing blanks.
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        text += out + QLatin1Char('\n');
    }
    return text;
}

QString TUserListing::CsvField(const QString &text)
{
    // A field without a comma, quote or line end is written unchanged. Any other field is quoted
    // with its inner quotes doubled, so say "hi" becomes "say ""hi""".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

QString TUserListing::Csv(const QAbstractItemModel &model)
{
    const auto line = [](const QStringList &texts) {
        QStringList fields;
        for (const QString &text : texts)
            fields << CsvField(text);
        // Every line, the header included, ends in \r\n. TTableFile strips the \r again when
        // reading.
        return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    QString csv = line(HeaderTexts(model));
    for (int row = 0; row < model.rowCount(); ++row)
        csv += line(RowTexts(model, row));
    return csv;
}

QJsonArray TUserListing::Json(const QAbstractItemModel &model)
{
    const QStringList names = TRegistrationModel::FieldNames();
    QJsonArray users;
    for (int row = 0; row < model.rowCount(); ++row) {
        QJsonObject user;
        // Columns beyond the field names are left out. fromVariant turns the null UserRole of a
        // position without data into JSON null.
        for (int column = 0; column < model.columnCount() && column < names.size(); ++column)
            user.insert(names[column], QJsonValue::fromVariant(model.index(row, column).data(Qt::UserRole)));
        users.append(user);
    }
    return users;
}
