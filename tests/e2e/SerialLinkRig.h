#pragma once

#include "link/CcfpDefaultModeLayer.h"
#include "transport/TpaProComImpl.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <vector>

// The tool's serial link as the main window wires it: the port's received
// bytes go to the default mode layer, the layer's transmissions go to the
// port, and every NDU sent is collected and every one received counted on
// this thread.
class SerialLinkRig
{
public:
    SerialLinkRig(const QString &devicePath, const TCcfpDefaultModeLayer::Timing &timing);
    ~SerialLinkRig();

    bool open();
    TCcfpDefaultModeLayer &layer() { return m_layer; }
    void stop();

    int receivedCount() const { return m_received; }
    const std::vector<QByteArray> &sent() const { return m_sent; }
    // Bytes on the line both ways since the last reset: what the protocol
    // put there for the NDUs, its own bytes included.
    quint64 lineBytes() const { return m_lineBytes; }
    void resetLineBytes() { m_lineBytes = 0; }
    // Called on this thread after each received NDU.
    std::function<void(const QByteArray &ndu)> onReceived;

private:
    TTpaProComImpl m_port;
    TCcfpDefaultModeLayer m_layer;
    int m_received = 0;
    // Written by the link thread, read on this one.
    std::atomic<quint64> m_lineBytes {0};
    std::vector<QByteArray> m_sent;
};
