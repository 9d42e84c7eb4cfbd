#pragma once

#include "foundation/HalvoException.h"

#include <cstdint>
#include <span>
#include <string>

struct TEventNdu;

class ENduReadError : public EHalvoException
{
public:
    using EHalvoException::EHalvoException;
};

// Reads the data of a received event NDU from position 0 onward. It sees only
// the data the length field announces (at most the record's capacity), so a
// decoder can never read past the NDU: every read beyond the end throws.
class TNduReader
{
public:
    // Limit of the bounded text reader in every decoder.
    static constexpr std::uint16_t TextLimit = 300;

    explicit TNduReader(const TEventNdu &ndu);
    explicit TNduReader(std::span<const std::uint8_t> data) : m_data(data) { }

    std::span<const std::uint8_t> data() const { return m_data; }
    std::size_t size() const { return m_data.size(); }
    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_data.size() - m_position; }
    bool atEnd() const { return m_position == m_data.size(); }

    void seek(std::size_t position);
    void skip(std::size_t count) { seek(m_position + count); }
    // Throws unless the data length is exactly count (for fixed-size messages).
    void requireSize(std::size_t count) const;

    std::uint8_t byte();
    std::uint16_t word();
    std::uint32_t longWord();
    // A NUL-terminated text; the position ends after the 0 byte.
    std::string text();
    // As text, failing once more than TextLimit characters pass without a 0.
    std::string boundedText();
    std::span<const std::uint8_t> bytes(std::size_t count);
    std::span<const std::uint8_t> rest() { return bytes(remaining()); }

    // Fixed fields taken directly from their offsets.
    std::uint8_t byteAt(std::size_t offset) const;
    // For messages whose short data must not fail: a missing byte reads as 0.
    std::uint8_t byteAtOrZero(std::size_t offset) const;

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_position = 0;
};
