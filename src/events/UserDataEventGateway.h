#pragma once

#include "events/EventFamily.h"
#include "events/UserDataMessages.h"

// The user data family, event code 0x22.
class TUserDataEventGateway : public TEventFamily<0x22, TUserDataMessages>
{
};
