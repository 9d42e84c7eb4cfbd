/*
 * Reads a script file into a list of NDUs. Every line that is neither blank nor a # comment has
 * its spaces removed and must hold an even number of hex digits. The first bad line stops loading
 * with the path and line number in the error. NDUs appended before that line stay in `ndus`.
 */
#include "Script.h"

#include <QFile>

#include <algorithm>
#include <cctype>

namespace Script {

bool load(const QString &path, QList<QByteArray> *ndus, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    // Skipped lines are counted too, so the reported number is the line's position in the file.
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QByteArray hex = line;
        // Only spaces are removed; a tab inside a line fails the hex check.
        hex.replace(' ', QByteArray());
        const bool valid = hex.size() % 2 == 0
            && std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(std::uint8_t(c)); });
        if (!valid) {
            *error = QStringLiteral("%1:%2: not an NDU in hex").arg(path).arg(lineNumber);
            return false;
        }
        ndus->append(QByteArray::fromHex(hex));
    }
    return true;
}

} // namespace Script
