#include "link/LineSecretMasker.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The password request (event 20, sub-event 25) carries the password as
// its first text; a stand-in for the event layer's table.
std::vector<TNduByteRange> passwordRanges(std::span<const std::uint8_t> ndu)
{
    if (ndu.size() <= 4 || ndu[0] != 0x20 || ndu[1] != 0x25)
        return {};
    const auto end = std::find(ndu.begin() + 4, ndu.end(), std::uint8_t(0));
    return {{4, std::size_t(end - ndu.begin()) - 4}};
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
        Bytes first(line.begin(), line.begin() + std::ptrdiff_t(cut));
        Bytes second(line.begin() + std::ptrdiff_t(cut), line.end());
        masker.Mask(first);
        masker.Mask(second);
        EXPECT_EQ(concat({first, second}), expected) << "cut after " << cut << " bytes";
    }
}

const Bytes poll {0x05, 0x31};
const Bytes sendRequest {0x05, 0x32};
const Bytes endOfTransmission {0x10, 0x17, 0x00};
// Password "pw", 0x10: the 0x10 is doubled on the line; checksum 0x40.
const Bytes passwordFrame {0x00, 0x20, 0x25, 0x04, 0x00, 0x70, 0x77, 0x10, 0x10, 0x00, 0x10, 0x1E, 0x40};
const Bytes passwordFrameMasked {0x00, 0x20, 0x25, 0x04, 0x00, '*', '*', '*', '*', 0x00, 0x10, 0x1E, '*'};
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
    const Bytes passwordMasked {0x20, 0x25, 0x03, 0x00, '*', '*', 0x00};
    const Bytes empty {0x20, 0x02, 0x00, 0x00};
    // Carries 20 25 as data: only a header makes a password request.
    const Bytes other {0x20, 0x01, 0x03, 0x00, 0x20, 0x25, 0x41};
    expectMaskedAtEverySplit(TLineSecretMasker::Framing::Unframed, concat({other, empty, password, other}),
                             concat({other, empty, passwordMasked, other}));
}

TEST(LineSecretMaskerTest, UnframedStartsAgainAtTheNextChunkAfterAnImpossibleLength)
{
    TLineSecretMasker masker(TLineSecretMasker::Framing::Unframed, passwordRanges);
    Bytes broken {0x20, 0x01, 0x35, 0x08, 0x20, 0x25, 0x02, 0x00, 'x', 0x00};
    const Bytes brokenCopy = broken;
    masker.Mask(broken);
    EXPECT_EQ(broken, brokenCopy);
    Bytes password {0x20, 0x25, 0x02, 0x00, 'x', 0x00};
    masker.Mask(password);
    EXPECT_EQ(password, Bytes({0x20, 0x25, 0x02, 0x00, '*', 0x00}));
}

TEST(LineSecretMaskerTest, ResetForgetsAFrameUnderWay)
{
    TLineSecretMasker masker(TLineSecretMasker::Framing::DefaultMode, passwordRanges);
    Bytes start {0x00, 0x20, 0x25, 0x04, 0x00, 0x70};
    masker.Mask(start);
    EXPECT_EQ(start.back(), '*');
    masker.Reset();
    Bytes text {'o', 'k', 0x0D, 0x0A};
    const Bytes textCopy = text;
    masker.Mask(text);
    EXPECT_EQ(text, textCopy);
}

TEST(LineSecretMaskerTest, MaskNduHidesTheRangesOfAWholeNdu)
{
    Bytes ndu {0x20, 0x25, 0x04, 0x00, 's', 'e', 'c', 0x00};
    TLineSecretMasker::MaskNdu(ndu, passwordRanges);
    EXPECT_EQ(ndu, Bytes({0x20, 0x25, 0x04, 0x00, '*', '*', '*', 0x00}));
    Bytes other {0x20, 0x01, 0x02, 0x00, 0x41, 0x07};
    const Bytes otherCopy = other;
    TLineSecretMasker::MaskNdu(other, passwordRanges);
    EXPECT_EQ(other, otherCopy);
}

} // namespace
