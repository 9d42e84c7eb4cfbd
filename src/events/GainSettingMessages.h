#pragma once

#include "events/MessageList.h"

// Messages of the gain setting family (event code 0x36) that the tool decodes.
using TGainSettingMessages = TMessageList<>;
