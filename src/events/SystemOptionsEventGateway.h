#pragma once

#include "events/EventFamily.h"
#include "events/SystemOptionsMessages.h"

// The system options family, event code 0x24.
class TSystemOptionsEventGateway : public TEventFamily<0x24, TSystemOptionsMessages>
{
};
