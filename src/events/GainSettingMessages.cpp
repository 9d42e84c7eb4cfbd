/*
 * Reads gain confirms from the NDU reader into their structs and formats them as short text.
 * Fixed-layout confirms check their length first, so a short one throws ENduReadError before any
 * field changes.
 */
#include "GainSettingMessages.h"

namespace {

void RequireAtLeast(const TNduReader &reader, std::size_t count)
{
    if (reader.size() < count)
        throw ENduReadError("Data shorter than the message.");
}

// Reinterprets the byte as signed dB: 0xFA reads as -6.
std::int8_t Gain(TNduReader &reader)
{
    return std::int8_t(reader.byte());
}

QString Gains(std::int8_t tx, std::int8_t rx)
{
    return QStringLiteral("tx=%1 rx=%2").arg(tx).arg(rx);
}

} // namespace

void TSystemGainCfm::Decode(TNduReader &reader)
{
    // DataLength 2 covers the tx and rx bytes read below.
    RequireAtLeast(reader, DataLength);
    TxGain = Gain(reader);
    RxGain = Gain(reader);
}

QString TSystemGainCfm::Describe() const
{
    return Gains(TxGain, RxGain);
}

void TIwuCardGainCfm::Decode(TNduReader &reader)
{
    RequireAtLeast(reader, DataLength);
    Shelf = reader.byte();
    Card = reader.byte();
    Further = reader.byte();
    TxGain = Gain(reader);
    RxGain = Gain(reader);
}

QString TIwuCardGainCfm::Describe() const
{
    return QStringLiteral("shelf=%1 card=%2 ").arg(Shelf).arg(Card) + Gains(TxGain, RxGain);
}

void TUserGainCfm::Decode(TNduReader &reader)
{
    RequireAtLeast(reader, DataLength);
    Ppid = reader.word();
    TxGain = Gain(reader);
    RxGain = Gain(reader);
}

QString TUserGainCfm::Describe() const
{
    return QStringLiteral("ppid=%1 ").arg(Ppid) + Gains(TxGain, RxGain);
}

void TMultiUserReadCfm::Decode(TNduReader &reader)
{
    RequireAtLeast(reader, MinDataLength);
    Value = reader.word();
    constexpr std::size_t pairSize = 2;
    // Only whole pairs are read: with 5 bytes remaining after Value, count is 2 and the last byte
    // stays unread.
    const std::size_t count = reader.remaining() / pairSize;
    Pairs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t first = reader.byte();
        Pairs.push_back({first, reader.byte()});
    }
}

QString TMultiUserReadCfm::Describe() const
{
    return QStringLiteral("value=%1 pairs=%2").arg(Value).arg(PairCount());
}
