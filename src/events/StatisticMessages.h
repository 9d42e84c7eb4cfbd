#pragma once

#include "events/MessageList.h"

// Messages of the statistic family (event code 0x28) that the tool decodes.
using TStatisticMessages = TMessageList<>;
