#pragma once
#include "events/DecodedEvent.h"
#include <QString>

// The decoded fields of the IWU card configuration, installation info and
// SIP settings confirms on one line, for monitors and halvo-cli; empty for
// other messages. Passwords show as eight "*".
namespace ConfigurationNduFields {
QString Fields(const TDecodedEvent &event);
} // namespace ConfigurationNduFields
