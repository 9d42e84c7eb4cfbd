#pragma once

#include "events/ControlMessages.h"
#include "events/EventFamily.h"
#include "events/RequestError.h"

#include <string>

// The Control family, event code 0x20: the login handshake and the server's
// complaints about requests it cannot serve.
class TControlEventGateway : public TEventFamily<0x20, TControlMessages>
{
public:
    enum SubEvent : std::uint8_t { EnterPassWordReqCode = 0x25 };
    static constexpr std::size_t MaxPasswordLength = 20;

    static constexpr TSecretField SecretFields[] = {
        {EnterPassWordReqCode, &MessageSecrets::SecretTexts<0, 0, 1>},
    };

    // The password and its 0 byte. A password longer than MaxPasswordLength
    // does not fit the request and throws ERequestError; it is never cut.
    TEventNduPtr EnterPassWordReq(const std::string &password) const;
};
