/*
 * Wires a real serial port to the default mode layer the way the tool does. Bytes received by the
 * port are fed to the layer, and the layer's transmissions are written to the port, with both
 * directions adding to m_lineBytes. The layer's NDU callback copies each NDU: received ones are
 * counted and handed to onReceived, sent ones are kept in m_sent. open() starts the layer thread
 * after this wiring is in place, and stop(), also run by the destructor, ends that thread before
 * closing the port.
 */
#include "SerialLinkRig.h"

SerialLinkRig::SerialLinkRig(const QString &devicePath, const TCcfpDefaultModeLayer::Timing &timing)
    : m_layer(timing)
{
    m_port.SetDevicePath(devicePath);
    m_port.OnReceive = [this](TVirtualCom *, QByteArray bytes) {
        m_lineBytes += quint64(bytes.size());
        m_layer.AppendReceived(AsByteView(bytes));
    };
    m_layer.OnTransmit = [this](TCcfpDefaultModeLayer *, TByteView bytes) {
        m_lineBytes += bytes.size();
        m_port.Write(bytes);
    };
    m_layer.OnNdu
        = [this](TCcfpDefaultModeLayer *, TNduBufferPtr ndu, TCcfpDefaultModeLayer::Direction direction) {
              QByteArray bytes(reinterpret_cast<const char *>(ndu->Data.data()), ndu->Length);
              if (direction == TCcfpDefaultModeLayer::Received) {
                  ++m_received;
                  if (onReceived)
                      onReceived(bytes);
              } else {
                  m_sent.push_back(bytes);
              }
          };
}

SerialLinkRig::~SerialLinkRig()
{
    stop();
}

bool SerialLinkRig::open()
{
    m_port.SetHardwareFlow(false);
    if (!m_port.Open(1, 115200))
        return false;
    m_layer.start();
    return true;
}

void SerialLinkRig::stop()
{
    // The layer thread is ended and waited for first, so OnTransmit no longer writes to the port
    // once it closes.
    m_layer.Terminate();
    m_layer.wait();
    m_port.Close();
}
