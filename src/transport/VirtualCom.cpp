/*
 * Delivers port events to the receivers set on a TVirtualCom: an unset receiver is skipped, and an
 * exception a receiver throws is caught, logged as a warning under lcVirtualCom and discarded.
 */
#include "VirtualCom.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVirtualCom, "halvo.transport.port", QtInfoMsg)

void TVirtualCom::fire(const LineEvent &event)
{
    if (!event)
        return;
    try {
        event(this);
    } catch (...) {
        qCWarning(lcVirtualCom) << "exception from a port event receiver discarded";
    }
}

void TVirtualCom::fireReceive(QByteArray bytes)
{
    if (!OnReceive)
        return;
    try {
        OnReceive(this, std::move(bytes));
    } catch (...) {
        qCWarning(lcVirtualCom) << "exception from the receive event receiver discarded";
    }
}
