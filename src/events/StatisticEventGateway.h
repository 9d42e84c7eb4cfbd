#pragma once

#include "events/EventFamily.h"
#include "events/StatisticMessages.h"

// The statistic family, event code 0x28.
class TStatisticEventGateway : public TEventFamily<0x28, TStatisticMessages>
{
};
