#pragma once

#include "events/MessageList.h"

// Messages of the system options family (event code 0x24) that the tool decodes.
using TSystemOptionsMessages = TMessageList<>;
