#pragma once
#include "events/DecodedEvent.h"
#include <QByteArray>
#include <QString>

// Texts of one NDU for traffic monitors and logs. Secret bytes (passwords)
// are masked before anything is formatted, whichever side sent them.
namespace NduDescription {
// The NDU's bytes (event code onward) in hex, secret bytes as "**".
QString MaskedHex(const QByteArray &ndu);
// The decoded message's name ("DateAndTimeReadCfm"), the decoder's error
// text for a failed decode, or empty for an NDU that was sent.
QString MessageName(const TDecodedEvent &event);
// The few fields worth showing on one line for the messages a session
// follows (login, refusals, date and time, command text) and of every message
// with a Describe() of its own; empty otherwise.
QString Fields(const TDecodedEvent &event);
} // namespace NduDescription
