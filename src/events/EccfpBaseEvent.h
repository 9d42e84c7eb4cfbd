#pragma once

#include "events/BaseEvent.h"
#include "events/RequestError.h"
#include "link/EventNdu.h"

#include <cstdint>
#include <span>

// Root of the twelve ECCFP families: the request constructors they share.
class TEccfpBaseEvent : public TBaseEvent
{
public:
    static constexpr std::uint8_t ProtocolVariant = TEventNdu::Eccfp;

    // A request without data: an NDU of exactly the four header bytes.
    static TEventNduPtr NewNdu(std::uint8_t event, std::uint8_t subEvent, std::uint8_t modeSwitch);
    // A request carrying data. Throws ERequestError when the data do not fit
    // an NDU, instead of writing past the record.
    static TEventNduPtr NewNduWithData(std::uint8_t event, std::uint8_t subEvent, std::uint8_t modeSwitch,
                                       std::span<const std::uint8_t> data);
};
