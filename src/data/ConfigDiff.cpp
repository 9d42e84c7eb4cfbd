/*
 * Compares two configuration documents setting by setting and prints the result as aligned text or
 * as CSV. Compare runs CompareUnits once over the writable settings and once over the read-only
 * ones, so read-only rows always follow the writable rows. ValueText turns one side of a
 * difference into printable text with secrets masked, and both ToText and ToCsv build their cells
 * through it.
 */
#include "data/ConfigDiff.h"

#include "foundation/Translation.h"

#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace {

// Units are taken from both sides and sorted by name. For a unit the file holds, only the file's
// fields are compared; for a unit it lacks, the server's fields are compared against nothing.
// Example: a file unit {a:1} against server {a:2,b:3} yields only field a, with 1 and 2.
void CompareUnits(const QMap<QString, QJsonObject> &file, const QMap<QString, QJsonObject> &server,
                  bool readOnly, std::vector<TConfigDifference> *out)
{
    QStringList units = file.keys();
    for (const QString &unit : server.keys())
        if (!file.contains(unit))
            units << unit;
    std::sort(units.begin(), units.end());
    // An empty object stands in for the side that lacks the unit, so its values read as undefined.
    const QJsonObject none;
    for (const QString &unit : units) {
        const bool inFile = file.contains(unit);
        const QJsonObject &f = inFile ? *file.find(unit) : none;
        const QJsonObject &s = server.contains(unit) ? *server.find(unit) : none;
        // A unit the file lacks: every value the server holds differs. A
        // field the file lacks inside a unit it holds is not its to say.
        QStringList fields = inFile ? f.keys() : s.keys();
        std::sort(fields.begin(), fields.end());
        for (const QString &field : fields) {
            // A file exported without secrets says nothing about them.
            if (!inFile && TConfigDocument::IsSecret(unit, field))
                continue;
            const QJsonValue fileValue = f.value(field);
            const QJsonValue serverValue = s.value(field);
            // QJsonValue equality compares type as well as value, so a number and a string holding
            // the same digits differ.
            if (fileValue == serverValue)
                continue;
            out->push_back({unit, field, fileValue, serverValue, readOnly});
        }
    }
}

// Quotes a cell only when it holds a comma, quote or line break, doubling each inner quote; for
// example, a"b becomes "a""b".
QString CsvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString TConfigDifference::Setting() const
{
    return Unit + QLatin1Char('.') + Field;
}

std::vector<TConfigDifference> TConfigDiff::Compare(const TConfigDocument &file,
                                                    const TConfigDocument &server)
{
    std::vector<TConfigDifference> differences;
    CompareUnits(file.Settings, server.Settings, false, &differences);
    CompareUnits(file.ReadOnly, server.ReadOnly, true, &differences);
    return differences;
}

// The absent check comes before the secret mask, so a secret missing on one side still prints as
// absent. Arrays and objects print as compact JSON.
QString TConfigDiff::ValueText(const TConfigDifference &difference, bool fileSide, bool quoteTexts)
{
    const QJsonValue &value = fileSide ? difference.FileValue : difference.ServerValue;
    if (value.isUndefined())
        return Tr("(absent)");
    if (difference.IsSecret())
        return QString::fromLatin1(TConfigDocument::MaskedSecret);
    switch (value.type()) {
    case QJsonValue::String:
        return quoteTexts ? QLatin1Char('"') + value.toString() + QLatin1Char('"') : value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // With its default format, QString::number keeps six significant digits, so 1234567 prints
        // as 1.23457e+06.
        return QString::number(value.toDouble());
    case QJsonValue::Null:
        return QStringLiteral("null");
    default:
        return QString::fromUtf8(
            QJsonDocument::fromVariant(value.toVariant()).toJson(QJsonDocument::Compact));
    }
}

// Builds three columns, each headed by its title. The first two are padded to their widest cell
// and the last is left unpadded, with two spaces between columns. Example: if the widest setting
// is 'system/ntp.server', 17 characters, every setting cell is padded to 17.
QString TConfigDiff::ToText(const std::vector<TConfigDifference> &differences, const QString &serverHeader)
{
    if (differences.empty())
        return {};
    QStringList settings {Tr("Setting")};
    QStringList files {Tr("File")};
    QStringList servers {serverHeader};
    for (const auto &d : differences) {
        settings << d.Setting() + (d.ReadOnly ? Tr(" (read-only)") : QString());
        files << ValueText(d, true);
        servers << ValueText(d, false);
    }
    const auto width = [](const QStringList &column) {
        qsizetype widest = 0;
        for (const QString &cell : column)
            widest = std::max(widest, cell.size());
        return widest;
    };
    const qsizetype settingWidth = width(settings);
    const qsizetype fileWidth = width(files);
    QString text;
    for (qsizetype row = 0; row < settings.size(); ++row)
        text += settings[row].leftJustified(settingWidth) + QLatin1String("  ")
            + files[row].leftJustified(fileWidth) + QLatin1String("  ") + servers[row] + QLatin1Char('\n');
    return text;
}

// Unlike ToText, this writes a header line even with no differences. Texts are left unquoted by
// ValueText so that CsvField alone adds CSV quoting.
QByteArray TConfigDiff::ToCsv(const std::vector<TConfigDifference> &differences, const QString &serverHeader)
{
    QString csv = QStringList {Tr("Setting"), Tr("File"), CsvField(serverHeader), Tr("Read-only")}.join(
                      QLatin1Char(','))
        + QLatin1String("\r\n");
    for (const auto &d : differences)
        csv += QStringList {CsvField(d.Setting()), CsvField(ValueText(d, true, false)),
                            CsvField(ValueText(d, false, false)),
                            d.ReadOnly ? QStringLiteral("yes") : QStringLiteral("no")}
                   .join(QLatin1Char(','))
            + QLatin1String("\r\n");
    return csv.toUtf8();
}
