#pragma once

#include <QString>

// The per-user folder that holds the settings file, the connection file and
// saved traces: "Halvo" in the user's data folder (~/.local/share/Halvo/,
// or $XDG_DATA_HOME/Halvo/). Paths end with a "/" so file names can be
// appended directly.
namespace DataFolder {

inline constexpr const char *FolderName = "Halvo";

QString Path();
// Creates the folder with its parents; true when it exists afterwards.
bool Create(const QString &path);
// The message shown when Create fails.
QString CreationErrorText(const QString &path);

// The data folder + the program's file name with its extension replaced by
// ".ini".
QString SettingsFileName(const QString &dataFolder, const QString &programFilePath);
// The same for the running program.
QString SettingsFileName(const QString &dataFolder);

} // namespace DataFolder
