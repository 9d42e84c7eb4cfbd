/*
 * Each fire helper calls its handler only when one is set. Any exception the handler throws is
 * caught and logged as a warning, so a receiver's failure never unwinds into the port's own code.
 */
#include "ConnectionPort.h"
#include "ServerSession.h"

void TConnectionPort::fireReceive(QByteArray bytes)
{
    if (!OnReceive)
        return;
    try {
        // The bytes are moved into the handler; the receiver owns them from here on.
        OnReceive(std::move(bytes));
    } catch (...) {
        qCWarning(lcSession) << "receiver of received bytes failed";
    }
}

void TConnectionPort::fireOpened(bool opened)
{
    if (!OnOpened)
        return;
    try {
        OnOpened(opened);
    } catch (...) {
        qCWarning(lcSession) << "receiver of the open outcome failed";
    }
}

void TConnectionPort::fireLost()
{
    if (!OnLost)
        return;
    try {
        OnLost();
    } catch (...) {
        qCWarning(lcSession) << "receiver of the loss failed";
    }
}

void TConnectionPort::fireModemLine(ModemLine line, bool high)
{
    if (!OnModemLine)
        return;
    try {
        OnModemLine(line, high);
    } catch (...) {
        qCWarning(lcSession) << "receiver of a modem line change failed";
    }
}
