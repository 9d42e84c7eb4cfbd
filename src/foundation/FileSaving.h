#pragma once

#include <QByteArray>
#include <QString>

namespace FileSaving {

// Writes the content to a temporary file beside fileName and renames it into
// place, so a crash or a full disk leaves the previous file intact. False,
// with the reason in errorText, when anything fails.
bool SaveAtomically(const QString &fileName, const QByteArray &content, QString *errorText = nullptr);
// The same for a file holding secrets: readable and writable by its owner
// alone from before the first byte is written.
bool SaveAtomicallyPrivate(const QString &fileName, const QByteArray &content, QString *errorText = nullptr);

} // namespace FileSaving
