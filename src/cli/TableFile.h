#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// A table as halvo-cli printed it, read back for a write: the JSON array of
// objects (raw values, keyed by the column keys), the CSV or the aligned
// text table (the cell texts under the column headers). Cells come out by
// column: a number or null from JSON, a text from CSV and text.
class TTableFile
{
public:
    using Row = std::vector<QVariant>;

    // The headers as the table prints them (CSV, text) and the JSON keys,
    // column by column.
    TTableFile(QStringList headers, QStringList jsonKeys);

    // False with Error() set when the file cannot be read or is none of the
    // three forms of this table.
    bool Read(const QString &fileName);
    bool Parse(const QByteArray &content);
    const std::vector<Row> &Rows() const { return m_rows; }
    QString Error() const { return m_error; }

private:
    bool parseJson(const QByteArray &content);
    bool parseCsv(const QString &content);
    bool parseText(const QString &content);
    bool fail(const QString &error);

    const QStringList m_headers;
    const QStringList m_keys;
    std::vector<Row> m_rows;
    QString m_error;
};
