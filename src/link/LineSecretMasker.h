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
// by their length field on Telnet) and replaces every line byte that carries
// a secret NDU byte with MaskByte. A frame's checksum is masked with the
// secret it sums up. Line bytes that carry no NDU pass unchanged.
class TLineSecretMasker
{
public:
    enum class Framing { DefaultMode, Unframed };
    static constexpr std::uint8_t MaskByte = '*';

    TLineSecretMasker(Framing framing, TNduSecretRanges ranges);

    Framing framing() const { return FFraming; }

    // Masks the chunk in place, continuing the stream of earlier chunks.
    void Mask(std::span<std::uint8_t> chunk);
    // Forgets a partly seen NDU, for example when the line changes mode.
    void Reset();

    // Masks the secret bytes of one whole NDU in place.
    static void MaskNdu(std::span<std::uint8_t> ndu, const TNduSecretRanges &ranges);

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

    void StepDefaultMode(std::span<std::uint8_t> chunk, std::size_t position);
    // Returns false when the rest of the chunk is to be dropped.
    bool StepUnframed(std::span<std::uint8_t> chunk, std::size_t position);
    void StartNdu();
    void AddNduByte(std::size_t position, std::uint8_t byte);
    void MaskCarriers(std::span<std::uint8_t> chunk, bool pendingDle);
    void MaskChecksum(std::span<std::uint8_t> chunk, std::size_t position) const;

    Framing FFraming;
    TNduSecretRanges FRanges;
    State FState;
    std::vector<std::uint8_t> FNdu;
    // Line bytes of this chunk that carry bytes of the current NDU.
    std::vector<TCarrier> FCarriers;
    bool FNduHasSecret = false;
    std::size_t FUnframedLength = 0;
};
