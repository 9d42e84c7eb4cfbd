/*
 * Reads a table back in one of three forms and fills m_rows with one Row per data line, setting
 * m_error on failure. Parse clears both first and then picks the form from the content. A leading
 * '[' after trimming means JSON. A first line whose CSV fields equal the headers exactly means
 * CSV. Anything else is tried as the aligned text table. Because fail clears the rows already
 * collected, a failed parse never leaves a partial table.
 */
#include "TableFile.h"

#include "foundation/Translation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The fields of one CSV line; quoted fields may hold separators and doubled
// quotes. False for a quote left open.
bool CsvFields(const QString &line, QStringList *fields)
{
    fields->clear();
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // A doubled quote inside a quoted field adds one quote and skips the second, so "a""b"
            // reads as a"b. It is checked before the closing-quote case, so that "" does not end
            // the field.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote opens quoting even in the middle of a field, so a"b"c reads as abc.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            *fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    *fields << field;
    // The last field is pushed even when it is empty, so an empty line gives one empty field and
    // "a," gives two. A quote left open leaves quoted set, and the line fails.
    return !quoted;
}

QStringList Lines(const QString &content)
{
    // Splitting on \n and then chopping trailing \r reads both LF and CRLF files. Blank lines at
    // the end are dropped, so a final newline adds no row. Blank lines in the middle stay.
    QStringList lines = content.split(QLatin1Char('\n'));
    for (QString &line : lines)
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TTableFile::TTableFile(QStringList headers, QStringList jsonKeys)
    : m_headers(std::move(headers)), m_keys(std::move(jsonKeys))
{
}

// Always returns false, so callers can write return fail(...).
bool TTableFile::fail(const QString &error)
{
    m_rows.clear();
    m_error = error;
    return false;
}

bool TTableFile::Read(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Tr("Cannot read %1: %2").arg(fileName, file.errorString()));
    return Parse(file.readAll());
}

bool TTableFile::Parse(const QByteArray &content)
{
    m_rows.clear();
    m_error.clear();
    // Only the trimmed bytes decide JSON and get parsed as JSON. CSV and text detection use the
    // whole content decoded as UTF-8.
    const QByteArray trimmed = content.trimmed();
    if (trimmed.startsWith('['))
        return parseJson(trimmed);
    const QString text = QString::fromUtf8(content);
    const QStringList lines = Lines(text);
    // Past this check there is at least one line, which both the CSV test and parseText rely on.
    if (lines.isEmpty())
        return fail(Tr("The file holds no table."));
    QStringList fields;
    // The fields must match in count and order. For example, headers Name and Number match only
    // the line Name,Number. The line "Name, Number" falls through to the text parser.
    if (CsvFields(lines.first(), &fields) && fields == m_headers)
        return parseCsv(text);
    return parseText(text);
}

bool TTableFile::parseJson(const QByteArray &content)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return fail(Tr("Not a JSON array of rows: %1").arg(error.errorString()));
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            return fail(Tr("Not a JSON array of rows: an element is no object."));
        const QJsonObject object = value.toObject();
        Row row;
        // A key the object lacks gives a null QVariant, and keys outside m_keys are ignored, so
        // every row has exactly m_keys.size() cells. An empty array succeeds with no rows.
        for (const QString &key : m_keys)
            row.push_back(object.value(key).toVariant());
        m_rows.push_back(std::move(row));
    }
    return true;
}

bool TTableFile::parseCsv(const QString &content)
{
    const QStringList lines = Lines(content);
    QStringList fields;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        if (!CsvFields(lines[index], &fields) || fields.size() != m_headers.size())
            return fail(
                Tr("Line %1 does not have the table's %2 columns.").arg(index + 1).arg(m_headers.size()));
        Row row;
        for (const QString &field : std::as_const(fields))
            row.push_back(field);
        m_rows.push_back(std::move(row));
    }
    return true;
}

// Every column starts where its header starts; the header line names them
// in order, two blanks or more apart.
bool TTableFile::parseText(const QString &content)
{
    const QStringList lines = Lines(content);
    const QString &header = lines.first();
    std::vector<qsizetype> starts;
    qsizetype from = 0;
    for (const QString &name : m_headers) {
        // Each header is searched after the previous one, and only blanks may come before it. For
        // example, "Name   Number" gives starts 0 and 7.
        const qsizetype at = header.indexOf(name, from);
        if (at < 0 || (at > 0 && !header.mid(from, at - from).trimmed().isEmpty()))
            return fail(Tr("The first line is not the table's header line."));
        starts.push_back(at);
        from = at + name.size();
    }
    // Anything but blanks after the last header means this is a different table.
    if (!header.mid(from).trimmed().isEmpty())
        return fail(Tr("The first line is not the table's header line."));
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QString &line = lines[index];
        Row row;
        for (std::size_t column = 0; column < starts.size(); ++column) {
            const qsizetype start = starts[column];
            // Each cell runs to the next column's start, and the last cell runs to the line end.
            // With starts 0 and 7, "Ann    123" gives Ann and 123. A line shorter than a start
            // gives an empty cell, and the max keeps the length from going negative.
            const qsizetype end = column + 1 < starts.size() ? starts[column + 1] : line.size();
            row.push_back(line.mid(start, std::max<qsizetype>(0, end - start)).trimmed());
        }
        m_rows.push_back(std::move(row));
    }
    return true;
}
