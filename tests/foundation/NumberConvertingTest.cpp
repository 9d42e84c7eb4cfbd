/*
 * These tests pin down the NumberConverting helpers: bit access with wrapping bit numbers,
 * two-digit BCD, hex parsing, and the hex and decimal text checks. Errors are expected as
 * ENumberConvertingError. Each error's what() text is compared in full: the message, a blank line,
 * then the unit and the function signature, separated by carriage returns.
 */
#include "foundation/NumberConverting.h"

#include <gtest/gtest.h>

using namespace NumberConverting;

namespace {

TEST(NumberConverting, Bits)
{
    EXPECT_EQ(GetBit(0, 1), 1);
    EXPECT_EQ(GetBit(31, 0x80000000u), 1);
    EXPECT_EQ(GetBit(33, 0x2), 1); // bit number taken mod 32
    EXPECT_EQ(GetBit(3, 0x7), 0);
    std::uint32_t value = 0x10;
    // With false the bit is ORed into what is already there, so 0x10 becomes 0x11.
    SetBit(0, value, false);
    EXPECT_EQ(value, 0x11u);
    // With true the value is replaced by the bit alone: bit 34 wraps to bit 2, so 0x11 becomes
    // 0x4.
    SetBit(34, value, true);
    EXPECT_EQ(value, 0x4u);
}

TEST(NumberConverting, ByteDecToByteBCD)
{
    // Each decimal digit goes into its own nibble, so 42 becomes 0x42.
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 0x00}, {9, 0x09}, {42, 0x42}, {99, 0x99}};
    for (const auto &[dec, bcd] : cases)
        EXPECT_EQ(ByteDecToByteBCD(dec), bcd) << int(dec);
    // Two nibbles hold at most 99, so 100 and anything above it must throw.
    EXPECT_THROW(ByteDecToByteBCD(100), ENumberConvertingError);
    EXPECT_THROW(ByteDecToByteBCD(255), ENumberConvertingError);
    try {
        ByteDecToByteBCD(150);
        FAIL();
    } catch (const ENumberConvertingError &e) {
        EXPECT_STREQ(e.what(),
                     "\"150 Dec\" cannot be converted to BCD !\r\rUnit: NumberConverting\r"
                     "Function: ByteDecToByteBCD(Dec: byte): byte");
    }
}

TEST(NumberConverting, Hex2Dec)
{
    // Lowercase digits are accepted, and only the low byte is kept: "1FF" gives 0xFF and
    // "12345678AB" gives 0xAB.
    const std::pair<const char *, std::uint8_t> cases[]
        = {{"0", 0}, {"A", 10}, {"ff", 0xFF}, {"7f", 0x7F}, {"1FF", 0xFF}, {"12345678AB", 0xAB}};
    for (const auto &[text, value] : cases)
        EXPECT_EQ(Hex2Dec(text), value) << text;
    // A blank, a "0x" prefix, a sign or an empty text is refused, and so is a 17-digit text,
    // although 10 digits pass.
    for (const char *bad : {"G1", "", " 1", "0x10", "-1", "11111111111111111"})
        EXPECT_THROW(Hex2Dec(bad), ENumberConvertingError) << bad;
    try {
        Hex2Dec("G1");
        FAIL();
    } catch (const ENumberConvertingError &e) {
        EXPECT_STREQ(e.what(),
                     "\"G1\" is not a valid Hex value\r\rUnit: NumberConverting\r"
                     "Function: Hex2Dec(s: string):byte");
    }
}

TEST(NumberConverting, HexAndDecimalTexts)
{
    // The result is always two uppercase digits, zero-padded.
    EXPECT_EQ(ByteToHex(10), "0A");
    EXPECT_EQ(ByteToHex(0), "00");
    EXPECT_EQ(ByteToHex(0xFE), "FE");

    struct Case
    {
        std::string text;
        bool allowBlanks, expected;
    };
    // Blanks pass only when allowBlanks is set, and an empty text is never hex.
    const Case hexCases[] = {
        {"12 AB", true, true},       {"12 AB", false, false}, {"", true, false},
        {"abcdef0189", false, true}, {"12G", true, false},
    };
    for (const auto &c : hexCases)
        EXPECT_EQ(IsHexText(c.text, c.allowBlanks), c.expected) << c.text;

    EXPECT_FALSE(IsDecimalText(""));
    // A 300-digit text still counts as decimal, so no length limit applies at this size.
    EXPECT_TRUE(IsDecimalText(std::string(300, '7')));
    EXPECT_FALSE(IsDecimalText("12a"));
    EXPECT_FALSE(IsDecimalText("1 2"));
}

} // namespace
