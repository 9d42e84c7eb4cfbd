/*
 * These tests check that TStoredZip writes an uncompressed zip an unzip tool can read. They check
 * its CRC-32 against the standard check value and walk the written bytes through the end record
 * and the central directory. They also check that unsafe entry names are refused.
 */
#include "foundation/StoredZip.h"

#include <gtest/gtest.h>

namespace {

// Zip fields are little-endian. Each byte is cast to uint8_t first so a negative char does not
// sign-extend into the upper bits.
std::uint32_t Get32(const QByteArray &bytes, qsizetype at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8
        | std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}

std::uint16_t Get16(const QByteArray &bytes, qsizetype at)
{
    return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

TEST(StoredZipTest, Crc32OfTheStandardCheckString)
{
    // 0xCBF43926 is the standard CRC-32 check value for "123456789", and an empty input gives 0.
    EXPECT_EQ(TStoredZip::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(TStoredZip::Crc32(""), 0u);
}

// Read back the way an unzip tool does: from the end record to the central
// directory, then each local header to its data.
TEST(StoredZipTest, EntriesAreFoundFromTheCentralDirectory)
{
    TStoredZip zip;
    const QDateTime when(QDate(2026, 12, 13), QTime(14, 30, 10));
    ASSERT_TRUE(zip.AddFile("configuration.json", "{\"a\":1}", when));
    ASSERT_TRUE(zip.AddFile("monitors/ndu.txt", "", when));
    // 70000 bytes is more than 16 bits can count, so this entry checks that its size is stored in
    // 32 bits.
    ASSERT_TRUE(zip.AddFile("messages.txt", QByteArray(70000, 'x'), when));
    const QByteArray bytes = zip.ToBytes();

    // The end record is 22 bytes when it has no comment, so it starts 22 bytes before the end.
    const qsizetype end = bytes.size() - 22;
    ASSERT_EQ(Get32(bytes, end), 0x06054B50u);
    // At offset 10 the end record holds the total entry count, here 3.
    ASSERT_EQ(Get16(bytes, end + 10), 3);
    // At offset 16 the end record holds the directory's start, and at offset 12 its size; together
    // they must reach the end record.
    qsizetype central = Get32(bytes, end + 16);
    EXPECT_EQ(central + qsizetype(Get32(bytes, end + 12)), end);

    const std::pair<QByteArray, QByteArray> expected[] = {{"configuration.json", "{\"a\":1}"},
                                                          {"monitors/ndu.txt", ""},
                                                          {"messages.txt", QByteArray(70000, 'x')}};
    for (const auto &[name, content] : expected) {
        ASSERT_EQ(Get32(bytes, central), 0x02014B50u) << name.constData();
        // Compression method 0 means stored, so the data appears in the file as given.
        EXPECT_EQ(Get16(bytes, central + 10), 0) << "stored";
        EXPECT_EQ(Get32(bytes, central + 16), TStoredZip::Crc32(content));
        const auto nameLength = Get16(bytes, central + 28);
        EXPECT_EQ(bytes.mid(central + 46, nameLength), name);
        // At offset 42 a central header holds where that entry's local header begins.
        const qsizetype local = Get32(bytes, central + 42);
        ASSERT_EQ(Get32(bytes, local), 0x04034B50u);
        EXPECT_EQ(Get32(bytes, local + 18), std::uint32_t(content.size()));
        // The data follows the 30-byte local header, the name and the extra field, whose lengths
        // sit at offsets 26 and 28.
        const qsizetype data = local + 30 + Get16(bytes, local + 26) + Get16(bytes, local + 28);
        EXPECT_EQ(bytes.mid(data, content.size()), content) << name.constData();
        // 2026-12-13 14:30:10 in DOS form.
        EXPECT_EQ(Get16(bytes, local + 12), ((2026 - 1980) << 9) | (12 << 5) | 13);
        // DOS time keeps seconds halved: 10 seconds are stored as 5.
        EXPECT_EQ(Get16(bytes, local + 10), (14 << 11) | (30 << 5) | 5);
        // This step assumes no extra field or comment in central entries, so each entry is 46
        // bytes plus its name.
        central += 46 + nameLength;
    }
}

TEST(StoredZipTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    TStoredZip zip;
    // Empty, absolute and ".."-climbing names are refused, while a plain subfolder path is
    // allowed.
    for (const char *name : {"", "/etc/passwd", "../x", "a/../../x"})
        EXPECT_FALSE(zip.AddFile(name, "x")) << name;
    EXPECT_TRUE(zip.AddFile("a/b.txt", "x"));
}

} // namespace
