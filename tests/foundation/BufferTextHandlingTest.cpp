/*
 * Tests the free text helpers in BufferTextHandling. They cover reading 0-ended texts from byte
 * sequences with a moving position, with and without a length limit, and the EEndOfBuf error when
 * no 0 byte is found. They also cover writing texts into a fixed buffer at an offset, padding and
 * centering, removing a character, and pulling the digits out of a text as an int.
 */
#include "foundation/BufferTextHandling.h"

#include <gtest/gtest.h>

#include <vector>

using namespace BufferTextHandling;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string &text)
{
    return {text.begin(), text.end()};
}

TEST(BufferTextHandling, ReadNulTextAdvancesPastTheNul)
{
    // Two texts, each ending in a 0 byte, seven bytes in total.
    const auto bytes = bytesOf(std::string("ab\0cde\0", 7));
    std::uint32_t position = 0;
    EXPECT_EQ(ReadNulText(bytes, position), "ab");
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(ReadNulText(bytes, position), "cde");
    EXPECT_EQ(position, 7u);
    // No NUL left: the read stops at the end of the sequence.
    EXPECT_THROW(ReadNulText(bytes, position), EEndOfBuf);
    position = 3;
    // Within the first five bytes there is "cd" but no 0 byte, so the read fails on the shortened
    // span even though a 0 byte follows in the full buffer.
    EXPECT_THROW(ReadNulText(std::span(bytes).first(5), position), EEndOfBuf);
}

TEST(BufferTextHandling, ReadNulTextBounded)
{
    struct Case
    {
        std::string bytes;
        std::uint16_t start, maxLength;
        bool throws;
        std::string text;
        std::uint16_t end;
    };
    // Fields: input, start position, maximum number of characters, whether it throws, the expected
    // text, and the position after the 0 byte. A text of exactly maxLength characters is accepted.
    // A longer one throws, and so does a text with no 0 byte at all.
    const Case cases[] = {
        {std::string("ab\0", 3), 0, 3, false, "ab", 3},   {std::string("abc\0", 4), 0, 3, false, "abc", 4},
        {std::string("abcde\0", 6), 0, 3, true, "", 0}, // throws after collecting d
        {std::string("xxab\0", 5), 2, 2, false, "ab", 5}, {std::string("\0", 1), 0, 0, false, "", 1},
        {std::string("abc", 3), 0, 10, true, "", 0}, // ends without NUL
        {std::string("", 0), 0, 10, true, "", 0},
    };
    for (const auto &c : cases) {
        const auto bytes = bytesOf(c.bytes);
        std::uint16_t position = c.start;
        if (c.throws) {
            EXPECT_THROW(ReadNulTextBounded(bytes, position, c.maxLength), EEndOfBuf) << c.bytes;
        } else {
            EXPECT_EQ(ReadNulTextBounded(bytes, position, c.maxLength), c.text);
            EXPECT_EQ(position, c.end);
        }
    }
    // A limit of 1 on "abcdef" is checked for the exact message of the error.
    try {
        std::uint16_t position = 0;
        ReadNulTextBounded(bytesOf("abcdef"), position, 1);
    } catch (const EEndOfBuf &e) {
        EXPECT_STREQ(e.what(), "End of Buffer reached while searching for Null");
    }
}

TEST(BufferTextHandling, WriteText)
{
    std::vector<std::uint8_t> destination(6, 0xEE);
    // WriteText returns the offset just past what it wrote: "ab" plus its 0 byte at offset 1 ends
    // at 4. Without the 0 byte, "cd" at 4 ends at 6, exactly the size. With the 0 byte it would
    // need a seventh byte, so it throws.
    EXPECT_EQ(WriteText("ab", destination, true, 1), 4u);
    EXPECT_EQ(destination, (std::vector<std::uint8_t> {0xEE, 'a', 'b', 0, 0xEE, 0xEE}));
    EXPECT_EQ(WriteText("cd", destination, false, 4), 6u);
    EXPECT_EQ(destination[5], 'd');
    EXPECT_THROW(WriteText("cd", destination, true, 4), std::length_error);
}

TEST(BufferTextHandling, Padding)
{
    struct Case
    {
        std::string result, expected;
    };
    // CenterText puts the smaller half of the padding on the left. Width 7 leaves 5 for "ab",
    // split 2 left and 3 right. Texts already at the width, or wider, are unchanged.
    const Case cases[] = {
        {PadRight("ab", '.', 5), "ab..."},
        {PadRight("abcdef", '.', 5), "abcdef"},
        {PadLeft("ab", '0', 4), "00ab"},
        {PadLeft("ab", '0', 0), "ab"},
        {CenterText("ab", 7, '*', '-'), "**ab---"},
        {CenterText("abc", 7, '*', '-'), "**abc--"},
        {CenterText("abcdefg", 7, '*', '-'), "abcdefg"},
        {CenterText("", 2, '<', '>'), "<>"},
        {RemoveChar('-', "a-b--c"), "abc"},
        {ChooseText(true, "A", "B"), "A"},
        {ChooseText(false, "A", "B"), "B"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result, c.expected);
}

TEST(BufferTextHandling, DigitsToInt)
{
    // Every non-digit character is dropped, so "1-2 3" gives 123. No digits at all, or a value too
    // big for the result, throws invalid_argument.
    EXPECT_EQ(DigitsToInt("COM12"), 12);
    EXPECT_EQ(DigitsToInt("1-2 3"), 123);
    EXPECT_THROW(DigitsToInt("none"), std::invalid_argument);
    EXPECT_THROW(DigitsToInt(""), std::invalid_argument);
    EXPECT_THROW(DigitsToInt("99999999999999999999"), std::invalid_argument);
}

} // namespace
