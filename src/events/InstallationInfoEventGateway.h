#pragma once

#include "events/EventFamily.h"
#include "events/InstallationInfoMessages.h"

// The installation info family, event code 0x34.
class TInstallationInfoEventGateway : public TEventFamily<0x34, TInstallationInfoMessages>
{
};
