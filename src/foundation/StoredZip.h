#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

// A ZIP archive of stored (uncompressed) entries, built in memory: what a
// support bundle needs, readable by every unzip tool, with no library
// beyond Qt. Names are UTF-8; an entry holds at most 4 GiB - 1 bytes, and an
// archive at most 65,535 entries.
class TStoredZip
{
public:
    // False for a name that is empty, absolute or climbs out ("..").
    bool AddFile(const QString &name, const QByteArray &content,
                 const QDateTime &modified = QDateTime::currentDateTime());
    QByteArray ToBytes() const;

    static std::uint32_t Crc32(const QByteArray &bytes);

private:
    struct Entry
    {
        QByteArray Name;
        QByteArray Content;
        std::uint32_t Crc = 0;
        std::uint16_t DosTime = 0;
        std::uint16_t DosDate = 0;
    };
    std::vector<Entry> m_entries;
};
