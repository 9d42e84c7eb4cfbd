#pragma once

#include <QString>

class TSettingsFile;

// The folder the user last chose a file in, per kind of file (a kind is a
// short key such as the file dialog's filter), so the next dialog for that
// kind opens there.
namespace RememberedFolders {

inline constexpr const char *Section = "Folders";

// Empty when none was remembered or the folder no longer exists.
QString Folder(const TSettingsFile &settings, const QString &kind);
// The folder of the chosen path (a file, or a folder itself).
void Remember(TSettingsFile &settings, const QString &kind, const QString &chosenPath);

} // namespace RememberedFolders
