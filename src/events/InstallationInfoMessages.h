#pragma once

#include "events/MessageList.h"

// Messages of the installation info family (event code 0x34) that the tool decodes.
using TInstallationInfoMessages = TMessageList<>;
