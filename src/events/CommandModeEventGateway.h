#pragma once

#include "events/CommandModeMessages.h"
#include "events/EventFamily.h"

#include <string>

// The Command mode family, event code 0x31: a line of text to the server's
// command interpreter and its text answers back.
class TCommandModeEventGateway : public TEventFamily<0x31, TCommandModeMessages>
{
public:
    enum SubEvent : std::uint8_t { CommandModeTextReqCode = 0x20 };

    // The text and its 0 byte; the caller appends CR LF to what the user typed.
    TEventNduPtr CommandModeTextReq(const std::string &text) const;
};
