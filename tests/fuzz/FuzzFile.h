#pragma once

#include "FuzzCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>

// A folder of the run's own, removed at exit, and files in it written from
// the fuzz input.
class FuzzFolder
{
public:
    FuzzFolder() : m_dir(Template()) { FUZZ_CHECK(m_dir.isValid()); }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Writes the bytes as the named file and returns its path.
    QString write(const QString &name, const std::uint8_t *data, std::size_t size) const
    {
        const QString file = filePath(name);
        QFile out(file);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(out.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
        return file;
    }

    static QByteArray read(const QString &file)
    {
        QFile in(file);
        FUZZ_CHECK(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }

private:
    // In memory where there is such a file system: files are saved with
    // fsync, which on a disk would set the pace.
    static QString Template()
    {
        const QString memory = QStringLiteral("/dev/shm");
        const QString base = QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
        return QDir(base).filePath(QStringLiteral("halvo-fuzz-XXXXXX"));
    }

    QTemporaryDir m_dir;
};
