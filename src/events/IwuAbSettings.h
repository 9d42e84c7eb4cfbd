#pragma once

#include <array>
#include <cstdint>

// The analogue (AB) line settings of one IWU line card: 61 bytes kept byte
// for byte as the server sent them, so a write sends back exactly what was
// read apart from the fields changed. The 16-bit fields are little-endian.
enum class TAbField : std::uint8_t {
    RingerMaxFrequency, // Hz
    RingerMinFrequency, // Hz
    RingerPeriods,
    ClipType, // 1 Bell core, 2 DTMF
    FskClipTimeout, // ms
    FskClipSeizure, // bits
    FskClipMark, // bits
    DtmfTxToneOnTime, // ms
    DtmfTxTonePauseTime, // ms
    DtmfTxLevelOffset, // dB, signed
    RecallLoopBreakTime, // ms
    // The same field the report shows as the dial tone detect time.
    RingTimeout, // ms
    DialToneDetectTimeout, // ms
    FrequencyBand,
    BusyTonePeriods,
    GainTx, // dB, signed
    GainRx, // dB, signed
    LineEchoCanceller, // 1 on
    NlpState, // 1 on
    NlpMode, // 0 limits, 1 reserved, 2 sign noise, 3 white noise
    CptBusyLowFrequency, // Hz
    CptBusyHighFrequency, // Hz
    CptBusyToneOnTime, // ms
    CptBusyTonePauseTime, // ms
    CptDialLowFrequency, // Hz
    CptDialHighFrequency, // Hz
    CptDialToneOnTime, // ms
    CptDialTonePauseTime, // ms
    CptDetectTolerance, // ms
    Count
};

struct TIwuAbSettings
{
    static constexpr std::size_t Size = 61;
    static constexpr std::size_t ShelfOffset = 0;
    static constexpr std::size_t CardOffset = 1;
    // A byte the server's confirm carries; every write puts this in it.
    static constexpr std::size_t CarriedByteOffset = 2;
    static constexpr std::uint8_t WrittenCarriedByte = 0xFF;
    static constexpr std::size_t FirstFieldOffset = 3;
    static constexpr std::size_t FieldWidth = 2;

    std::array<std::uint8_t, Size> Bytes {};

    // 0 in a record never read (a position without a card).
    std::uint8_t Shelf() const { return Bytes[ShelfOffset]; }
    std::uint8_t Card() const { return Bytes[CardOffset]; }

    static constexpr std::size_t OffsetOf(TAbField field)
    {
        return FirstFieldOffset + FieldWidth * std::size_t(field);
    }
    static constexpr bool IsSigned(TAbField field)
    {
        return field == TAbField::DtmfTxLevelOffset || field == TAbField::GainTx || field == TAbField::GainRx;
    }

    // Signed fields as -32768 to 32767, the others as 0 to 65535.
    int Value(TAbField field) const;
    // Throws ERequestError for a value the field cannot hold.
    void SetValue(TAbField field, int value);

    bool operator==(const TIwuAbSettings &) const = default;
};

static_assert(TIwuAbSettings::OffsetOf(TAbField::Count) == TIwuAbSettings::Size);
