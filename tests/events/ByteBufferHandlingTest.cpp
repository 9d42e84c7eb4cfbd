/*
 * Checks the byte-buffer helpers: appending bytes, words, long words and texts to a TBuf in a
 * chosen byte order, and reading words back while a position advances. A bad byte-order code, or a
 * read that would run past the end, must throw EByteBufferError and leave the buffer and the
 * position as they were.
 */
#include "events/ByteBufferHandling.h"

#include <gtest/gtest.h>

using namespace ByteBufferHandling;
using Bytes = std::vector<std::uint8_t>;

TEST(ByteBufferHandling, AppendsInTheGivenByteOrder)
{
    TBuf buffer;
    // 0x1234 with the least significant byte first gives 0x34 0x12; the MsbFirst call gives 0x12
    // 0x34, and the long word 1 gives 01 00 00 00.
    AddWord(buffer, 0x1234, LsbFirst);
    AddWord(buffer, 0x1234, MsbFirst);
    AddLongWord(buffer, 1, LsbFirst);
    AddLongWord(buffer, 0x01020304, MsbFirst);
    AddByte(buffer, 0xFE);
    EXPECT_EQ(buffer, (Bytes {0x34, 0x12, 0x12, 0x34, 0x01, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0xFE}));
}

TEST(ByteBufferHandling, AppendsTextsAndBytes)
{
    TBuf buffer;
    // The flag adds a terminating 0 byte; without it an empty text adds nothing at all.
    AddString(buffer, "", false);
    EXPECT_TRUE(buffer.empty());
    AddString(buffer, "", true);
    EXPECT_EQ(buffer, Bytes {0x00});
    AddString(buffer, "ab", true);
    AddString(buffer, "c", false);
    const std::uint8_t raw[] = {7, 8, 9};
    AddBytes(buffer, raw, 2);
    AddBytes(buffer, nullptr, 0);
    EXPECT_EQ(buffer, (Bytes {0x00, 'a', 'b', 0x00, 'c', 7, 8}));
}

TEST(ByteBufferHandling, ReadsAndAdvances)
{
    const Bytes bytes {0x34, 0x12, 0x12, 0x34, 0x78, 0x56, 0x34, 0x12};
    std::size_t position = 0;
    EXPECT_EQ(GetWord(bytes, position, LsbFirst), 0x1234);
    EXPECT_EQ(GetWord(bytes, position, MsbFirst), 0x1234);
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(GetLongWord(bytes, position, LsbFirst), 0x12345678u);
    EXPECT_EQ(position, 8u);
    // Rewinding to 4 rereads 78 56 34 12 with the most significant byte first, so the value is
    // 0x78563412.
    position = 4;
    EXPECT_EQ(GetLongWord(bytes, position, MsbFirst), 0x78563412u);
}

TEST(ByteBufferHandling, BadByteOrderFailsAndKeepsThePosition)
{
    const Bytes bytes {1, 2, 3, 4};
    TBuf buffer;
    std::size_t position = 1;
    try {
        // Only LsbFirst and MsbFirst are accepted; 2 is out of range.
        GetWord(bytes, position, 2);
        FAIL() << "no exception";
    } catch (const EByteBufferError &error) {
        EXPECT_STREQ(error.what(), "Endian out of range.");
    }
    EXPECT_THROW(GetLongWord(bytes, position, 2), EByteBufferError);
    EXPECT_THROW(AddWord(buffer, 1, 2), EByteBufferError);
    EXPECT_EQ(position, 1u);
    EXPECT_TRUE(buffer.empty());
}

TEST(ByteBufferHandling, NeverReadsPastTheEnd)
{
    const Bytes bytes {1, 2, 3};
    // In three bytes a word fits only from positions 0 and 1; from 2, 3 or 4 it would run past the
    // end.
    for (std::size_t start : {2u, 3u, 4u}) {
        std::size_t position = start;
        EXPECT_THROW(GetWord(bytes, position, LsbFirst), EByteBufferError) << start;
        EXPECT_EQ(position, start);
    }
    std::size_t position = 0;
    EXPECT_THROW(GetLongWord(bytes, position, LsbFirst), EByteBufferError);
}
