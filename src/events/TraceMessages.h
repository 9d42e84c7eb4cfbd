#pragma once

#include "events/MessageList.h"

// Messages of the trace family (event code 0x33) that the tool decodes.
using TTraceMessages = TMessageList<>;
