/*
 * Implements the little-endian writer and the bounds-checked reader. Every multi-byte value is
 * built from or split into single bytes, so the byte order lives only in word and longWord on each
 * side.
 */
#include "WireBytes.h"

WireWriter &WireWriter::byte(std::uint8_t value)
{
    m_data.append(char(value));
    return *this;
}

WireWriter &WireWriter::word(std::uint16_t value)
{
    // Low byte first: 0x1234 goes out as 0x34, 0x12.
    return byte(std::uint8_t(value)).byte(std::uint8_t(value >> 8));
}

WireWriter &WireWriter::longWord(std::uint32_t value)
{
    // Two words, low one first, so 0x12345678 goes out as 78 56 34 12.
    return word(std::uint16_t(value)).word(std::uint16_t(value >> 16));
}

WireWriter &WireWriter::text(const QByteArray &text, bool withoutNul)
{
    m_data.append(text);
    if (!withoutNul)
        m_data.append('\0');
    return *this;
}

WireWriter &WireWriter::bytes(const QByteArray &bytes)
{
    m_data.append(bytes);
    return *this;
}

std::optional<std::uint8_t> WireReader::byte()
{
    if (m_position >= m_data.size())
        return std::nullopt;
    return std::uint8_t(m_data[m_position++]);
}

std::optional<std::uint16_t> WireReader::word()
{
    const auto low = byte();
    const auto high = byte();
    // Both reads run before the check, so with one byte left that byte is consumed and the result
    // is still nullopt.
    if (!low || !high)
        return std::nullopt;
    return std::uint16_t(*low | *high << 8);
}

std::optional<std::uint32_t> WireReader::longWord()
{
    const auto low = word();
    const auto high = word();
    if (!low || !high)
        return std::nullopt;
    return std::uint32_t(*low) | std::uint32_t(*high) << 16;
}

std::optional<QByteArray> WireReader::text()
{
    // With no 0 byte from the position on, the result is nullopt and the position stays put.
    // Otherwise the position moves past the 0, so an empty text still takes one byte.
    const qsizetype end = m_data.indexOf('\0', m_position);
    if (end < 0)
        return std::nullopt;
    QByteArray result = m_data.mid(m_position, end - m_position);
    m_position = end + 1;
    return result;
}

QByteArray WireReader::rest()
{
    // Takes every unread byte and leaves the reader at its end, so atEnd() is true afterwards.
    QByteArray result = m_data.mid(m_position);
    m_position = m_data.size();
    return result;
}
