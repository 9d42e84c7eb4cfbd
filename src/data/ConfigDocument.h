#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A server's whole configuration as one file. Settings are grouped in
// units, each what one write request carries ("system/prefix", "rfp/14",
// "user/12"); a unit is an object of field names and JSON values. Read-only
// values (versions, serial numbers, temperatures) sit in units of their own
// and are compared but never written.
class TConfigDocument
{
public:
    static constexpr const char *FormatName = "halvo-configuration";
    // Raised whenever a field changes meaning; older files stay readable.
    static constexpr int SchemaVersion = 1;
    // Written into any placeholder a secret would take in a printed value.
    static constexpr const char *MaskedSecret = "********";

    QMap<QString, QJsonObject> Settings;
    QMap<QString, QJsonObject> ReadOnly;
    // Parts that could not be read: "unit: reason".
    QStringList ReadErrors;
    QString ToolVersion;
    QDateTime Exported;
    QDateTime ServerTime;

    // The fields holding passwords: never shown, exported only when asked.
    static bool IsSecret(const QString &unit, const QString &field);
    // The kind of a unit: its name up to the first '/'.
    static QString KindOf(const QString &unit);

    bool HasSecrets() const;
    // A copy without any secret field.
    TConfigDocument WithoutSecrets() const;

    QByteArray ToJson() const;
    // Refuses other formats and newer schema versions with a reason.
    static std::optional<TConfigDocument> FromJson(const QByteArray &json, QString *error);

    // Through a temporary file renamed into place; a document with secrets
    // is readable by its owner alone.
    bool Save(const QString &fileName, QString *error) const;
    static std::optional<TConfigDocument> Load(const QString &fileName, QString *error);

    bool operator==(const TConfigDocument &) const = default;
};
