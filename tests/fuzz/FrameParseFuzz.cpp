// Default-mode frames: whatever the server sends, ParseFrame never writes
// past its NDU buffer and a received NDU is one BuildFrame gives back; every
// NDU the tool frames parses back to itself, and no frame that is still
// arriving is taken for a whole one.
#include "FuzzCheck.h"
#include "link/CcfpDefaultModeFrame.h"
#include "link/CcfpDefaultModeLayer.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace {

namespace Frame = CcfpDefaultModeFrame;
using Bytes = std::vector<std::uint8_t>;

std::span<const std::uint8_t> NduOf(const Frame::ParseResult &result)
{
    return {result.ndu.Data.data(), result.ndu.Length};
}

bool SameNdu(const Frame::ParseResult &result, std::span<const std::uint8_t> ndu)
{
    return result.status == Frame::ParseResult::Received && result.ndu.Length == ndu.size()
        && std::equal(ndu.begin(), ndu.end(), result.ndu.Data.begin());
}

// A frame the tool built: it parses back to its NDU, with trailing bytes or
// not, and none of its proper prefixes is complete.
void CheckRoundTrip(std::span<const std::uint8_t> ndu)
{
    const Bytes frame = Frame::BuildFrame(ndu);
    if (ndu.empty()) {
        FUZZ_CHECK(frame.empty());
        return;
    }
    const Frame::ParseResult parsed = Frame::ParseFrame(frame);
    if (ndu.size() > TNduBuffer::MaxLength) {
        // Too long for any buffer: refused at its checksum, not cut short.
        FUZZ_CHECK(parsed.status == Frame::ParseResult::Corrupted);
        return;
    }
    FUZZ_CHECK(SameNdu(parsed, ndu));
    FUZZ_CHECK(parsed.headerBit == 0);

    Bytes longer = frame;
    longer.insert(longer.end(), {Frame::Dle, Frame::Rs, 0x00, Frame::Ack});
    FUZZ_CHECK(SameNdu(Frame::ParseFrame(longer), ndu));

    // Every prefix of short frames; some 32 cut points of long ones.
    const std::size_t step = frame.size() <= 64 ? 1 : frame.size() / 32;
    for (std::size_t cut = 0; cut < frame.size(); cut += step)
        FUZZ_CHECK(Frame::ParseFrame(std::span(frame).first(cut)).status == Frame::ParseResult::Incomplete);
    FUZZ_CHECK(Frame::ParseFrame(std::span(frame).first(frame.size() - 1)).status
               == Frame::ParseResult::Incomplete);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);

    // The input as a frame from the server.
    const Frame::ParseResult parsed = Frame::ParseFrame(input);
    FUZZ_CHECK(parsed.headerBit == (size > 0 ? (data[0] & Frame::HeaderBitMask) : 0));
    if (parsed.status == Frame::ParseResult::Received) {
        FUZZ_CHECK(parsed.ndu.Length <= TNduBuffer::MaxLength);
        // What was received frames and parses back to the same NDU.
        CheckRoundTrip(NduOf(parsed));
    }

    // What the link thread makes of the same bytes after each exchange: a
    // received frame is exactly ParseFrame's, an answer that is no frame
    // carries none.
    using Layer = TCcfpDefaultModeLayer;
    for (const Layer::ExchangeKind kind : {Layer::Poll, Layer::ChecksumError, Layer::FrameAcknowledgement,
                                           Layer::SendRequest, Layer::Resynchronise, Layer::DataFrame}) {
        TNduBuffer ndu;
        std::uint8_t headerBit = 0xFF;
        const Layer::ExchangeResult result = Layer::Recognise(kind, input, &ndu, &headerBit);
        if (result == Layer::FrameReceived) {
            FUZZ_CHECK(kind == Layer::Poll || kind == Layer::ChecksumError
                       || kind == Layer::FrameAcknowledgement);
            FUZZ_CHECK(SameNdu(parsed, {ndu.Data.data(), ndu.Length}));
            FUZZ_CHECK(headerBit == parsed.headerBit);
        } else {
            FUZZ_CHECK(headerBit == 0xFF);
        }
    }

    // The input as an NDU the tool sends, and repeated past the longest one.
    CheckRoundTrip(input);
    if (size > 0 && size <= TNduBuffer::MaxLength) {
        Bytes repeated;
        while (repeated.size() <= TNduBuffer::MaxLength)
            repeated.insert(repeated.end(), input.begin(), input.end());
        CheckRoundTrip(repeated);
    }
    return 0;
}
