#pragma once

#include "events/EventFamily.h"
#include "events/RfpManagementMessages.h"

// The RFP management family, event code 0x30.
class TRfpManagementEventGateway : public TEventFamily<0x30, TRfpManagementMessages>
{
};
