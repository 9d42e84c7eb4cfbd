#pragma once

#include <QString>

class TSettingsFile;

// The USER section of the settings file: which connection file and which
// connection the program uses.
namespace UserSettings {

inline constexpr const char *Section = "USER";
inline constexpr const char *ConnectionFileNameKey = "Connection File Name";
inline constexpr const char *ConnectionNameKey = "Connection Name";
inline constexpr const char *DefaultConnectionName = "- Default Connection -";

// The stored path, or the data folder + "Communications Configuration.cc".
QString ConnectionFileName(const TSettingsFile &settings, const QString &dataFolder);
// The connection used last, or "- Default Connection -".
QString ConnectionName(const TSettingsFile &settings);
// Writes the connection name into the file, keeping everything else in it.
bool SaveConnectionName(const QString &settingsFileName, const QString &connectionName);

} // namespace UserSettings
