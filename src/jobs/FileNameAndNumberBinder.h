#pragma once

#include "foundation/HalvoException.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// A log part that does not continue its file where the collected bytes end.
class EFileNameAndNumberBinderError : public EHalvoException
{
public:
    using EHalvoException::EHalvoException;
};

// One log file the server announced: its number, the name it is saved
// under and the bytes collected so far.
struct TLogFile
{
    static constexpr int MaxNameLength = 200;

    std::int32_t FileNumber = 0;
    QString FileName;
    QByteArray Data;
};

// Collects the system log files the server sends, by their numbers, and
// writes them into one folder. The names come from the server: only their
// last component is kept, and a file never replaces one already there. Used
// on one thread only.
class TFileNameAndNumberBinder
{
public:
    enum AppendResult : int { UnknownFile = 2, Appended = 3 };

    // What SaveAll did with one file.
    struct TSaved
    {
        std::int32_t FileNumber = 0;
        // The path written, or that could not be written.
        QString Path;
        qint64 Bytes = 0;
        bool Ok = false;
        // Saved under another name than announced (one of that name exists).
        bool Renamed = false;
        QString Error;
    };

    explicit TFileNameAndNumberBinder(const QString &folder);

    QString folder() const { return m_folder; }
    const QList<TLogFile> &files() const { return m_files; }

    // True when the file is rejected: its number is already taken, or its
    // name leaves nothing to save under. False when it was added.
    bool AddFile(std::int32_t fileNumber, const QString &fileName);
    // UnknownFile when no file has the number; Appended otherwise. Throws
    // EFileNameAndNumberBinderError, appending nothing, when offset is not
    // the count of bytes collected.
    AppendResult AppendData(std::int32_t fileNumber, const std::uint8_t *data, std::uint32_t offset,
                            std::uint32_t count);
    // Writes every file in the order announced, each through a temporary
    // file, and tells what became of each; one failure stops nothing.
    QList<TSaved> SaveAll() const;

    // The last component of a name the server gave, with control characters
    // replaced; empty when nothing usable remains ("", ".", "..", "a/").
    static QString SafeFileName(const QString &announced);

private:
    // Throws EFileNameAndNumberBinderError when the number is unknown.
    qsizetype indexOf(std::int32_t fileNumber) const;
    QString freePath(const QString &name, QStringList &taken) const;

    QString m_folder;
    QList<TLogFile> m_files;
};
