#include "link/LineSecretMasker.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The password request (event 20, sub-event 25) carries the password as
// its first text, and its length field is secret with it; a stand-in for
// the event layer's table.
std::vector<TNduByteRange> passwordRanges(std::span<const std::uint8_t> ndu)
{
    if (ndu.size() < 2 || ndu[0] != 0x20 || ndu[1] != 0x25)
        return {};
    std::vector<TNduByteRange> ranges {{2, 2}};
    if (ndu.size() > 4) {
        const auto end = std::find(ndu.begin() + 4, ndu.end(), std::uint8_t(0));
        if (end != ndu.begin() + 4)
            ranges.push_back({4, std::size_t(end - ndu.begin()) - 4});
    }
    return ranges;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Feeds the stream in two chunks cut at every position and checks that the
// masked chunks put together give the expected bytes.
void expectMaskedAtEverySplit(TLineSecretMasker::Framing framing, const Bytes &line, const Bytes &expected)
{
    for (std::size_t cut = 0; cut <= line.size(); ++cut) {
        TLineSecretMasker masker(framing, passwordRanges);
        const Bytes first(line.begin(), line.begin() + std::ptrdiff_t(cut));
        const Bytes second(line.begin() + std::ptrdiff_t(cut), line.end());
        EXPECT_EQ(concat({masker.Mask(first), masker.Mask(second)}), expected)
            << "cut after " << cut << " bytes";
    }
}

const Bytes poll {0x05, 0x31};
const Bytes sendRequest {0x05, 0x32};
const Bytes endOfTransmission {0x10, 0x17, 0x00};
const Bytes mask(TLineSecretMasker::MaskedSecretLength, '*');
// Password "pw", 0x10: the 0x10 is doubled on the line; checksum 0x40. The
// length field shows as two masks, the password as eight, the checksum as one.
const Bytes passwordFrame {0x00, 0x20, 0x25, 0x04, 0x00, 0x70, 0x77, 0x10, 0x10, 0x00, 0x10, 0x1E, 0x40};
const Bytes passwordFrameMasked = concat({{0x00, 0x20, 0x25, '*', '*'}, mask, {0x00, 0x10, 0x1E, '*'}});
const Bytes plainFrame {0x00, 0x01, 0x10, 0x10, 0x02, 0x10, 0x1E, 0x13};

TEST(LineSecretMaskerTest, DefaultModeMasksThePasswordAndItsChecksumWhereverTheChunksAreCut)
{
    expectMaskedAtEverySplit(TLineSecretMasker::Framing::DefaultMode,
                             concat({poll, sendRequest, passwordFrame, endOfTransmission, poll}),
                             concat({poll, sendRequest, passwordFrameMasked, endOfTransmission, poll}));
}

TEST(LineSecretMaskerTest, DefaultModeLeavesOtherTrafficAlone)
{
    // Acknowledgements "h 06" are not frames; a frame with a doubled DLE
    // and one with a doubled checksum pass unchanged.
    const Bytes traffic = concat({{0x80, 0x06, 0x00, 0x06, 0x15, 0x03, 0x06},
                                  plainFrame,
                                  {0x00, 0x08, 0x08, 0x10, 0x1E, 0x10, 0x10},
                                  endOfTransmission});
    expectMaskedAtEverySplit(TLineSecretMasker::Framing::DefaultMode, traffic, traffic);
}

TEST(LineSecretMaskerTest, DefaultModeFindsAPasswordAfterAcknowledgementsAndReceivedFrames)
{
    const Bytes received {0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x41};
    expectMaskedAtEverySplit(TLineSecretMasker::Framing::DefaultMode,
                             concat({received, {0x80, 0x06}, passwordFrame, plainFrame}),
                             concat({received, {0x80, 0x06}, passwordFrameMasked, plainFrame}));
}

TEST(LineSecretMaskerTest, UnframedCutsTheStreamByTheLengthField)
{
    const Bytes password {0x20, 0x25, 0x03, 0x00, 'a', 'b', 0x00};
    const Bytes passwordMasked = concat({{0x20, 0x25, '*', '*'}, mask, {0x00}});
    const Bytes empty {0x20, 0x02, 0x00, 0x00};
    // Carries 20 25 as data: only a header makes a password request.
    const Bytes other {0x20, 0x01, 0x03, 0x00, 0x20, 0x25, 0x41};
    expectMaskedAtEverySplit(TLineSecretMasker::Framing::Unframed, concat({other, empty, password, other}),
                             concat({other, empty, passwordMasked, other}));
}

TEST(LineSecretMaskerTest, UnframedStartsAgainAtTheNextChunkAfterAnImpossibleLength)
{
    TLineSecretMasker masker(TLineSecretMasker::Framing::Unframed, passwordRanges);
    const Bytes broken {0x20, 0x01, 0x35, 0x08, 0x20, 0x25, 0x02, 0x00, 'x', 0x00};
    EXPECT_EQ(masker.Mask(broken), broken);
    const Bytes password {0x20, 0x25, 0x02, 0x00, 'x', 0x00};
    EXPECT_EQ(masker.Mask(password), concat({{0x20, 0x25, '*', '*'}, mask, {0x00}}));
}

TEST(LineSecretMaskerTest, ResetForgetsAFrameUnderWay)
{
    TLineSecretMasker masker(TLineSecretMasker::Framing::DefaultMode, passwordRanges);
    const Bytes start {0x00, 0x20, 0x25, 0x04, 0x00, 0x70};
    EXPECT_EQ(masker.Mask(start), concat({{0x00, 0x20, 0x25, '*', '*'}, mask}));
    masker.Reset();
    const Bytes text {'o', 'k', 0x0D, 0x0A};
    EXPECT_EQ(masker.Mask(text), text);
}

TEST(LineSecretMaskerTest, MaskNduShowsEverySecretAtOneLengthWithAMatchingLengthField)
{
    const Bytes masked = concat({{0x20, 0x25, 0x09, 0x00}, mask, {0x00}});
    for (const std::string password : {"s", "sec", "a password of twenty"}) {
        Bytes ndu {0x20, 0x25, std::uint8_t(password.size() + 1), 0x00};
        ndu.insert(ndu.end(), password.begin(), password.end());
        ndu.push_back(0x00);
        std::vector<bool> flags;
        EXPECT_EQ(TLineSecretMasker::MaskNdu(ndu, passwordRanges, &flags), masked) << password;
        std::vector<bool> expectedFlags(masked.size(), false);
        std::fill(expectedFlags.begin() + 4, expectedFlags.end() - 1, true);
        EXPECT_EQ(flags, expectedFlags);
    }
    const Bytes other {0x20, 0x01, 0x02, 0x00, 0x41, 0x07};
    EXPECT_EQ(TLineSecretMasker::MaskNdu(other, passwordRanges), other);
}

// The same password request for passwords of every length, as a default
// mode frame: 0x10 doubled, checksum after DLE RS.
Bytes frameOf(const std::string &password)
{
    Bytes ndu {0x20, 0x25, std::uint8_t(password.size() + 1), 0x00};
    ndu.insert(ndu.end(), password.begin(), password.end());
    ndu.push_back(0x00);
    Bytes frame {0x00};
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : ndu) {
        frame.push_back(byte);
        if (byte == 0x10)
            frame.push_back(byte);
        sum = std::uint8_t(sum + byte);
    }
    frame.insert(frame.end(), {0x10, 0x1E, sum});
    if (sum == 0x10)
        frame.push_back(sum);
    return frame;
}

TEST(LineSecretMaskerTest, SecretsOfEveryLengthLookTheSameOnTheLine)
{
    const Bytes shown = concat({{0x00, 0x20, 0x25, '*', '*'}, mask, {0x00, 0x10, 0x1E, '*'}});
    // One character; escapes in the length field (15 characters), the text,
    // and the checksum ("p", 0x10, "G" sums to 0x10); one longer than the mask.
    for (const std::string password : {std::string("a"), std::string(15, 'x'), std::string("\x10\x10"),
                                       std::string("p\x10G"), std::string(40, 'y')}) {
        SCOPED_TRACE(password);
        expectMaskedAtEverySplit(TLineSecretMasker::Framing::DefaultMode,
                                 concat({poll, frameOf(password), poll}), concat({poll, shown, poll}));
    }
}

} // namespace
