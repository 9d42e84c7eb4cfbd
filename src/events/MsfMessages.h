#pragma once

#include "events/MessageList.h"

// Messages of the MSF family (event code 0x21) that the tool decodes.
using TMsfMessages = TMessageList<>;
