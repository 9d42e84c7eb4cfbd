#pragma once

#include "events/EventFamily.h"
#include "events/GainSettingMessages.h"

// The gain setting family, event code 0x36.
class TGainSettingEventGateway : public TEventFamily<0x36, TGainSettingMessages>
{
};
