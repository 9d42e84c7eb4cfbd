#pragma once

#include "events/MessageList.h"

// Messages of the IWU card configuration family (event code 0x35) that the tool decodes.
using TIwuCardConfigurationMessages = TMessageList<>;
