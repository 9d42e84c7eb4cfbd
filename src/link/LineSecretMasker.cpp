#include "LineSecretMasker.h"

#include "link/CcfpDefaultModeFrame.h"
#include "link/EventNdu.h"
#include "link/NduBuffer.h"

#include <algorithm>
#include <utility>

using namespace CcfpDefaultModeFrame;

namespace {

bool isSecret(const std::vector<TNduByteRange> &ranges, std::size_t offset)
{
    return std::any_of(ranges.begin(), ranges.end(), [offset](const TNduByteRange &range) {
        return offset >= range.Offset && offset - range.Offset < range.Length;
    });
}

} // namespace

TLineSecretMasker::TLineSecretMasker(Framing framing, TNduSecretRanges ranges)
    : FFraming(framing),
      FRanges(std::move(ranges)),
      FState(framing == Framing::DefaultMode ? State::Idle : State::UnframedHead)
{
}

void TLineSecretMasker::Reset()
{
    FState = FFraming == Framing::DefaultMode ? State::Idle : State::UnframedHead;
    FNdu.clear();
    FCarriers.clear();
    FNduHasSecret = false;
}

void TLineSecretMasker::Mask(std::span<std::uint8_t> chunk)
{
    for (std::size_t position = 0; position < chunk.size(); ++position) {
        if (FFraming == Framing::DefaultMode) {
            StepDefaultMode(chunk, position);
        } else if (!StepUnframed(chunk, position)) {
            MaskCarriers(chunk, false);
            Reset();
            return;
        }
    }
    // Bytes of an NDU still under way are judged by what has been seen; a
    // trailing DLE may yet turn out to be a doubled 0x10 data byte.
    MaskCarriers(chunk, FState == State::DataDle);
}

void TLineSecretMasker::MaskNdu(std::span<std::uint8_t> ndu, const TNduSecretRanges &ranges)
{
    if (!ranges)
        return;
    for (const TNduByteRange &range : ranges(ndu)) {
        const std::size_t begin = std::min(range.Offset, ndu.size());
        const std::size_t end = begin + std::min(range.Length, ndu.size() - begin);
        std::fill(ndu.begin() + std::ptrdiff_t(begin), ndu.begin() + std::ptrdiff_t(end), MaskByte);
    }
}

// The PC's and the server's sequences are short and start with a known byte;
// anything else starts a data frame (header byte, stuffed NDU, DLE RS,
// stuffed checksum). "h 06" is an acknowledgement, as no event code is 06.
void TLineSecretMasker::StepDefaultMode(std::span<std::uint8_t> chunk, std::size_t position)
{
    const std::uint8_t byte = chunk[position];
    switch (FState) {
    case State::Idle:
        if (byte == Enq || byte == Nak)
            FState = State::Argument;
        else if (byte == Dle)
            FState = State::IdleDle;
        else if (byte != Ack)
            FState = State::Header;
        break;
    case State::Argument:
        FState = State::Idle;
        break;
    case State::IdleDle:
        FState = byte == Etb ? State::Argument : State::Idle;
        break;
    case State::Header:
        if (byte == Ack) {
            FState = State::Idle;
            break;
        }
        StartNdu();
        FState = State::Data;
        [[fallthrough]];
    case State::Data:
        if (byte == Dle) {
            // Carries the next NDU byte if it is a doubled 0x10.
            FCarriers.push_back({position, FNdu.size()});
            FState = State::DataDle;
        } else {
            AddNduByte(position, byte);
        }
        break;
    case State::DataDle:
        if (byte == Rs) {
            if (!FCarriers.empty() && FCarriers.back().ChunkPosition + 1 == position)
                FCarriers.pop_back();
            MaskCarriers(chunk, false);
            FState = State::Checksum;
        } else {
            AddNduByte(position, byte);
            FState = State::Data;
        }
        break;
    case State::Checksum:
        MaskChecksum(chunk, position);
        FState = byte == Dle ? State::ChecksumDle : State::Idle;
        break;
    case State::ChecksumDle:
        MaskChecksum(chunk, position);
        FState = State::Idle;
        break;
    case State::UnframedHead:
    case State::UnframedData:
        break;
    }
    if (FNdu.size() > TNduBuffer::MaxLength) {
        // Not a frame after all (or a broken one): stop following it.
        MaskCarriers(chunk, false);
        Reset();
    }
}

bool TLineSecretMasker::StepUnframed(std::span<std::uint8_t> chunk, std::size_t position)
{
    if (FState == State::UnframedHead && FNdu.empty())
        StartNdu();
    AddNduByte(position, chunk[position]);
    if (FState == State::UnframedHead) {
        if (FNdu.size() < TEventNdu::HeaderSize)
            return true;
        FUnframedLength = FNdu[2] | (FNdu[3] << 8);
        // The link drops everything it holds after an impossible length.
        if (FUnframedLength > TEventNdu::MaxData)
            return false;
        FState = State::UnframedData;
    }
    if (FNdu.size() == TEventNdu::HeaderSize + FUnframedLength) {
        MaskCarriers(chunk, false);
        FNdu.clear();
        FState = State::UnframedHead;
    }
    return true;
}

void TLineSecretMasker::StartNdu()
{
    FNdu.clear();
    FCarriers.clear();
    FNduHasSecret = false;
}

void TLineSecretMasker::AddNduByte(std::size_t position, std::uint8_t byte)
{
    FCarriers.push_back({position, FNdu.size()});
    FNdu.push_back(byte);
}

void TLineSecretMasker::MaskCarriers(std::span<std::uint8_t> chunk, bool pendingDle)
{
    if (FCarriers.empty())
        return;
    if (!FRanges) {
        FCarriers.clear();
        return;
    }
    std::vector<TNduByteRange> ranges;
    if (pendingDle) {
        std::vector<std::uint8_t> probe = FNdu;
        probe.push_back(Dle);
        ranges = FRanges(probe);
    } else {
        ranges = FRanges(FNdu);
    }
    if (!ranges.empty())
        FNduHasSecret = true;
    for (const TCarrier &carrier : FCarriers) {
        if (isSecret(ranges, carrier.NduOffset))
            chunk[carrier.ChunkPosition] = MaskByte;
    }
    FCarriers.clear();
}

void TLineSecretMasker::MaskChecksum(std::span<std::uint8_t> chunk, std::size_t position) const
{
    if (FNduHasSecret)
        chunk[position] = MaskByte;
}
