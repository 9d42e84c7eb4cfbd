/*
 * Serial TConnectionPort over TTpaProComImpl. Open closes any device and queues openNow, which
 * builds the device, installs the receive callback, opens it at Baud and reports the result
 * through fireOpened. On failure it keeps a user text from OpenFailureText. Close and CancelOpen
 * both bump m_openAttempt, so a queued open issued before them does nothing. Close clears every
 * device callback before closing, so no callback reaches the port while it is torn down.
 */
#include "SerialConnectionPort.h"
#include "ServerSession.h"
#include "foundation/Translation.h"
#include "transport/ComPortMap.h"
#include "transport/TpaProComImpl.h"
#include <QFile>
#include <unistd.h>

namespace {

// What the user is told about a device that did not open; empty when
// nothing more is known than that.
QString OpenFailureText(QSerialPort::SerialPortError error, const QString &device)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return Tr("No such serial device: %1").arg(device);
    case QSerialPort::PermissionError: {
        // Refused although we may use the device: another program holds it.
        const QByteArray path = QFile::encodeName(device);
        if (::access(path.constData(), R_OK | W_OK) == 0)
            return Tr("The serial device %1 is in use by another program.").arg(device);
        return Tr("No permission to use the serial device %1.").arg(device);
    }
    default:
        // Other errors yield an empty text, leaving the generic open failure.
        return {};
    }
}

} // namespace

TSerialConnectionPort::TSerialConnectionPort(std::uint8_t comPort, bool modem, const QString &devicePath,
                                             QObject *parent)
    : TConnectionPort(parent), m_comPort(comPort), m_modem(modem), m_devicePath(devicePath)
{
}

TSerialConnectionPort::~TSerialConnectionPort()
{
    // Also bumps the attempt counter, so an open still queued for this object is skipped.
    Close();
}

void TSerialConnectionPort::Open()
{
    // Close bumps m_openAttempt, so only the latest Open's queued step matches and earlier ones
    // are dropped.
    Close();
    // Opening a device does not block for long, but the outcome still comes
    // from the event loop, as every port's does.
    QMetaObject::invokeMethod(
        this,
        [this, attempt = m_openAttempt] {
            if (attempt == m_openAttempt)
                openNow();
        },
        Qt::QueuedConnection);
}

void TSerialConnectionPort::openNow()
{
    m_serial = NewSerial();
    // With no explicit path, the device is chosen from the COM port number.
    if (!m_devicePath.isEmpty())
        m_serial->SetDevicePath(m_devicePath);
    m_serial->OnReceive = [this](TVirtualCom *, QByteArray bytes) { fireReceive(std::move(bytes)); };
    m_serial->SetHardwareFlow(false);
    // Cleared on each attempt so a failure text from an earlier open cannot outlive a successful
    // one.
    m_openFailure.clear();
    if (!m_serial->Open(m_comPort, Baud)) {
        m_openFailure = OpenFailureText(m_serial->OpenError(), m_serial->DevicePath());
        qCInfo(lcSession) << "cannot open" << m_serial->DevicePath() << m_openFailure;
        // The failed device is discarded, so IsOpen, Write and Serve treat the port as closed.
        m_serial.reset();
        fireOpened(false);
        return;
    }
    // The line, loss and write-failure callbacks are installed only after a successful open.
    m_serial->OnDcdChange = [this](TVirtualCom *port) { fireModemLine(ModemLine::DCD, port->DCD()); };
    m_serial->OnCtsChange = [this](TVirtualCom *port) { fireModemLine(ModemLine::CTS, port->CTS()); };
    m_serial->OnDsrChange = [this](TVirtualCom *port) { fireModemLine(ModemLine::DSR, port->DSR()); };
    m_serial->OnLost = [this](TVirtualCom *) { fireLost(); };
    // A failed write is reported the same way as a lost device.
    m_serial->OnWriteFailed = [this](TVirtualCom *) { fireLost(); };
    // Both lines stay low until the owner raises them.
    SetControlLines(false);
    fireOpened(true);
}

std::unique_ptr<TTpaProComImpl> TSerialConnectionPort::NewSerial() const
{
    return std::make_unique<TTpaProComImpl>();
}

void TSerialConnectionPort::CancelOpen()
{
    ++m_openAttempt;
}

void TSerialConnectionPort::Close()
{
    ++m_openAttempt;
    if (!m_serial)
        return;
    // Callbacks are cleared before Close so the closing device cannot call back into this port.
    m_serial->OnLost = nullptr;
    m_serial->OnWriteFailed = nullptr;
    m_serial->OnReceive = nullptr;
    m_serial->OnDcdChange = nullptr;
    m_serial->OnCtsChange = nullptr;
    m_serial->OnDsrChange = nullptr;
    m_serial->Close();
    m_serial.reset();
}

bool TSerialConnectionPort::IsOpen() const
{
    return m_serial && m_serial->IsOpen();
}

int TSerialConnectionPort::Write(TByteView bytes)
{
    // An empty write returns 0 even when no device is open.
    if (bytes.empty())
        return 0;
    if (!m_serial)
        return -1;
    const int count = int(bytes.size());
    // A short write is reported as -1, the same as no device.
    return m_serial->Write(bytes) == count ? count : -1;
}

void TSerialConnectionPort::SetControlLines(bool high)
{
    if (!m_serial)
        return;
    m_serial->SetDTR(high);
    m_serial->SetRTS(high);
}

std::unique_ptr<TDataLink> TSerialConnectionPort::CreateLink(TDataLink::TransmitEvent transmit,
                                                             const TCcfpDefaultModeLayer::Timing &timing)
{
    // Serial links use the default-mode data link layers with the caller's timing and transmit
    // callback.
    return std::make_unique<TCcfpDataLinkLayers>(TCcfpDataLinkLayers::DefaultMode, timing,
                                                 std::move(transmit));
}

bool TSerialConnectionPort::ModemLineState(ModemLine line) const
{
    // Every modem line reads low while the port is closed.
    if (!IsOpen())
        return false;
    switch (line) {
    case ModemLine::DCD:
        return m_serial->DCD();
    case ModemLine::CTS:
        return m_serial->CTS();
    case ModemLine::DSR:
        return m_serial->DSR();
    }
    return false;
}

bool TSerialConnectionPort::Serve(int waitMs)
{
    if (!IsOpen())
        return false;
    // Returns false when closed; otherwise the wait is passed to the device and the call reports
    // true.
    m_serial->Serve(waitMs);
    return true;
}

QString TSerialConnectionPort::DevicePath() const
{
    // An explicit path wins; otherwise the path comes from the COM port map.
    return m_devicePath.isEmpty() ? ComPortMap::DevicePath(m_comPort) : m_devicePath;
}
