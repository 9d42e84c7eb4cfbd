/*
 * Gathers log files sent in numbered pieces and writes them into one folder. AddFile registers a
 * file number with a cleaned name, and AppendData accepts bytes for that number only in order.
 * SaveAll then picks a path for each file that collides neither with disk nor with the other files
 * of the same run. Each file is then written atomically.
 */
#include "jobs/FileNameAndNumberBinder.h"

#include "foundation/FileSaving.h"
#include "foundation/Translation.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Beyond this many files of one name something else is wrong.
constexpr int MaxNameVariants = 1000;

} // namespace

TFileNameAndNumberBinder::TFileNameAndNumberBinder(const QString &folder) : m_folder(folder) { }

// Only the text after the last '/' and then after the last '\\' is kept, so "a/b\\c.log" becomes
// "c.log".
QString TFileNameAndNumberBinder::SafeFileName(const QString &announced)
{
    // Either separator: the server's names may come from any system.
    QString name = announced.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    for (QChar &c : name) {
        // C0 controls, DEL, C1 controls and ':' become '_'.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F) || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    }
    // The name is cut to 200 characters before the emptiness check.
    name = name.left(TLogFile::MaxNameLength);
    // A name of spaces only is rejected, but a kept name is returned untrimmed.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

bool TFileNameAndNumberBinder::AddFile(std::int32_t fileNumber, const QString &fileName)
{
    // A repeated number is refused before its name is looked at, and the first entry keeps its
    // name and bytes.
    for (const TLogFile &file : m_files) {
        if (file.FileNumber == fileNumber)
            return true;
    }
    const QString name = SafeFileName(fileName);
    if (name.isEmpty())
        return true;
    m_files.append(TLogFile {fileNumber, name, {}});
    return false;
}

qsizetype TFileNameAndNumberBinder::indexOf(std::int32_t fileNumber) const
{
    // This is a linear search: the number of files is expected to stay small.
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        if (m_files[i].FileNumber == fileNumber)
            return i;
    }
    throw EFileNameAndNumberBinderError(
        QStringLiteral("Could not get and index of file number %1").arg(fileNumber).toStdString());
}

TFileNameAndNumberBinder::AppendResult TFileNameAndNumberBinder::AppendData(std::int32_t fileNumber,
                                                                            const std::uint8_t *data,
                                                                            std::uint32_t offset,
                                                                            std::uint32_t count)
{
    // An unknown number is reported as a result rather than thrown, so that stray parts for a
    // refused file can be ignored.
    qsizetype index = 0;
    try {
        index = indexOf(fileNumber);
    } catch (const EFileNameAndNumberBinderError &) {
        return UnknownFile;
    }
    TLogFile &file = m_files[index];
    // A part must start exactly where the collected bytes end. With 100 bytes held, offset 100 is
    // appended, while a repeated offset 0 throws and leaves the data unchanged.
    if (qint64(offset) != file.Data.size())
        throw EFileNameAndNumberBinderError(QStringLiteral("Log data of file %1 at offset %2, but %3 bytes "
                                                           "are collected")
                                                .arg(fileNumber)
                                                .arg(offset)
                                                .arg(file.Data.size())
                                                .toStdString());
    file.Data.append(reinterpret_cast<const char *>(data), qsizetype(count));
    return Appended;
}

QString TFileNameAndNumberBinder::freePath(const QString &name, QStringList &taken) const
{
    const QDir folder(m_folder);
    const QFileInfo info(name);
    // For "log.tar.gz" the stem is "log" and the suffix ".tar.gz", giving "log (2).tar.gz". A name
    // like ".profile" has an empty base name, so it is kept whole and numbered as ".profile (2)".
    const QString stem = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty()
        ? QString()
        : QLatin1Char('.') + info.completeSuffix();
    // The first try uses the name unchanged, and later tries are numbered from 2.
    for (int n = 1; n <= MaxNameVariants; ++n) {
        const QString candidate
            = folder.filePath(n == 1 ? name : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        // The taken list covers paths chosen earlier in this run but not yet written. Without it,
        // two files announcing the same name would get the same path.
        if (!taken.contains(candidate) && !QFileInfo::exists(candidate)) {
            taken.append(candidate);
            return candidate;
        }
    }
    return {};
}

QList<TFileNameAndNumberBinder::TSaved> TFileNameAndNumberBinder::SaveAll() const
{
    QList<TSaved> saved;
    QStringList taken;
    for (const TLogFile &file : m_files) {
        TSaved result;
        result.FileNumber = file.FileNumber;
        result.Bytes = file.Data.size();
        result.Path = freePath(file.FileName, taken);
        // Once all variants are exhausted, the plain path is reported with Ok left false and
        // nothing is written.
        if (result.Path.isEmpty()) {
            result.Path = QDir(m_folder).filePath(file.FileName);
            result.Error = Tr("Too many files named %1").arg(file.FileName);
        } else {
            // Renamed is true only when the chosen file name differs from the announced one.
            result.Renamed = QFileInfo(result.Path).fileName() != file.FileName;
            result.Ok = FileSaving::SaveAtomically(result.Path, file.Data, &result.Error);
        }
        saved.append(result);
    }
    return saved;
}
