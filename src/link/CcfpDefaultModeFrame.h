#pragma once

#include "link/NduBuffer.h"

#include <cstdint>
#include <span>
#include <vector>

// Wire format of CCFP default mode: control bytes, the sequences the PC
// sends, data frame building and parsing. Pure functions, no state.
namespace CcfpDefaultModeFrame {

enum Byte : std::uint8_t {
    Ack = 0x06,
    Nak = 0x15,
    Enq = 0x05,
    Dle = 0x10,
    Etb = 0x17,
    Esc = 0x1B,
    Rs = 0x1E,
};

// Header byte of every frame the PC sends; in received frames only bit 7
// counts, and it is echoed in the acknowledgement.
constexpr std::uint8_t PcHeader = 0x00;
constexpr std::uint8_t HeaderBitMask = 0x80;
// A received data frame is only examined from this many bytes on.
constexpr std::size_t MinReceivedFrameSize = 7;

using Bytes = std::vector<std::uint8_t>;

Bytes Poll();
Bytes SendRequest();
Bytes FrameAcknowledgement(std::uint8_t headerBit);
Bytes ChecksumError();
Bytes Resynchronise();
Bytes EndOfTransmission();

// Header, NDU with every DLE doubled, DLE RS, checksum (doubled when DLE).
// An empty NDU gives an empty frame.
Bytes BuildFrame(std::span<const std::uint8_t> ndu);

struct ParseResult
{
    enum Status { Incomplete, Received, Corrupted };
    Status status = Incomplete;
    std::uint8_t headerBit = 0;
    // The NDU bytes when Received.
    TNduBuffer ndu;
};

// Parses a frame from the start of the buffer; bytes after the checksum are
// ignored. A frame whose NDU would not fit a TNduBuffer is Corrupted once its
// checksum has arrived, so it never overruns and ends at its real boundary.
ParseResult ParseFrame(std::span<const std::uint8_t> buffer);

} // namespace CcfpDefaultModeFrame
