#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// A folder that holds one file and cannot be written while this lives. Root
// writes into read-only folders anyway, so the capabilities that let it are
// taken from the effective set of the calling thread (threads it starts
// later inherit that) and given back at the end.
class ReadOnlyFolder
{
public:
    static constexpr const char *KeptContent = "kept\n";

    explicit ReadOnlyFolder(const QString &existingFile = QStringLiteral("existing"))
    {
        m_path = m_dir.filePath(QStringLiteral("locked"));
        QDir().mkpath(m_path);
        QFile file(filePath(existingFile));
        m_valid = file.open(QIODevice::WriteOnly) && file.write(KeptContent) == qint64(qstrlen(KeptContent));
        file.close();
        m_valid = m_valid && QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        m_valid = m_valid && syscall(SYS_capget, &m_header, m_saved) == 0;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_FOWNER));
        m_dropped = m_valid && syscall(SYS_capset, &m_header, reduced) == 0;
        m_valid = m_dropped;
    }
    ~ReadOnlyFolder()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False when the folder could not be made read-only for this process.
    bool isValid() const { return m_valid; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }
    // What a file in the folder holds ("(missing)" when there is none).
    QByteArray content(const QString &name) const
    {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Everything in the folder: a failed write leaves no temporary file.
    QStringList entries() const { return QDir(m_path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries); }

private:
    QTemporaryDir m_dir;
    QString m_path;
    __user_cap_header_struct m_header {};
    __user_cap_data_struct m_saved[2] {};
    bool m_valid = false;
    bool m_dropped = false;
};
