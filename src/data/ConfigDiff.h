#pragma once

#include "data/ConfigDocument.h"

#include <QJsonValue>

#include <vector>

// One setting that differs between a configuration file and a server (or a
// second file). An undefined value means the side does not hold it.
struct TConfigDifference
{
    QString Unit;
    QString Field;
    QJsonValue FileValue = QJsonValue(QJsonValue::Undefined);
    QJsonValue ServerValue = QJsonValue(QJsonValue::Undefined);
    // Shown, never written.
    bool ReadOnly = false;

    // "unit.field", what the user reads.
    QString Setting() const;
    bool IsSecret() const { return TConfigDocument::IsSecret(Unit, Field); }
    bool operator==(const TConfigDifference &) const = default;
};

// The per-setting difference of two documents: every setting the file holds
// that the server holds otherwise or not at all, and every unit the server
// holds that the file lacks. A field the file leaves out (a secret exported
// without secrets) is not compared. Units and fields in name order.
class TConfigDiff
{
public:
    static std::vector<TConfigDifference> Compare(const TConfigDocument &file, const TConfigDocument &server);

    // A value as printed: secrets masked, "(absent)" for a side without it,
    // texts in quotes unless asked otherwise (a CSV cell has its own).
    static QString ValueText(const TConfigDifference &difference, bool fileSide, bool quoteTexts = true);
    // Aligned columns Setting, File, Server ("(read-only)" marked), one line
    // each; empty without differences.
    static QString ToText(const std::vector<TConfigDifference> &differences, const QString &serverHeader);
    // Setting,File,Server,Read-only, CR LF lines, fields quoted as needed.
    static QByteArray ToCsv(const std::vector<TConfigDifference> &differences, const QString &serverHeader);
};
