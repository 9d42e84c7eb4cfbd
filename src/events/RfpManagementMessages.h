#pragma once

#include "events/MessageList.h"

// Messages of the RFP management family (event code 0x30) that the tool decodes.
using TRfpManagementMessages = TMessageList<>;
