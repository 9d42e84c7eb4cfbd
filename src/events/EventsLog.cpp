/*
 * Defines the lcEvents logging category that event-layer code logs under.
 */
#include "EventsLog.h"

Q_LOGGING_CATEGORY(lcEvents, "halvo.events")
