#pragma once

#include "events/EventFamily.h"
#include "events/TraceMessages.h"

// The trace family, event code 0x33.
class TTraceEventGateway : public TEventFamily<0x33, TTraceMessages>
{
};
