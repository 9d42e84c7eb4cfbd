/*
 * Reads the connection file path and the connection name from the USER section, falling back to
 * defaults, and writes the name back.
 */
#include "UserSettings.h"

#include "ConnectionConfig.h"
#include "SettingsFile.h"

namespace UserSettings {

QString ConnectionFileName(const TSettingsFile &settings, const QString &dataFolder)
{
    // The folder and the file name are joined without a separator, so dataFolder must end with
    // '/', as DataFolder::Path's does.
    return settings.ReadString(Section, ConnectionFileNameKey,
                               dataFolder + QLatin1String(TConnectionConfig::DefaultFileName));
}

QString ConnectionName(const TSettingsFile &settings)
{
    return settings.ReadString(Section, ConnectionNameKey, DefaultConnectionName);
}

bool SaveConnectionName(const QString &settingsFileName, const QString &connectionName)
{
    // The file is read again here, so other lines already saved are kept. Changes held unsaved in
    // another TSettingsFile object are not included.
    TSettingsFile settings(settingsFileName);
    settings.WriteString(Section, ConnectionNameKey, connectionName);
    return settings.Save();
}

} // namespace UserSettings
