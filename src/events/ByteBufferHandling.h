#pragma once

#include "foundation/HalvoException.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class EByteBufferError : public EHalvoException
{
public:
    using EHalvoException::EHalvoException;
};

// Requests with variable content are assembled in a TBuf and then copied into
// a new event NDU record.
using TBuf = std::vector<std::uint8_t>;

namespace ByteBufferHandling {

enum ByteOrder : std::uint8_t { LsbFirst = 0, MsbFirst = 1 };

void AddByte(TBuf &buffer, std::uint8_t value);
void AddWord(TBuf &buffer, std::uint16_t value, std::uint8_t byteOrder);
void AddLongWord(TBuf &buffer, std::uint32_t value, std::uint8_t byteOrder);
// The characters of text, then one 0 byte when addNul.
void AddString(TBuf &buffer, const std::string &text, bool addNul);
void AddBytes(TBuf &buffer, const std::uint8_t *bytes, std::size_t count);

// Read at position and advance it. Throw EByteBufferError with "Endian out of
// range." for a byte order other than 0 or 1, and when the value does not lie
// wholly inside bytes; position is left unchanged on failure.
std::uint16_t GetWord(std::span<const std::uint8_t> bytes, std::size_t &position, std::uint8_t byteOrder);
std::uint32_t GetLongWord(std::span<const std::uint8_t> bytes, std::size_t &position, std::uint8_t byteOrder);

} // namespace ByteBufferHandling
