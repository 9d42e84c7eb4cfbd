/*
 * Delivers the link's events to their receivers. Each fire method returns at once when no receiver
 * is bound, and logs and discards any exception the receiver throws, so a throwing receiver never
 * unwinds into the link; internalError turns a broken assumption into std::logic_error.
 */
#include "link/DataLink.h"

#include <stdexcept>
#include <string>

Q_LOGGING_CATEGORY(lcDataLink, "halvo.link.datalink", QtInfoMsg)

void TDataLink::fireNotice(const NoticeEvent &event)
{
    if (!event)
        return;
    try {
        event(this);
    } catch (...) {
        qCWarning(lcDataLink) << "exception from a link notice receiver discarded";
    }
}

void TDataLink::fireTransmit(TByteView bytes)
{
    if (!OnTransmit)
        return;
    try {
        OnTransmit(this, bytes);
    } catch (...) {
        qCWarning(lcDataLink) << "exception from the transmit receiver discarded";
    }
}

void TDataLink::fireNdu(TNduBufferPtr ndu, Direction direction)
{
    // Without a receiver the buffer is released here.
    if (!OnNdu)
        return;
    try {
        OnNdu(this, std::move(ndu), direction);
    } catch (...) {
        qCWarning(lcDataLink) << "exception from the NDU receiver discarded";
    }
}

void TDataLink::internalError(const char *module, const char *what)
{
    // The message reads "Assertion failed in <module>: <what>".
    throw std::logic_error(std::string("Assertion failed in ") + module + ": " + what);
}
