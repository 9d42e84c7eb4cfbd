/*
 * Serializes a configuration document to and from a JSON file whose header names the format and
 * schema version, and decides which fields are secrets. ToJson writes the header, a secrets flag
 * derived from the settings, both unit maps and the read errors. FromJson checks the format, then
 * the schema, before reading any units, and returns nothing with a reason at the first failure.
 * Load and Save wrap these with file access, and Save picks the private saver whenever HasSecrets
 * is true. HasSecrets and WithoutSecrets both rely on IsSecret, which takes a unit's kind from
 * KindOf.
 */
#include "data/ConfigDocument.h"

#include "foundation/FileSaving.h"
#include "foundation/Translation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString FormatKey = QStringLiteral("format");
const QString SchemaKey = QStringLiteral("schemaVersion");
const QString ToolKey = QStringLiteral("toolVersion");
const QString ExportedKey = QStringLiteral("exported");
const QString ServerTimeKey = QStringLiteral("serverTime");
const QString SecretsKey = QStringLiteral("secretsIncluded");
const QString SettingsKey = QStringLiteral("settings");
const QString ReadOnlyKey = QStringLiteral("readOnly");
const QString ErrorsKey = QStringLiteral("readErrors");

// QMap iterates in key order and QJsonObject keeps its keys sorted, so units are written in name
// order.
QJsonObject ToObject(const QMap<QString, QJsonObject> &units)
{
    QJsonObject object;
    for (auto it = units.begin(); it != units.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// A missing key counts as an empty map and succeeds. A value that is not an object, or any unit
// that is not an object, fails. Units read before a failure stay in the map, but FromJson then
// discards the document.
bool FromObject(const QJsonValue &value, QMap<QString, QJsonObject> *units)
{
    if (value.isUndefined())
        return true;
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject())
            return false;
        units->insert(it.key(), it.value().toObject());
    }
    return true;
}

} // namespace

// Users match by kind, so every 'user/...' unit does; the phone book and SIP passwords each match
// one exact unit name.
bool TConfigDocument::IsSecret(const QString &unit, const QString &field)
{
    const QString kind = KindOf(unit);
    return (kind == QLatin1String("user") && field == QLatin1String("authenticationPassword"))
        || (unit == QLatin1String("phonebook") && field == QLatin1String("ldapBindPassword"))
        || (unit == QLatin1String("sip/sip.auth.password") && field == QLatin1String("value"));
}

QString TConfigDocument::KindOf(const QString &unit)
{
    // Example: 'rfp/14' gives 'rfp', and a name without '/' is its own kind.
    return unit.section(QLatin1Char('/'), 0, 0);
}

bool TConfigDocument::HasSecrets() const
{
    for (auto it = Settings.begin(); it != Settings.end(); ++it)
        for (const QString &field : it.value().keys())
            if (IsSecret(it.key(), field))
                return true;
    return false;
}

TConfigDocument TConfigDocument::WithoutSecrets() const
{
    TConfigDocument copy = *this;
    // keys() is copied before the inner loop, so removing fields does not disturb it. erase
    // returns the next unit, so the loop advances on both paths.
    for (auto it = copy.Settings.begin(); it != copy.Settings.end();) {
        for (const QString &field : it.value().keys())
            if (IsSecret(it.key(), field))
                it.value().remove(field);
        // A unit of nothing but a secret says nothing without it.
        it = it.value().isEmpty() ? copy.Settings.erase(it) : std::next(it);
    }
    return copy;
}

QByteArray TConfigDocument::ToJson() const
{
    QJsonObject root;
    root.insert(FormatKey, QString::fromLatin1(FormatName));
    root.insert(SchemaKey, SchemaVersion);
    root.insert(ToolKey, ToolVersion);
    root.insert(ExportedKey, Exported.toString(Qt::ISODate));
    if (ServerTime.isValid())
        root.insert(ServerTimeKey, ServerTime.toString(Qt::ISODate));
    // The flag is derived when writing, and FromJson does not read it back.
    root.insert(SecretsKey, HasSecrets());
    root.insert(SettingsKey, ToObject(Settings));
    root.insert(ReadOnlyKey, ToObject(ReadOnly));
    root.insert(ErrorsKey, QJsonArray::fromStringList(ReadErrors));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<TConfigDocument> TConfigDocument::FromJson(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(json, &parseError);
    // An array at the root is refused just like unparsable text.
    if (parsed.isNull() || !parsed.isObject()) {
        *error = Tr("Not a configuration file: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    const QJsonObject root = parsed.object();
    if (root.value(FormatKey).toString() != QLatin1String(FormatName)) {
        *error = Tr("Not a configuration file of this tool.");
        return std::nullopt;
    }
    // A missing or non-numeric version reads as 0 and is refused.
    const int version = root.value(SchemaKey).toInt(0);
    if (version < 1) {
        *error = Tr("The configuration file has no valid schema version.");
        return std::nullopt;
    }
    // A newer file may hold settings this tool would silently drop.
    if (version > SchemaVersion) {
        *error = Tr("The configuration file has schema version %1; this tool reads up to version %2. "
                    "Use a newer version of the tool.")
                     .arg(version)
                     .arg(SchemaVersion);
        return std::nullopt;
    }
    TConfigDocument document;
    document.ToolVersion = root.value(ToolKey).toString();
    // A missing or malformed timestamp gives an invalid date rather than failing the load.
    document.Exported = QDateTime::fromString(root.value(ExportedKey).toString(), Qt::ISODate);
    document.ServerTime = QDateTime::fromString(root.value(ServerTimeKey).toString(), Qt::ISODate);
    if (!FromObject(root.value(SettingsKey), &document.Settings)
        || !FromObject(root.value(ReadOnlyKey), &document.ReadOnly)) {
        *error = Tr("The configuration file is damaged: every setting must be an object of values.");
        return std::nullopt;
    }
    // Entries that are not text read as empty strings.
    for (const QJsonValue &line : root.value(ErrorsKey).toArray())
        document.ReadErrors << line.toString();
    return document;
}

bool TConfigDocument::Save(const QString &fileName, QString *error) const
{
    return HasSecrets() ? FileSaving::SaveAtomicallyPrivate(fileName, ToJson(), error)
                        : FileSaving::SaveAtomically(fileName, ToJson(), error);
}

std::optional<TConfigDocument> TConfigDocument::Load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = Tr("Cannot read %1: %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    return FromJson(file.readAll(), error);
}
