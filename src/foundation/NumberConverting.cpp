/*
 * Bit, BCD and hex helpers for unsigned values. Invalid input raises ENumberConvertingError, with
 * a translated text laid out by Error_Std::ErrorText.
 */
#include "NumberConverting.h"

#include "ErrorStd.h"
#include "Translation.h"

#include <algorithm>

namespace NumberConverting {

namespace {

const char *const UnitName = "NumberConverting";
const char *const HexDigits = "0123456789ABCDEF";
// More digits than this cannot come from a valid 64-bit value.
constexpr std::size_t MaxHexDigits = 16;

// Returns -1 for a non-hex character, so callers use it both to validate and to convert.
int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

int GetBit(unsigned bit, std::uint32_t value)
{
    // The bit index wraps modulo 32, so bit 33 reads bit 1.
    return (value >> (bit % 32)) & 1U;
}

void SetBit(unsigned bit, std::uint32_t &value, bool clearFirst)
{
    // With clearFirst, the value ends with only that bit set.
    if (clearFirst)
        value = 0;
    value |= std::uint32_t(1) << (bit % 32);
}

std::uint8_t ByteDecToByteBCD(std::uint8_t dec)
{
    if (dec >= 100) {
        const std::string message
            = "\"" + std::to_string(dec) + " Dec\" " + Tr("cannot be converted to BCD !").toStdString();
        throw ENumberConvertingError(
            Error_Std::ErrorText(message, UnitName, "ByteDecToByteBCD(Dec: byte): byte"));
    }
    // The tens go to the high nibble: 42 becomes 0x42, which is 66.
    return static_cast<std::uint8_t>((dec / 10) * 16 + dec % 10);
}

std::uint8_t Hex2Dec(const std::string &text)
{
    const bool valid = !text.empty() && text.size() <= MaxHexDigits
        && std::all_of(text.begin(), text.end(), [](char c) { return hexDigitValue(c) >= 0; });
    if (!valid) {
        const std::string message = "\"" + text + "\" " + Tr("is not a valid Hex value").toStdString();
        throw ENumberConvertingError(Error_Std::ErrorText(message, UnitName, "Hex2Dec(s: string):byte"));
    }
    // Only the last two digits reach the low 8 bits.
    std::uint8_t value = 0;
    // The byte wraps as it goes: "1A3" gives 0x1A, then 26 * 16 + 3 = 419, kept as 0xA3.
    for (char c : text)
        value = static_cast<std::uint8_t>(value * 16 + hexDigitValue(c));
    return value;
}

std::string ByteToHex(std::uint8_t value)
{
    // Always two upper-case digits, e.g. 10 gives "0A".
    return {HexDigits[value >> 4], HexDigits[value & 0x0F]};
}

bool IsHexText(const std::string &text, bool allowBlanks)
{
    // An empty text is false; with allowBlanks, a text made only of spaces counts as hex.
    return !text.empty() && std::all_of(text.begin(), text.end(), [allowBlanks](char c) {
        return hexDigitValue(c) >= 0 || (allowBlanks && c == ' ');
    });
}

bool IsDecimalText(const std::string &text)
{
    // Neither a sign nor blanks are allowed.
    return !text.empty()
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace NumberConverting
