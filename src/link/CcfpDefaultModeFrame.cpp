/*
 * Builds the fixed sequences the PC sends and its data frames, doubling each DLE inside a frame so
 * that DLE RS can only mark the end of data. Received frames are parsed by undoing the doubling
 * and checking the 8-bit sum of the NDU bytes against the byte after DLE RS.
 */
#include "CcfpDefaultModeFrame.h"

namespace CcfpDefaultModeFrame {

namespace {

constexpr std::uint8_t PollCode = '1';
constexpr std::uint8_t SendRequestCode = '2';
constexpr std::uint8_t ChecksumErrorCode = 2;
constexpr std::uint8_t EndOfTransmissionTail = 0;

void appendStuffed(Bytes &frame, std::uint8_t byte)
{
    frame.push_back(byte);
    if (byte == Dle)
        frame.push_back(Dle);
}

} // namespace

Bytes Poll()
{
    return {Enq, PollCode};
}

Bytes SendRequest()
{
    return {Enq, SendRequestCode};
}

Bytes FrameAcknowledgement(std::uint8_t headerBit)
{
    return {std::uint8_t(headerBit & HeaderBitMask), Ack};
}

Bytes ChecksumError()
{
    return {Nak, ChecksumErrorCode};
}

Bytes Resynchronise()
{
    return {Dle, Esc};
}

Bytes EndOfTransmission()
{
    return {Dle, Etb, EndOfTransmissionTail};
}

Bytes BuildFrame(std::span<const std::uint8_t> ndu)
{
    Bytes frame;
    if (ndu.empty())
        return frame;
    // At worst every NDU byte and the sum are doubled: header 1, DLE RS 2 and sum up to 2, hence
    // 2n + 5.
    frame.reserve(ndu.size() * 2 + 5);
    frame.push_back(PcHeader);
    // For NDU 10 05 the frame is 00 10 10 05 10 1E 15: the DLE is doubled and the sum is 0x15.
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : ndu) {
        appendStuffed(frame, byte);
        sum = std::uint8_t(sum + byte);
    }
    frame.push_back(Dle);
    frame.push_back(Rs);
    appendStuffed(frame, sum);
    return frame;
}

ParseResult ParseFrame(std::span<const std::uint8_t> buffer)
{
    ParseResult result;
    if (buffer.empty())
        return result;
    result.headerBit = buffer[0] & HeaderBitMask;

    bool escape = false;
    bool endOfData = false;
    bool overflow = false;
    std::uint8_t sum = 0;
    std::size_t length = 0;
    for (std::size_t i = 1; i < buffer.size(); ++i) {
        const std::uint8_t byte = buffer[i];
        if (escape) {
            escape = false;
            // The checksum is the byte after DLE RS; a DLE checksum arrives doubled and is
            // resolved by this escape branch first.
            if (byte == Rs) {
                endOfData = true;
                continue;
            }
            // Any other escaped byte stands for itself; the DLE is dropped.
        } else if (byte == Dle) {
            escape = true;
            continue;
        }
        if (endOfData) {
            // Parsing 80 10 10 05 10 1E 15 gives header bit 0x80, NDU 10 05 and sum 0x15, which
            // equals the last byte: Received, length 2.
            result.status = (byte == sum && !overflow) ? ParseResult::Received : ParseResult::Corrupted;
            if (result.status == ParseResult::Received)
                result.ndu.Length = std::uint16_t(length);
            return result;
        }
        if (length < TNduBuffer::MaxLength)
            result.ndu.Data[length++] = byte;
        else
            overflow = true;
        sum = std::uint8_t(sum + byte);
    }
    // A buffer that ends before the checksum stays Incomplete.
    return result;
}

} // namespace CcfpDefaultModeFrame
