#pragma once

#include "HalvoException.h"

#include <cstdint>
#include <span>
#include <string>

class EEndOfBuf : public EHalvoException
{
public:
    EEndOfBuf() : EHalvoException("End of Buffer reached while searching for Null") { }
};

// Texts inside byte buffers are 8-bit byte strings ended by one NUL byte.
namespace BufferTextHandling {

// Reads up to the next NUL and leaves position just past it. Throws EEndOfBuf
// when the sequence ends before a NUL: it never reads past the sequence.
std::string ReadNulText(std::span<const std::uint8_t> bytes, std::uint32_t &position);
// As ReadNulText, and throws EEndOfBuf once more than maxLength bytes were
// collected.
std::string ReadNulTextBounded(std::span<const std::uint8_t> bytes, std::uint16_t &position,
                               std::uint16_t maxLength);
// Copies the text (and a NUL when addNul) to destination at position and
// returns the position after the last byte written. Throws std::length_error
// when the destination is too small.
std::size_t WriteText(const std::string &text, std::span<std::uint8_t> destination, bool addNul,
                      std::size_t position);

std::string PadRight(const std::string &text, char fill, std::uint8_t width);
std::string PadLeft(const std::string &text, char fill, std::uint8_t width);
std::string CenterText(const std::string &text, std::uint8_t width, char leftFill, char rightFill);
// Throws std::invalid_argument when no digits remain or the value is too big.
int DigitsToInt(const std::string &text);
std::string RemoveChar(char c, const std::string &text);
std::string ChooseText(bool condition, const std::string &a, const std::string &b);

} // namespace BufferTextHandling
