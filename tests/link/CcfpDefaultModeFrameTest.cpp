/*
 * Checks the pure parts of the default-mode link in isolation: turning an NDU into a frame, the
 * fixed control sequences, parsing a frame back, and the layer's static helpers that classify a
 * whole answer buffer and adapt the response timeout. Each test drives a table of inputs through
 * one function and compares the result byte for byte, so the cases double as worked examples of
 * the frame format: a header byte, the NDU with each 0x10 doubled, a 0x10 0x1E trailer and a
 * modulo-256 checksum that is doubled when it equals 0x10.
 */
#include "link/CcfpDefaultModeFrame.h"
#include "link/CcfpDefaultModeLayer.h"

#include <gtest/gtest.h>

using Bytes = std::vector<std::uint8_t>;
using Layer = TCcfpDefaultModeLayer;
namespace Frame = CcfpDefaultModeFrame;

namespace {

// Copies only the first Length bytes of the fixed Data array, so whatever lies past the NDU's end
// never affects a comparison.
Bytes nduBytes(const TNduBuffer &ndu)
{
    return Bytes(ndu.Data.begin(), ndu.Data.begin() + ndu.Length);
}

TEST(CcfpDefaultModeFrame, BuildsFramesWithDoubledDleAndChecksum)
{
    struct Case
    {
        Bytes ndu, frame;
    };
    // First case traced: header 0x00, then 0x01, the DLE 0x10 written twice, 0x02, the 0x10 0x1E
    // trailer and the checksum 0x01 + 0x10 + 0x02 = 0x13; the doubled DLE is not summed twice. An
    // empty NDU yields an empty frame, not a bare header and trailer.
    const Case cases[] = {
        {{0x01, 0x10, 0x02}, {0x00, 0x01, 0x10, 0x10, 0x02, 0x10, 0x1E, 0x13}},
        // Sum 0x10: the checksum is doubled too.
        {{0x08, 0x08}, {0x00, 0x08, 0x08, 0x10, 0x1E, 0x10, 0x10}},
        {{0x20, 0x21, 0x00}, {0x00, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x41}},
        // The sum wraps modulo 256.
        {{0xFF, 0x02}, {0x00, 0xFF, 0x02, 0x10, 0x1E, 0x01}},
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Frame::BuildFrame(c.ndu), c.frame);
}

TEST(CcfpDefaultModeFrame, ControlSequences)
{
    EXPECT_EQ(Frame::Poll(), (Bytes {0x05, 0x31}));
    EXPECT_EQ(Frame::SendRequest(), (Bytes {0x05, 0x32}));
    // The argument is echoed as the first byte ahead of 0x06; the layer tests use it to return the
    // header bit of the frame being acknowledged, 0x80 or 0x00.
    EXPECT_EQ(Frame::FrameAcknowledgement(0x80), (Bytes {0x80, 0x06}));
    EXPECT_EQ(Frame::FrameAcknowledgement(0x00), (Bytes {0x00, 0x06}));
    EXPECT_EQ(Frame::ChecksumError(), (Bytes {0x15, 0x02}));
    EXPECT_EQ(Frame::Resynchronise(), (Bytes {0x10, 0x1B}));
    EXPECT_EQ(Frame::EndOfTransmission(), (Bytes {0x10, 0x17, 0x00}));
}

TEST(CcfpDefaultModeFrame, ParsesFrames)
{
    using S = Frame::ParseResult::Status;
    struct Case
    {
        Bytes frame;
        S status;
        Bytes ndu;
        std::uint8_t headerBit;
    };
    // headerBit is checked for every status, including Corrupted and Incomplete, so the header is
    // reported once its byte is present. In the dropped-DLE case the checksum 0x05 + 0x06 = 0x0B
    // shows the lone 0x10 is neither kept nor summed; in the second case 0x10 0x10 after the
    // trailer reads as the single checksum 0x10.
    const Case cases[] = {
        {{0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x41}, S::Received, {0x20, 0x21, 0x00}, 0x80},
        {{0x00, 0x08, 0x08, 0x10, 0x1E, 0x10, 0x10}, S::Received, {0x08, 0x08}, 0x00},
        {{0x00, 0x01, 0x10, 0x10, 0x02, 0x10, 0x1E, 0x13}, S::Received, {0x01, 0x10, 0x02}, 0x00},
        // Only bit 7 of the header counts.
        {{0xC5, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x41}, S::Received, {0x20, 0x21, 0x00}, 0x80},
        // Bytes after the checksum are ignored.
        {{0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x41, 0x99, 0x98}, S::Received, {0x20, 0x21, 0x00}, 0x80},
        // A DLE before another byte is dropped.
        {{0x00, 0x10, 0x05, 0x06, 0x10, 0x1E, 0x0B}, S::Received, {0x05, 0x06}, 0x00},
        {{0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x42}, S::Corrupted, {}, 0x80},
        // The checksum has not arrived yet; nor has the second DLE of a doubled one.
        {{0x80, 0x20, 0x21, 0x00, 0x10, 0x1E}, S::Incomplete, {}, 0x80},
        {{0x00, 0x08, 0x08, 0x10, 0x1E, 0x10}, S::Incomplete, {}, 0x00},
        {{0x00, 0x20, 0x21}, S::Incomplete, {}, 0x00},
    };
    for (const Case &c : cases) {
        const Frame::ParseResult result = Frame::ParseFrame(c.frame);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.headerBit, c.headerBit);
        // The NDU is compared only for Received; for the other statuses these cases leave its
        // content unspecified.
        if (c.status == S::Received) {
            EXPECT_EQ(nduBytes(result.ndu), c.ndu);
        }
    }
}

TEST(CcfpDefaultModeFrame, OverlongFrameIsCorruptedNotOverrun)
{
    // 2105 NDU bytes with a correct checksum.
    Bytes frame {0x00};
    std::uint8_t sum = 0;
    // Builds MaxLength + 1 bytes of 0x41, summing modulo 256 the way the frame checksum does, so
    // only the length can make the frame fail.
    for (std::size_t i = 0; i < TNduBuffer::MaxLength + 1; ++i) {
        frame.push_back(0x41);
        sum = std::uint8_t(sum + 0x41);
    }
    Bytes incomplete = frame;
    frame.insert(frame.end(), {0x10, 0x1E, sum});
    // With its trailer the overlong frame is Corrupted even though its checksum matches; without
    // the trailer the same body is still Incomplete, so the excess length alone does not settle
    // the status.
    EXPECT_EQ(Frame::ParseFrame(frame).status, Frame::ParseResult::Corrupted);
    EXPECT_EQ(Frame::ParseFrame(incomplete).status, Frame::ParseResult::Incomplete);

    // Exactly 2104 bytes still fit.
    frame.erase(frame.begin() + 1);
    // Removing one 0x41 from the body means subtracting 0x41 from the checksum, which is the last
    // byte.
    frame.back() = std::uint8_t(sum - 0x41);
    const Frame::ParseResult fits = Frame::ParseFrame(frame);
    ASSERT_EQ(fits.status, Frame::ParseResult::Received);
    EXPECT_EQ(fits.ndu.Length, TNduBuffer::MaxLength);
}

TEST(CcfpDefaultModeLayer, RecognisesWholeBufferAnswers)
{
    struct Case
    {
        Layer::ExchangeKind kind;
        Bytes buffer;
        Layer::ExchangeResult result;
    };
    const Bytes frame {0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x41};
    const Bytes badFrame {0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x40};
    // Recognise judges the whole buffer against what the exchange kind allows, unlike ParseFrame:
    // {0x15, 0x03} refuses a poll but the same with a trailing 0x00 is NoAnswer. After a frame
    // acknowledgement or a checksum error, 0x10 0x17 with any third byte ends the transmission.
    // After a send request only {0x15, 0x00} and {0x15, 0x01} refuse, while {0x15, 0x02} and
    // {0x15, 0x03} are not answers. After a data frame only {0x00, 0x06} accepts. The five-byte
    // poll answer would parse as a frame holding {0x20} with checksum 0x20.
    const Case cases[] = {
        {Layer::Poll, {0x15, 0x03}, Layer::Refused},
        {Layer::Poll, {0x15, 0x03, 0x00}, Layer::NoAnswer},
        {Layer::Poll, {0x15}, Layer::NoAnswer},
        {Layer::Poll, frame, Layer::FrameReceived},
        {Layer::Poll, badFrame, Layer::FrameCorrupted},
        // Shorter than 7 bytes: never examined as a frame.
        {Layer::Poll, {0x80, 0x20, 0x10, 0x1E, 0x20}, Layer::NoAnswer},
        {Layer::Poll, {0x10, 0x17, 0x00}, Layer::NoAnswer},
        {Layer::FrameAcknowledgement, {0x10, 0x17, 0x00}, Layer::EndOfTransmission},
        {Layer::FrameAcknowledgement, {0x10, 0x17, 0xAB}, Layer::EndOfTransmission},
        {Layer::FrameAcknowledgement, {0x10, 0x17}, Layer::NoAnswer},
        {Layer::FrameAcknowledgement, frame, Layer::FrameReceived},
        {Layer::ChecksumError, {0x10, 0x17, 0x05}, Layer::EndOfTransmission},
        {Layer::ChecksumError, badFrame, Layer::FrameCorrupted},
        {Layer::ChecksumError, {0x15, 0x03}, Layer::NoAnswer},
        {Layer::SendRequest, {0x06}, Layer::GoAhead},
        {Layer::SendRequest, {0x06, 0x06}, Layer::NoAnswer},
        {Layer::SendRequest, {0x15, 0x00}, Layer::Refused},
        {Layer::SendRequest, {0x15, 0x01}, Layer::Refused},
        {Layer::SendRequest, {0x15, 0x02}, Layer::NoAnswer},
        {Layer::SendRequest, {0x15, 0x03}, Layer::NoAnswer},
        {Layer::Resynchronise, {0x10, 0x17, 0x00}, Layer::EndOfTransmission},
        {Layer::Resynchronise, {0x10, 0x17, 0x00, 0x00}, Layer::NoAnswer},
        {Layer::Resynchronise, frame, Layer::NoAnswer},
        {Layer::DataFrame, {0x00, 0x06}, Layer::FrameAccepted},
        {Layer::DataFrame, {0x80, 0x06}, Layer::NoAnswer},
        {Layer::DataFrame, {0x15, 0x02}, Layer::Refused},
        {Layer::DataFrame, {0x06}, Layer::NoAnswer},
    };
    for (const Case &c : cases) {
        // Fresh outputs for each case; they are checked only when the expected result is
        // FrameReceived.
        TNduBuffer ndu;
        std::uint8_t headerBit = 0;
        EXPECT_EQ(Layer::Recognise(c.kind, c.buffer, &ndu, &headerBit), c.result)
            << "kind " << c.kind << " buffer of " << c.buffer.size() << " bytes";
        if (c.result == Layer::FrameReceived) {
            EXPECT_EQ(nduBytes(ndu), (Bytes {0x20, 0x21, 0x00}));
            EXPECT_EQ(headerBit, 0x80);
        }
    }
}

TEST(CcfpDefaultModeLayer, AdaptsResponseTimeout)
{
    const Layer::Timing timing;
    std::uint32_t timeout = timing.InitialResponseTimeoutMs;
    // An answer 20 ms after sending takes the default initial timeout to 1020 ms.
    timeout = Layer::AdaptedTimeout(timeout, true, 20, timing);
    EXPECT_EQ(timeout, 1020u);
    // Each miss is passed the current timeout as its elapsed time and adds 500 ms while the
    // timeout is below 3000: 2520 becomes 3020, which then stays.
    const std::uint32_t misses[] = {1520, 2020, 2520, 3020, 3020};
    for (const std::uint32_t expected : misses) {
        timeout = Layer::AdaptedTimeout(timeout, false, timeout, timing);
        EXPECT_EQ(timeout, expected);
    }
    // A slow answer leaves it; a fast one brings it down again.
    EXPECT_EQ(Layer::AdaptedTimeout(3020, true, 50, timing), 3020u);
    EXPECT_EQ(Layer::AdaptedTimeout(3020, true, 49, timing), 1049u);
    // From 3000 upward a miss changes nothing.
    EXPECT_EQ(Layer::AdaptedTimeout(3000, false, 3000, timing), 3000u);
    // 2999 is still below 3000, so it grows by a full 500 and passes the limit to 3499.
    EXPECT_EQ(Layer::AdaptedTimeout(2999, false, 2999, timing), 3499u);
}

} // namespace
