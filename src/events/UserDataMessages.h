#pragma once

#include "events/MessageList.h"

// Messages of the user data family (event code 0x22) that the tool decodes.
using TUserDataMessages = TMessageList<>;
