#include "FileSaving.h"

#include <QSaveFile>

namespace FileSaving {

bool SaveAtomically(const QString &fileName, const QByteArray &content, QString *errorText)
{
    // Unbuffered, so that a short write (full disk) shows in the count:
    // a buffered save file can report success for a cut-off file.
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(content) == content.size()
        && file.commit())
        return true;
    if (errorText)
        *errorText = file.errorString();
    return false;
}

} // namespace FileSaving
