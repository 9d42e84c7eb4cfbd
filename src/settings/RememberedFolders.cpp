/*
 * Stores one folder per kind key in the Folders section, and reads it back only while the folder
 * still exists.
 */
#include "settings/RememberedFolders.h"

#include "settings/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

namespace RememberedFolders {

QString Folder(const TSettingsFile &settings, const QString &kind)
{
    const QString folder = settings.ReadString(QString::fromLatin1(Section), kind, QString());
    // A stored folder that has since been removed returns empty, the same as one never stored.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void Remember(TSettingsFile &settings, const QString &kind, const QString &chosenPath)
{
    // With an empty kind or an empty path, nothing is written.
    if (kind.isEmpty() || chosenPath.isEmpty())
        return;
    const QFileInfo chosen(chosenPath);
    // A chosen file gives its folder, and a chosen folder gives itself. cleanPath removes "." and
    // ".." parts before the folder is stored.
    const QString folder = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
    settings.WriteString(QString::fromLatin1(Section), kind, QDir::cleanPath(folder));
}

} // namespace RememberedFolders
