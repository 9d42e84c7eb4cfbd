#pragma once

#include "events/EventFamily.h"
#include "events/IwuCardConfigurationMessages.h"

// The IWU card configuration family, event code 0x35: the analogue line
// settings of each line card, addressed by shelf and card.
class TIwuCardConfigurationEventGateway : public TEventFamily<0x35, TIwuCardConfigurationMessages>
{
public:
    enum SubEvent : std::uint8_t {
        IwuAbSettingReadReqCode = 0x20,
        IwuAbSettingWriteReqCode = 0x21,
        IwuAbSettingDefaultReqCode = 0x23,
    };

    // Shelf and card 0 in the default request: every card.
    static constexpr std::uint8_t AllCards = 0;

    TEventNduPtr IwuAbSettingReadReq(std::uint8_t shelf, std::uint8_t card) const;
    // The record as read, its carried byte replaced by 0xFF.
    TEventNduPtr IwuAbSettingWriteReq(const TIwuAbSettings &settings) const;
    TEventNduPtr IwuAbSettingDefaultReq(std::uint8_t shelf, std::uint8_t card) const;
};
