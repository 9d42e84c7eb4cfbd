/*
 * Builds a ZIP archive in memory from entries stored without compression. AddFile checks the name
 * and size, computes the checksum and packs the time into DOS fields. ToBytes then writes each
 * entry's local header and content, collects the matching central-directory records in a second
 * buffer, and appends that directory and an end record holding the directory's size and offset.
 * Every number is written little-endian.
 */
#include "foundation/StoredZip.h"

#include <array>
#include <limits>

namespace {

constexpr std::uint32_t LocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t CentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t EndSignature = 0x06054B50;
// 2.0: what any reader understands for stored entries.
constexpr std::uint16_t VersionNeeded = 20;
// Bit 11: the name is UTF-8.
constexpr std::uint16_t Utf8Flag = 0x0800;
constexpr std::uint16_t Stored = 0;

// Built at compile time: each table entry is its byte value after eight right-shift steps, so
// Crc32 can then handle a whole byte per lookup.
constexpr std::array<std::uint32_t, 256> CrcTable()
{
    std::array<std::uint32_t, 256> table {};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr auto Table = CrcTable();

// Low byte first, as the ZIP fields expect.
void Put16(QByteArray &out, std::uint16_t value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

void Put32(QByteArray &out, std::uint32_t value)
{
    Put16(out, std::uint16_t(value & 0xFFFF));
    Put16(out, std::uint16_t(value >> 16));
}

} // namespace

std::uint32_t TStoredZip::Crc32(const QByteArray &bytes)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = Table[(c ^ std::uint8_t(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool TStoredZip::AddFile(const QString &name, const QByteArray &content, const QDateTime &modified)
{
    // The 32-bit and 16-bit limits keep each size and the entry count within the fields that
    // ToBytes writes.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))
        || name.split(QLatin1Char('/')).contains(QStringLiteral(".."))
        || content.size() >= qsizetype(std::numeric_limits<std::uint32_t>::max())
        || m_entries.size() >= std::numeric_limits<std::uint16_t>::max())
        return false;
    Entry entry;
    entry.Name = name.toUtf8();
    entry.Content = content;
    entry.Crc = Crc32(content);
    // DOS time counts from 1980 in two-second steps.
    const QDate date = modified.date().year() < 1980 ? QDate(1980, 1, 1) : modified.date();
    const QTime time = modified.time();
    entry.DosDate = std::uint16_t(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
    // With two-second steps, 14:07:09 gives (14 << 11) | (7 << 5) | 4, the odd second rounded
    // down.
    entry.DosTime = std::uint16_t((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    m_entries.push_back(std::move(entry));
    return true;
}

QByteArray TStoredZip::ToBytes() const
{
    QByteArray archive;
    QByteArray central;
    for (const Entry &e : m_entries) {
        // This is where the entry's local header starts; the central record stores it so a reader
        // can find the entry.
        const auto offset = std::uint32_t(archive.size());
        const auto size = std::uint32_t(e.Content.size());
        // One lambda writes both headers so that their shared fields cannot differ. The central
        // record adds a version field in front, and comment, disk, attribute and offset fields
        // after the name.
        const auto header = [&](QByteArray &out, bool isCentral) {
            Put32(out, isCentral ? CentralHeaderSignature : LocalHeaderSignature);
            if (isCentral)
                Put16(out, VersionNeeded);
            Put16(out, VersionNeeded);
            Put16(out, Utf8Flag);
            Put16(out, Stored);
            Put16(out, e.DosTime);
            Put16(out, e.DosDate);
            Put32(out, e.Crc);
            // Compressed and uncompressed sizes are equal because nothing is compressed.
            Put32(out, size);
            Put32(out, size);
            Put16(out, std::uint16_t(e.Name.size()));
            Put16(out, 0); // extra field
            if (isCentral) {
                Put16(out, 0); // comment
                Put16(out, 0); // disk
                Put16(out, 0); // internal attributes
                Put32(out, 0); // external attributes
                Put32(out, offset);
            }
            out.append(e.Name);
        };
        header(archive, false);
        archive.append(e.Content);
        header(central, true);
    }
    // The central directory starts right after the last entry's content.
    const auto centralOffset = std::uint32_t(archive.size());
    archive.append(central);
    Put32(archive, EndSignature);
    // With a single disk, both disk numbers are 0 and the entry count appears twice; the final 0
    // is the comment length.
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, std::uint16_t(m_entries.size()));
    Put16(archive, std::uint16_t(m_entries.size()));
    Put32(archive, std::uint32_t(central.size()));
    Put32(archive, centralOffset);
    Put16(archive, 0);
    return archive;
}
