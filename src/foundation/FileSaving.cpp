#include "FileSaving.h"

#include <QSaveFile>

namespace FileSaving {

namespace {

bool Save(const QString &fileName, const QByteArray &content, QString *errorText, bool ownerOnly)
{
    // Unbuffered, so that a short write (full disk) shows in the count:
    // a buffered save file can report success for a cut-off file.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && (!ownerOnly || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        && file.write(content) == content.size() && file.commit())
        return true;
    if (errorText)
        *errorText = file.errorString();
    return false;
}

} // namespace

bool SaveAtomically(const QString &fileName, const QByteArray &content, QString *errorText)
{
    return Save(fileName, content, errorText, false);
}

bool SaveAtomicallyPrivate(const QString &fileName, const QByteArray &content, QString *errorText)
{
    return Save(fileName, content, errorText, true);
}

} // namespace FileSaving
