#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Offset (from the event code) and length of secret bytes inside one NDU.
struct TNduByteRange
{
    std::size_t Offset = 0;
    std::size_t Length = 0;

    bool operator==(const TNduByteRange &) const = default;
};

// Tells which bytes of an NDU are secret. It may be given an NDU cut short
// (the part seen so far); whether a byte is secret must follow from the bytes
// up to it, as it does for text fields.
using TNduSecretRanges = std::function<std::vector<TNduByteRange>(std::span<const std::uint8_t> ndu)>;

// Hides secret NDU bytes (passwords) in raw line traffic before anyone shows
// or stores it. One masker per direction: it follows the stream across chunks,
// finds the NDUs in it (default mode frames on serial lines, unframed NDUs cut
// by their length field on Telnet) and shows each secret range as a fixed run
// of MaskByte, whatever its length on the line (escapes included): a range of
// the NDU header (its length field) as wide as the field, any other as
// MaskedSecretLength. A frame's checksum shows as one MaskByte when the frame
// carries a secret. Line bytes that carry no secret pass unchanged.
class TLineSecretMasker
{
public:
    enum class Framing { DefaultMode, Unframed };
    static constexpr std::uint8_t MaskByte = '*';
    // Every secret shows as this many MaskBytes, so nothing shown tells its
    // length.
    static constexpr std::size_t MaskedSecretLength = 8;
    // What becomes of one line byte: kept, or replaced by that many
    // MaskBytes (0: dropped, another byte of its secret shows the mask).
    static constexpr int KeepByte = -1;
    using TMasking = std::vector<int>;

    TLineSecretMasker(Framing framing, TNduSecretRanges ranges);

    Framing framing() const { return FFraming; }

    // Judges each byte of the chunk, continuing the stream of earlier
    // chunks. Maskings of one chunk by several maskers combine by taking the
    // larger value per byte.
    TMasking Judge(std::span<const std::uint8_t> chunk);
    // The chunk as it may be shown.
    std::vector<std::uint8_t> Mask(std::span<const std::uint8_t> chunk);
    static std::vector<std::uint8_t> Apply(std::span<const std::uint8_t> chunk, const TMasking &masking);
    // Forgets a partly seen NDU, for example when the line changes mode.
    void Reset();

    // One whole NDU as it may be shown: each secret data range as
    // MaskedSecretLength MaskBytes, and a secret length field rewritten to
    // the length shown. masked, when given, flags the mask bytes.
    static std::vector<std::uint8_t> MaskNdu(std::span<const std::uint8_t> ndu,
                                             const TNduSecretRanges &ranges,
                                             std::vector<bool> *masked = nullptr);
    // How many MaskBytes stand for a secret range.
    static std::size_t ShownLength(const TNduByteRange &range);

private:
    enum class State {
        Idle,
        Argument,
        IdleDle,
        Header,
        Data,
        DataDle,
        Checksum,
        ChecksumDle,
        UnframedHead,
        UnframedData,
    };

    struct TCarrier
    {
        std::size_t ChunkPosition = 0;
        std::size_t NduOffset = 0;
    };

    void StepDefaultMode(std::span<const std::uint8_t> chunk, std::size_t position, TMasking &masking);
    // Returns false when the rest of the chunk is to be dropped.
    bool StepUnframed(std::span<const std::uint8_t> chunk, std::size_t position, TMasking &masking);
    void StartNdu();
    void AddNduByte(std::size_t position, std::uint8_t byte);
    void MaskCarriers(TMasking &masking, bool pendingDle);
    void MaskChecksum(TMasking &masking, std::size_t position, bool escaped) const;

    Framing FFraming;
    TNduSecretRanges FRanges;
    State FState;
    std::vector<std::uint8_t> FNdu;
    // Line bytes of this chunk that carry bytes of the current NDU.
    std::vector<TCarrier> FCarriers;
    bool FNduHasSecret = false;
    // Offsets of the current NDU's secret ranges whose mask was shown.
    std::vector<std::size_t> FShownRanges;
    std::size_t FUnframedLength = 0;
};
