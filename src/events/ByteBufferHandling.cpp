/*
 * Appends values to a growing byte vector and reads them back from a span, in either byte order.
 * Words and long words share AddValue and GetValue, which differ only in width. Both reject a byte
 * order other than LsbFirst or MsbFirst before touching any data.
 */
#include "ByteBufferHandling.h"

namespace ByteBufferHandling {

namespace {

void CheckByteOrder(std::uint8_t byteOrder)
{
    if (byteOrder != LsbFirst && byteOrder != MsbFirst)
        throw EByteBufferError("Endian out of range.");
}

void AddValue(TBuf &buffer, std::uint32_t value, unsigned width, std::uint8_t byteOrder)
{
    CheckByteOrder(byteOrder);
    for (unsigned i = 0; i < width; ++i) {
        // Example: 0x1234 at width 2 with MsbFirst shifts by 8 then 0 and appends 0x12, 0x34;
        // LsbFirst appends 0x34, 0x12. Bits above the width are dropped.
        const unsigned shift = 8 * (byteOrder == LsbFirst ? i : width - 1 - i);
        buffer.push_back(std::uint8_t(value >> shift));
    }
}

std::uint32_t GetValue(std::span<const std::uint8_t> bytes, std::size_t &position, unsigned width,
                       std::uint8_t byteOrder)
{
    CheckByteOrder(byteOrder);
    // Testing position first keeps bytes.size() - position from wrapping when position is already
    // past the end.
    if (position > bytes.size() || bytes.size() - position < width)
        throw EByteBufferError("Read past the end of the buffer.");
    std::uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i) {
        const unsigned shift = 8 * (byteOrder == LsbFirst ? i : width - 1 - i);
        value |= std::uint32_t(bytes[position + i]) << shift;
    }
    position += width;
    return value;
}

} // namespace

void AddByte(TBuf &buffer, std::uint8_t value)
{
    buffer.push_back(value);
}

void AddWord(TBuf &buffer, std::uint16_t value, std::uint8_t byteOrder)
{
    AddValue(buffer, value, 2, byteOrder);
}

void AddLongWord(TBuf &buffer, std::uint32_t value, std::uint8_t byteOrder)
{
    AddValue(buffer, value, 4, byteOrder);
}

void AddString(TBuf &buffer, const std::string &text, bool addNul)
{
    buffer.insert(buffer.end(), text.begin(), text.end());
    if (addNul)
        buffer.push_back(0);
}

void AddBytes(TBuf &buffer, const std::uint8_t *bytes, std::size_t count)
{
    // A zero count skips the insert, so bytes may be null then.
    if (count != 0)
        buffer.insert(buffer.end(), bytes, bytes + count);
}

std::uint16_t GetWord(std::span<const std::uint8_t> bytes, std::size_t &position, std::uint8_t byteOrder)
{
    // Only two bytes were assembled, so the narrowing loses nothing.
    return std::uint16_t(GetValue(bytes, position, 2, byteOrder));
}

std::uint32_t GetLongWord(std::span<const std::uint8_t> bytes, std::size_t &position, std::uint8_t byteOrder)
{
    return GetValue(bytes, position, 4, byteOrder);
}

} // namespace ByteBufferHandling
