#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The simulator's own reading and writing of message fields: little-endian
// integers and NUL-terminated 8-bit texts.
class WireWriter
{
public:
    WireWriter &byte(std::uint8_t value);
    WireWriter &word(std::uint16_t value);
    WireWriter &longWord(std::uint32_t value);
    // The characters and, unless withoutNul, one 0 byte.
    WireWriter &text(const QByteArray &text, bool withoutNul = false);
    WireWriter &bytes(const QByteArray &bytes);

    const QByteArray &data() const { return m_data; }
    int size() const { return int(m_data.size()); }

private:
    QByteArray m_data;
};

// Reads the data of a request; every read fails (nullopt) instead of
// running past the end.
class WireReader
{
public:
    explicit WireReader(const QByteArray &data) : m_data(data) { }

    std::optional<std::uint8_t> byte();
    std::optional<std::uint32_t> longWord();
    std::optional<std::uint16_t> word();
    // Up to the next 0 byte, which must be there.
    std::optional<QByteArray> text();
    QByteArray rest();
    bool atEnd() const { return m_position >= m_data.size(); }

private:
    QByteArray m_data;
    qsizetype m_position = 0;
};
