#pragma once

#include "events/EventFamily.h"
#include "events/GainSettingMessages.h"
#include "events/RequestError.h"

#include <cstdint>

// The gain setting family, event code 0x36: the system gain, the gain of each
// IWU line card and of each user. Confirms answer: 0x20 -> 0x22, 0x24 and
// 0x25 -> 0x26, 0x28 and 0x29 -> 0x2A.
class TGainSettingEventGateway : public TEventFamily<0x36, TGainSettingMessages>
{
public:
    enum SubEvent : std::uint8_t {
        SystemGainReadReqCode = 0x20,
        IwuCardGainReadReqCode = 0x24,
        IwuCardGainWriteReqCode = 0x25,
        UserGainReadReqCode = 0x28,
        UserGainWriteReqCode = 0x29,
    };

    // Byte 2 of the card gain write.
    static constexpr std::uint8_t CardGainWriteMarker = 0xFF;
    static constexpr std::uint8_t MinShelfOrCard = 1;
    static constexpr std::uint8_t MaxShelfOrCard = 8;

    TEventNduPtr SystemGainReadReq() const;
    // Shelf and card 1 to 8, else ERequestError.
    TEventNduPtr IwuCardGainReadReq(std::uint8_t shelf, std::uint8_t card) const;
    // The record as read, with byte 2 replaced by CardGainWriteMarker.
    TEventNduPtr IwuCardGainWriteReq(const TIwuCardGain &gain) const;
    TEventNduPtr UserGainReadReq(std::uint16_t ppid) const;
    TEventNduPtr UserGainWriteReq(const TUserGain &gain) const;

private:
    static TEventNduPtr Request(std::uint8_t subEvent, std::span<const std::uint8_t> data = {});
};
