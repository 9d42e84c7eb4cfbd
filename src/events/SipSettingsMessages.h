#pragma once

#include "events/MessageList.h"

// Messages of the SIP settings family (event code 0x37) that the tool decodes.
using TSipSettingsMessages = TMessageList<>;
