#pragma once

#include "events/EventFamily.h"
#include "events/SipSettingsMessages.h"

// The SIP settings family, event code 0x37.
class TSipSettingsEventGateway : public TEventFamily<0x37, TSipSettingsMessages>
{
};
