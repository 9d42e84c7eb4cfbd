/*
 * Builds the per-user data folder's path from the generic data location, creates that folder,
 * builds the message shown when it cannot be created, and derives the settings file name from the
 * program's file name.
 */
#include "DataFolder.h"

#include "foundation/Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFolder {

QString Path()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The trailing '/' lets file names be joined by plain concatenation, as SettingsFileName and
    // the connection file default both do.
    return QDir(base).filePath(FolderName) + '/';
}

bool Create(const QString &path)
{
    // mkpath also succeeds when the folder already exists. The isDir check makes the result depend
    // on a directory actually being there.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

QString CreationErrorText(const QString &path)
{
    // The message keeps its CR LF as catalogue key; a Linux dialog breaks on LF.
    return Tr("Could not create folder \"%s\"!\r\nSettings cannot be saved!")
        .replace("\r\n", "\n")
        .replace("%s", path);
}

QString SettingsFileName(const QString &dataFolder, const QString &programFilePath)
{
    // completeBaseName drops only the last suffix, so "/opt/halvo/halvo" gives "halvo.ini".
    // dataFolder must already end with '/'.
    return dataFolder + QFileInfo(programFilePath).completeBaseName() + ".ini";
}

QString SettingsFileName(const QString &dataFolder)
{
    return SettingsFileName(dataFolder, QCoreApplication::applicationFilePath());
}

} // namespace DataFolder
