/*
 * Reads a message's data field by field. TNduReader keeps a read position over the data, and byte,
 * text and byte-run reads start there and move it past what they read. They throw ENduReadError
 * when too few bytes are left. Words and long words are read low byte first.
 */
#include "NduReader.h"

#include "ByteBufferHandling.h"
#include "foundation/BufferTextHandling.h"
#include "link/EventNdu.h"

#include <algorithm>

namespace {

const char *const PastEndText = "Read past the end of the NDU data.";

} // namespace

TNduReader::TNduReader(const TEventNdu &ndu)
    : m_data(ndu.Data(), std::min<std::size_t>(ndu.DataLength(), TEventNdu::MaxData))
{
}

void TNduReader::seek(std::size_t position)
{
    // Seeking to exactly the end is allowed; the next byte read from there throws.
    if (position > m_data.size())
        throw ENduReadError(PastEndText);
    m_position = position;
}

void TNduReader::requireSize(std::size_t count) const
{
    if (m_data.size() != count)
        throw ENduReadError("Unexpected data length.");
}

std::uint8_t TNduReader::byte()
{
    const std::uint8_t value = byteAt(m_position);
    ++m_position;
    return value;
}

std::uint16_t TNduReader::word()
{
    return ByteBufferHandling::GetWord(m_data, m_position, ByteBufferHandling::LsbFirst);
}

std::uint32_t TNduReader::longWord()
{
    return ByteBufferHandling::GetLongWord(m_data, m_position, ByteBufferHandling::LsbFirst);
}

std::string TNduReader::text()
{
    // The position is copied to the width the text helper takes and copied back afterwards.
    auto position = std::uint32_t(m_position);
    std::string result = BufferTextHandling::ReadNulText(m_data, position);
    m_position = position;
    return result;
}

std::string TNduReader::boundedText()
{
    auto position = std::uint16_t(m_position);
    std::string result = BufferTextHandling::ReadNulTextBounded(m_data, position, TextLimit);
    m_position = position;
    return result;
}

std::span<const std::uint8_t> TNduReader::bytes(std::size_t count)
{
    if (count > remaining())
        throw ENduReadError(PastEndText);
    const auto result = m_data.subspan(m_position, count);
    m_position += count;
    return result;
}

std::uint8_t TNduReader::byteAt(std::size_t offset) const
{
    if (offset >= m_data.size())
        throw ENduReadError(PastEndText);
    return m_data[offset];
}

std::uint8_t TNduReader::byteAtOrZero(std::size_t offset) const
{
    // Unlike byteAt, this returns 0 past the end instead of throwing. Neither of them moves the
    // position.
    return offset < m_data.size() ? m_data[offset] : 0;
}
