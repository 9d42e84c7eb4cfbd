/*
 * Judges each byte of the line stream so that the secret parts of the NDUs in it can be shown
 * masked. It follows either default-mode framing (control sequences, stuffed data frames and
 * checksums) or unframed NDUs (a four-byte header with a data length), collecting each NDU's bytes
 * together with the chunk positions that carried them. The range callback names the secret NDU
 * offsets; the first line byte of each secret is replaced by its whole mask and its other bytes
 * are dropped, and the checksum of an NDU with a secret is masked as well. State carries over from
 * chunk to chunk, so chunks must be judged once each and in line order. MaskNdu applies the same
 * ranges to one whole NDU.
 */
#include "LineSecretMasker.h"

#include "link/CcfpDefaultModeFrame.h"
#include "link/EventNdu.h"
#include "link/NduBuffer.h"

#include <algorithm>
#include <utility>

using namespace CcfpDefaultModeFrame;

namespace {

// The little-endian data length follows the event and sub-event codes.
constexpr std::size_t LengthFieldOffset = 2;

// Written as a difference so that Offset + Length can never overflow; returns the first range
// holding offset, or null.
const TNduByteRange *rangeOf(const std::vector<TNduByteRange> &ranges, std::size_t offset)
{
    const auto found = std::find_if(ranges.begin(), ranges.end(), [offset](const TNduByteRange &range) {
        return offset >= range.Offset && offset - range.Offset < range.Length;
    });
    return found == ranges.end() ? nullptr : &*found;
}

} // namespace

// Default mode begins between sequences; unframed mode begins at an NDU header.
TLineSecretMasker::TLineSecretMasker(Framing framing, TNduSecretRanges ranges)
    : FFraming(framing),
      FRanges(std::move(ranges)),
      FState(framing == Framing::DefaultMode ? State::Idle : State::UnframedHead)
{
}

// Drops the NDU being followed, with its carriers, shown ranges and secret mark.
void TLineSecretMasker::Reset()
{
    FState = FFraming == Framing::DefaultMode ? State::Idle : State::UnframedHead;
    FNdu.clear();
    FCarriers.clear();
    FShownRanges.clear();
    FNduHasSecret = false;
}

// For example, a 2-byte range at offset 2 shows 2 bytes, while any data secret shows
// MaskedSecretLength bytes whatever its real size.
std::size_t TLineSecretMasker::ShownLength(const TNduByteRange &range)
{
    // Header fields have fixed widths; only data fields vary.
    return range.Offset < TEventNdu::HeaderSize ? range.Length : MaskedSecretLength;
}

TLineSecretMasker::TMasking TLineSecretMasker::Judge(std::span<const std::uint8_t> chunk)
{
    // One entry per chunk byte: KeepByte copies it, and any other value is the number of mask
    // bytes that replace it, so 0 drops it.
    TMasking masking(chunk.size(), KeepByte);
    for (std::size_t position = 0; position < chunk.size(); ++position) {
        if (FFraming == Framing::DefaultMode) {
            StepDefaultMode(chunk, position, masking);
        } else if (!StepUnframed(chunk, position, masking)) {
            MaskCarriers(masking, false);
            Reset();
            return masking;
        }
    }
    // Bytes of an NDU still under way are judged by what has been seen; a
    // trailing DLE may yet turn out to be a doubled 0x10 data byte.
    MaskCarriers(masking, FState == State::DataDle);
    return masking;
}

std::vector<std::uint8_t> TLineSecretMasker::Mask(std::span<const std::uint8_t> chunk)
{
    // Judge advances the state, so a chunk passed through Mask must not be judged again.
    return Apply(chunk, Judge(chunk));
}

std::vector<std::uint8_t> TLineSecretMasker::Apply(std::span<const std::uint8_t> chunk,
                                                   const TMasking &masking)
{
    // The result may be longer or shorter than the chunk, and entries past the masking are kept.
    std::vector<std::uint8_t> shown;
    shown.reserve(chunk.size());
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        const int judged = i < masking.size() ? masking[i] : KeepByte;
        if (judged == KeepByte)
            shown.push_back(chunk[i]);
        else
            shown.insert(shown.end(), std::size_t(judged), MaskByte);
    }
    return shown;
}

std::vector<std::uint8_t> TLineSecretMasker::MaskNdu(std::span<const std::uint8_t> ndu,
                                                     const TNduSecretRanges &ranges,
                                                     std::vector<bool> *masked)
{
    std::vector<std::uint8_t> shown;
    std::vector<bool> flags;
    // Without a callback nothing is secret and the NDU comes back unchanged.
    const std::vector<TNduByteRange> secret = ranges ? ranges(ndu) : std::vector<TNduByteRange> {};
    // Net change in the data length. For example, a 30-byte secret shown as M mask bytes adds M -
    // 30.
    std::ptrdiff_t growth = 0;
    bool lengthSecret = false;
    for (std::size_t offset = 0; offset < ndu.size();) {
        const TNduByteRange *range = rangeOf(secret, offset);
        if (!range) {
            shown.push_back(ndu[offset]);
            flags.push_back(false);
            ++offset;
            continue;
        }
        // A range running past the NDU ends with it.
        const std::size_t end = std::min(ndu.size(), range->Offset + range->Length);
        // A header range keeps its bytes here and only marks the length for recomputing.
        if (range->Offset < TEventNdu::HeaderSize) {
            // The length field is rewritten below, not masked.
            lengthSecret = true;
            for (; offset < end; ++offset) {
                shown.push_back(ndu[offset]);
                flags.push_back(false);
            }
            continue;
        }
        const std::size_t count = ShownLength(*range);
        shown.insert(shown.end(), count, MaskByte);
        flags.insert(flags.end(), count, true);
        growth += std::ptrdiff_t(count) - std::ptrdiff_t(end - offset);
        offset = end;
    }
    // The length is rewritten only when a header range was secret; otherwise the original length
    // stays even after data was masked.
    if (lengthSecret && shown.size() >= TEventNdu::HeaderSize) {
        // The length of what is shown; the real one would tell the secret's.
        const std::ptrdiff_t announced = ndu[LengthFieldOffset] | (ndu[LengthFieldOffset + 1] << 8);
        // For example, announced 100 with one 30-byte secret shown as M bytes gives 70 + M,
        // clamped to 0..0xFFFF.
        const auto length = std::uint16_t(std::clamp<std::ptrdiff_t>(announced + growth, 0, 0xFFFF));
        shown[LengthFieldOffset] = std::uint8_t(length & 0xFF);
        shown[LengthFieldOffset + 1] = std::uint8_t(length >> 8);
    }
    // The flags match shown byte for byte and are true where a mask byte was written.
    if (masked)
        *masked = std::move(flags);
    return shown;
}

// The PC's and the server's sequences are short and start with a known byte;
// anything else starts a data frame (header byte, stuffed NDU, DLE RS,
// stuffed checksum). "h 06" is an acknowledgement, as no event code is 06.
void TLineSecretMasker::StepDefaultMode(std::span<const std::uint8_t> chunk, std::size_t position,
                                        TMasking &masking)
{
    const std::uint8_t byte = chunk[position];
    // Enq and Nak take one argument byte, as does DLE ETB; any other DLE pair ends a sequence, a
    // lone Ack is skipped, and anything else is a header byte.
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
        // The header byte was an acknowledgement's. Otherwise the current byte is already the
        // NDU's first byte and is handled as Data.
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
        // A DLE in this chunk left a provisional carrier that carried nothing, so it is removed. A
        // DLE from an earlier chunk was already judged and cleared.
        if (byte == Rs) {
            if (!FCarriers.empty() && FCarriers.back().ChunkPosition + 1 == position)
                FCarriers.pop_back();
            MaskCarriers(masking, false);
            FState = State::Checksum;
        } else {
            // A stuffed 0x10: both the DLE and this byte carry the same NDU offset, so only the
            // first of them shows the mask.
            AddNduByte(position, byte);
            FState = State::Data;
        }
        break;
    case State::Checksum:
        // A checksum that begins with DLE has a second byte.
        MaskChecksum(masking, position, false);
        FState = byte == Dle ? State::ChecksumDle : State::Idle;
        break;
    case State::ChecksumDle:
        MaskChecksum(masking, position, true);
        FState = State::Idle;
        break;
    case State::UnframedHead:
    case State::UnframedData:
        break;
    }
    if (FNdu.size() > TNduBuffer::MaxLength) {
        // Not a frame after all (or a broken one): stop following it.
        MaskCarriers(masking, false);
        Reset();
    }
}

bool TLineSecretMasker::StepUnframed(std::span<const std::uint8_t> chunk, std::size_t position,
                                     TMasking &masking)
{
    // A new NDU begins at its first header byte.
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
    // The complete NDU is judged, then following restarts at the next header; a zero length ends
    // the NDU right after its header.
    if (FNdu.size() == TEventNdu::HeaderSize + FUnframedLength) {
        MaskCarriers(masking, false);
        FNdu.clear();
        FShownRanges.clear();
        FState = State::UnframedHead;
    }
    return true;
}

void TLineSecretMasker::StartNdu()
{
    // Unlike Reset, this leaves the parsing state untouched.
    FNdu.clear();
    FCarriers.clear();
    FShownRanges.clear();
    FNduHasSecret = false;
}

void TLineSecretMasker::AddNduByte(std::size_t position, std::uint8_t byte)
{
    // Each byte remembers the chunk position it came from, so a verdict on its NDU offset can be
    // written back into this chunk's masking.
    FCarriers.push_back({position, FNdu.size()});
    FNdu.push_back(byte);
}

void TLineSecretMasker::MaskCarriers(TMasking &masking, bool pendingDle)
{
    if (FCarriers.empty())
        return;
    if (!FRanges) {
        FCarriers.clear();
        return;
    }
    std::vector<TNduByteRange> ranges;
    // Judged on the NDU seen so far; with a DLE pending, a 0x10 is appended so that a range
    // reaching that byte is already known.
    if (pendingDle) {
        std::vector<std::uint8_t> probe = FNdu;
        probe.push_back(Dle);
        ranges = FRanges(probe);
    } else {
        ranges = FRanges(FNdu);
    }
    // Marks the NDU so that its checksum is masked too.
    if (!ranges.empty())
        FNduHasSecret = true;
    for (const TCarrier &carrier : FCarriers) {
        const TNduByteRange *range = rangeOf(ranges, carrier.NduOffset);
        if (!range)
            continue;
        // The first line byte of a secret shows its whole mask; the rest of
        // it, escapes and later chunks included, shows nothing.
        if (std::find(FShownRanges.begin(), FShownRanges.end(), range->Offset) == FShownRanges.end()) {
            FShownRanges.push_back(range->Offset);
            masking[carrier.ChunkPosition] = int(ShownLength(*range));
        } else {
            masking[carrier.ChunkPosition] = 0;
        }
    }
    // FShownRanges outlives the chunk until the NDU ends, so a secret split across chunks still
    // shows a single mask.
    FCarriers.clear();
}

void TLineSecretMasker::MaskChecksum(TMasking &masking, std::size_t position, bool escaped) const
{
    // One mask whether or not the checksum needed an escape.
    if (FNduHasSecret)
        masking[position] = escaped ? 0 : 1;
}
