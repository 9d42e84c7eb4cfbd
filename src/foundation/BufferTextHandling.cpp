/*
 * Reads and writes NUL-ended texts inside byte buffers, and offers small string helpers for
 * padding, centring, digit parsing and character removal. The readers move the caller's position
 * only after a NUL is found, so a throw leaves it unchanged. The writer checks for room before
 * copying anything.
 */
#include "BufferTextHandling.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace BufferTextHandling {

std::string ReadNulText(std::span<const std::uint8_t> bytes, std::uint32_t &position)
{
    std::string text;
    // Bytes a, b, 0, c read from position 0 give "ab" and leave position at 3.
    for (std::size_t i = position; i < bytes.size(); ++i) {
        if (bytes[i] == 0) {
            position = static_cast<std::uint32_t>(i + 1);
            return text;
        }
        text.push_back(static_cast<char>(bytes[i]));
    }
    throw EEndOfBuf();
}

std::string ReadNulTextBounded(std::span<const std::uint8_t> bytes, std::uint16_t &position,
                               std::uint16_t maxLength)
{
    std::string text;
    std::size_t i = position;
    for (; i < bytes.size() && bytes[i] != 0; ++i) {
        text.push_back(static_cast<char>(bytes[i]));
        // Counts the bytes taken since position. With maxLength 2, "abc" followed by a NUL throws
        // on the c.
        if (i + 1 - position > maxLength)
            throw EEndOfBuf();
    }
    // Reached only when the data ended before a NUL.
    if (i >= bytes.size())
        throw EEndOfBuf();
    position = static_cast<std::uint16_t>(i + 1);
    return text;
}

std::size_t WriteText(const std::string &text, std::span<std::uint8_t> destination, bool addNul,
                      std::size_t position)
{
    const std::size_t needed = text.size() + (addNul ? 1 : 0);
    // Testing position first keeps the subtraction from wrapping. "ab" plus a NUL written at 3
    // into 6 bytes needs 3 bytes and returns 6.
    if (position > destination.size() || destination.size() - position < needed)
        throw std::length_error("WriteText: destination too small");
    std::copy(text.begin(), text.end(), destination.begin() + position);
    position += text.size();
    if (addNul)
        destination[position++] = 0;
    return position;
}

std::string PadRight(const std::string &text, char fill, std::uint8_t width)
{
    // A text already at or past width comes back unchanged; width cannot exceed 255.
    return text.size() >= width ? text : text + std::string(width - text.size(), fill);
}

std::string PadLeft(const std::string &text, char fill, std::uint8_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), fill) + text;
}

std::string CenterText(const std::string &text, std::uint8_t width, char leftFill, char rightFill)
{
    if (text.size() >= width)
        return text;
    // The left side gets half the spare, rounded down: "ab" in width 7 gets 2 fills on the left
    // and 3 on the right.
    const auto leftWidth = static_cast<std::uint8_t>(text.size() + (width - text.size()) / 2);
    return PadRight(PadLeft(text, leftFill, leftWidth), rightFill, width);
}

int DigitsToInt(const std::string &text)
{
    std::string digits;
    // Non-digits are dropped, not rejected: "12-34" gives 1234, and any minus sign is lost.
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits),
                 [](char c) { return c >= '0' && c <= '9'; });
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // An empty digit string, or a value too big for int (from_chars reports result_out_of_range),
    // throws.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("'" + digits + "' is not a valid integer value");
    return value;
}

std::string RemoveChar(char c, const std::string &text)
{
    std::string result = text;
    // Removes every occurrence, working on a copy.
    std::erase(result, c);
    return result;
}

std::string ChooseText(bool condition, const std::string &a, const std::string &b)
{
    return condition ? a : b;
}

} // namespace BufferTextHandling
