#pragma once

#include <array>
#include <cstdint>
#include <memory>

// One outgoing or incoming event NDU as it crosses the link: the link reads
// the mode-switch byte, the protocol variant and the NDU bytes (event code
// onward), which are contiguous so they go out and come in with one copy.
struct TEventNdu
{
    static constexpr std::size_t MaxData = 2100;
    static constexpr std::size_t HeaderSize = 4;
    static constexpr std::size_t MaxNduBytes = HeaderSize + MaxData; // 2104

    enum Variant : std::uint8_t { Ccfp = 0, Mccfp = 1, Eccfp = 2 };

    std::uint8_t ModeSwitch = 0;
    std::uint8_t ProtocolVariant = Eccfp;
    // Event code, sub-event code, data length (little-endian), data.
    std::array<std::uint8_t, MaxNduBytes> Bytes {};

    std::uint8_t Event() const { return Bytes[0]; }
    std::uint8_t SubEvent() const { return Bytes[1]; }
    std::uint16_t DataLength() const { return std::uint16_t(Bytes[2] | (Bytes[3] << 8)); }
    void SetDataLength(std::uint16_t length)
    {
        Bytes[2] = std::uint8_t(length & 0xFF);
        Bytes[3] = std::uint8_t(length >> 8);
    }
    const std::uint8_t *Data() const { return Bytes.data() + HeaderSize; }
    std::uint8_t *Data() { return Bytes.data() + HeaderSize; }
};

// Ownership travels with the record: builders return one, SendNdu takes it.
using TEventNduPtr = std::unique_ptr<TEventNdu>;
