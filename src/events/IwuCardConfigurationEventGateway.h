#pragma once

#include "events/EventFamily.h"
#include "events/IwuCardConfigurationMessages.h"

// The IWU card configuration family, event code 0x35.
class TIwuCardConfigurationEventGateway : public TEventFamily<0x35, TIwuCardConfigurationMessages>
{
};
