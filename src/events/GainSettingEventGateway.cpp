/*
 * Builds the gain setting family's request NDUs. Each builder packs its arguments into a small
 * byte array and hands it with a sub-event code to Request, which adds the family's event code.
 * Only the card requests check shelf and card; user requests send the PPID low byte first.
 */
#include "GainSettingEventGateway.h"

#include "foundation/Translation.h"

namespace {

constexpr unsigned ByteBits = 8;

// Rejects 0 and anything above 8 with ERequestError before an NDU is built, so no request is made
// for an impossible card.
void CheckShelfAndCard(std::uint8_t shelf, std::uint8_t card)
{
    const auto inRange = [](std::uint8_t value) {
        return value >= TGainSettingEventGateway::MinShelfOrCard
            && value <= TGainSettingEventGateway::MaxShelfOrCard;
    };
    if (!inRange(shelf) || !inRange(card))
        throw ERequestError(
            Tr("Shelf %1, card %2: both must be from 1 to 8.").arg(shelf).arg(card).toStdString());
}

// Low and High split a 16-bit value for little-endian wire order: 0x1234 gives 0x34 then 0x12.
std::uint8_t Low(std::uint16_t value)
{
    return std::uint8_t(value);
}

std::uint8_t High(std::uint16_t value)
{
    return std::uint8_t(value >> ByteBits);
}

} // namespace

TEventNduPtr TGainSettingEventGateway::Request(std::uint8_t subEvent, std::span<const std::uint8_t> data)
{
    return NewNduWithData(EventCode, subEvent, 0, data);
}

TEventNduPtr TGainSettingEventGateway::SystemGainReadReq() const
{
    return Request(SystemGainReadReqCode);
}

TEventNduPtr TGainSettingEventGateway::IwuCardGainReadReq(std::uint8_t shelf, std::uint8_t card) const
{
    CheckShelfAndCard(shelf, card);
    const std::uint8_t data[] = {shelf, card};
    return Request(IwuCardGainReadReqCode, data);
}

TEventNduPtr TGainSettingEventGateway::IwuCardGainWriteReq(const TIwuCardGain &gain) const
{
    CheckShelfAndCard(gain.Shelf, gain.Card);
    // Five bytes in confirm order. The signed gains go out as their two's-complement bytes, so -6
    // dB is sent as 0xFA.
    const std::uint8_t data[]
        = {gain.Shelf, gain.Card, CardGainWriteMarker, std::uint8_t(gain.TxGain), std::uint8_t(gain.RxGain)};
    return Request(IwuCardGainWriteReqCode, data);
}

TEventNduPtr TGainSettingEventGateway::UserGainReadReq(std::uint16_t ppid) const
{
    const std::uint8_t data[] = {Low(ppid), High(ppid)};
    return Request(UserGainReadReqCode, data);
}

TEventNduPtr TGainSettingEventGateway::UserGainWriteReq(const TUserGain &gain) const
{
    const std::uint8_t data[]
        = {Low(gain.Ppid), High(gain.Ppid), std::uint8_t(gain.TxGain), std::uint8_t(gain.RxGain)};
    return Request(UserGainWriteReqCode, data);
}
