#include "TpaProComImpl.h"

#include "transport/ComPortMap.h"

#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcSerialPort, "halvo.transport.serial", QtInfoMsg)

TTpaProComImpl::TTpaProComImpl(QObject *parent) : TVirtualCom(parent), m_port(std::make_unique<QSerialPort>())
{
    m_port->setBaudRate(InitialBaud);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    connect(m_port.get(), &QSerialPort::readyRead, this, &TTpaProComImpl::onReadyRead);
    connect(m_port.get(), &QSerialPort::bytesWritten, this, &TTpaProComImpl::onBytesWritten);
    connect(m_port.get(), &QSerialPort::errorOccurred, this, &TTpaProComImpl::onError);
    m_lineTimer.setInterval(LinePollMs);
    connect(&m_lineTimer, &QTimer::timeout, this, &TTpaProComImpl::pollLines);
}

TTpaProComImpl::~TTpaProComImpl()
{
    m_lineTimer.stop();
    if (m_port->isOpen())
        m_port->close();
}

void TTpaProComImpl::SetDevicePath(const QString &path)
{
    m_devicePath = path;
}

QString TTpaProComImpl::DevicePath() const
{
    return m_devicePath.isEmpty() ? ComPortMap::DevicePath(m_comNumber) : m_devicePath;
}

bool TTpaProComImpl::IsOpen() const
{
    return m_port->isOpen();
}

bool TTpaProComImpl::DCD() const
{
    return IsOpen() && m_lines.testFlag(QSerialPort::DataCarrierDetectSignal);
}

bool TTpaProComImpl::CTS() const
{
    return IsOpen() && m_lines.testFlag(QSerialPort::ClearToSendSignal);
}

bool TTpaProComImpl::DSR() const
{
    return IsOpen() && m_lines.testFlag(QSerialPort::DataSetReadySignal);
}

bool TTpaProComImpl::Open(std::uint8_t port, int baud)
{
    if (port != m_comNumber) {
        if (!Close())
            return false;
        m_comNumber = port;
    }
    m_baud = baud;
    if (!m_port->setBaudRate(baud))
        return false;
    if (!m_port->isOpen()) {
        const QString device = DevicePath();
        m_openError = QSerialPort::DeviceNotFoundError;
        if (device.isEmpty())
            return false;
        m_port->setPortName(device);
        if (!m_port->open(QIODevice::ReadWrite)) {
            m_openError = m_port->error();
            qCInfo(lcSerialPort) << "cannot open" << device << m_port->errorString();
            return false;
        }
        m_openError = QSerialPort::NoError;
        // A pseudo-terminal has no modem lines; that is no reason to fail.
        m_port->setDataTerminalReady(m_dtr);
        m_port->setRequestToSend(m_rts);
        m_port->clearError();
    }
    m_open = true;
    m_lost = false;
    m_writeFailed = false;
    FlushInput();
    FlushOutput();
    m_lineTimer.start();
    m_lines = readPinout();
    return true;
}

bool TTpaProComImpl::Close()
{
    m_lineTimer.stop();
    // The link's last bytes (an acknowledgement, End of transmission) leave
    // before the port closes.
    writeHandedOver();
    if (m_port->isOpen() && m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(CloseFlushMs);
    if (m_port->isOpen())
        m_port->close();
    m_open = false;
    m_lost = false;
    m_lines = {};
    // Closing drops both outputs; the next Open keeps them low until set.
    m_dtr = false;
    m_rts = false;
    return !m_port->isOpen();
}

void TTpaProComImpl::SetDTR(bool on)
{
    m_dtr = on;
    if (m_port->isOpen())
        m_port->setDataTerminalReady(on);
}

void TTpaProComImpl::SetRTS(bool on)
{
    m_rts = on;
    if (m_port->isOpen())
        m_port->setRequestToSend(on);
}

void TTpaProComImpl::FlushInput()
{
    if (m_port->isOpen())
        m_port->clear(QSerialPort::Input);
}

void TTpaProComImpl::FlushOutput()
{
    if (m_port->isOpen())
        m_port->clear(QSerialPort::Output);
}

void TTpaProComImpl::SetHardwareFlow(bool on)
{
    // RTS/CTS: transmission waits for CTS; DSR is never waited for.
    m_port->setFlowControl(on ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
}

int TTpaProComImpl::Write(TByteView bytes)
{
    const int count = int(bytes.size());
    if (count == 0 || !m_open || m_writeFailed)
        return 0;
    const QByteArray chunk(reinterpret_cast<const char *>(bytes.data()), count);
    if (QThread::currentThread() != thread()) {
        // The device belongs to its own thread; other threads hand it over
        // and learn of a failure through OnWriteFailed and later results.
        // By name, so the call is built inside Qt: a functor's would be allocated
        // here and freed on the other thread, a hand-over ThreadSanitizer cannot see.
        if (m_handedOver.Put(chunk))
            QMetaObject::invokeMethod(this, "writeHandedOver", Qt::QueuedConnection);
        return count;
    }
    // Bytes handed over earlier go first.
    writeHandedOver();
    if (!m_writeFailed && writeDevice(chunk) == count)
        return count;
    writeFailed();
    return 0;
}

qint64 TTpaProComImpl::writeDevice(const QByteArray &bytes)
{
    return m_port->isOpen() ? m_port->write(bytes) : -1;
}

void TTpaProComImpl::writeHandedOver()
{
    QByteArray bytes;
    for (const QByteArray &chunk : m_handedOver.Take())
        bytes += chunk;
    // Closed by its owner since: the owner dropped what was still on its way.
    if (bytes.isEmpty() || !m_open)
        return;
    if (m_writeFailed || writeDevice(bytes) != bytes.size())
        writeFailed();
}

void TTpaProComImpl::writeFailed()
{
    if (m_writeFailed.exchange(true))
        return;
    qCWarning(lcSerialPort) << m_port->portName() << "write failed:" << m_port->errorString();
    // Not from inside the write or the port's error report; a receiver may
    // close the port.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // An Open in between starts afresh.
            if (m_writeFailed && m_open)
                fire(OnWriteFailed);
        },
        Qt::QueuedConnection);
}

void TTpaProComImpl::Serve(int waitMs)
{
    writeHandedOver();
    if (m_port->isOpen() && m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(waitMs);
    if (m_port->isOpen())
        m_port->waitForReadyRead(waitMs);
}

QSerialPort::PinoutSignals TTpaProComImpl::readPinout()
{
    const QSerialPort::PinoutSignals lines = m_port->pinoutSignals();
    if (m_port->error() != QSerialPort::NoError) {
        // No modem lines on this device (a pseudo-terminal): stop asking.
        m_port->clearError();
        m_lineTimer.stop();
        return {};
    }
    return lines;
}

void TTpaProComImpl::pollLines()
{
    if (!m_port->isOpen())
        return;
    const QSerialPort::PinoutSignals now = readPinout();
    const QSerialPort::PinoutSignals changed = now ^ m_lines;
    m_lines = now;
    if (changed.testFlag(QSerialPort::DataCarrierDetectSignal))
        fire(OnDcdChange);
    if (changed.testFlag(QSerialPort::ClearToSendSignal))
        fire(OnCtsChange);
    if (changed.testFlag(QSerialPort::DataSetReadySignal))
        fire(OnDsrChange);
}

void TTpaProComImpl::onReadyRead()
{
    // Without a receiver the bytes stay in the device.
    if (!OnReceive)
        return;
    const QByteArray bytes = m_port->readAll();
    if (!bytes.isEmpty())
        fireReceive(bytes);
}

void TTpaProComImpl::onBytesWritten()
{
    if (m_port->bytesToWrite() == 0)
        fire(OnOutputSent);
}

void TTpaProComImpl::onError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
        return;
    case QSerialPort::UnsupportedOperationError:
        // Pseudo-terminals refuse the modem-line calls; that is expected.
        qCDebug(lcSerialPort) << m_port->portName() << m_port->errorString();
        return;
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
        // A vanished device keeps reporting itself readable and failing.
        deviceLost();
        return;
    case QSerialPort::WriteError:
        // Bytes the port had taken did not reach the device.
        writeFailed();
        return;
    default:
        qCWarning(lcSerialPort) << m_port->portName() << m_port->errorString();
        return;
    }
}

void TTpaProComImpl::deviceLost()
{
    if (m_lost || !m_port->isOpen())
        return;
    m_lost = true;
    qCWarning(lcSerialPort) << m_port->portName() << "went away:" << m_port->errorString();
    m_lineTimer.stop();
    // Not from inside the port's own error report, which still uses it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A Close or Open in between settled it already.
            if (!m_lost)
                return;
            Close();
            fire(OnLost);
        },
        Qt::QueuedConnection);
}
