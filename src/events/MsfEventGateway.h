#pragma once

#include "events/EventFamily.h"
#include "events/MsfMessages.h"

// The MSF family, event code 0x21.
class TMsfEventGateway : public TEventFamily<0x21, TMsfMessages>
{
};
