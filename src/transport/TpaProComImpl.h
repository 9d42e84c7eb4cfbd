#pragma once

#include "foundation/ByteView.h"
#include "foundation/HandOverQueue.h"
#include "transport/VirtualCom.h"

#include <QSerialPort>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

// The serial port on a QSerialPort: 8 data bits, no parity, 1 stop bit, no
// software flow control. The device of a port number comes from ComPortMap
// unless SetDevicePath names one. QSerialPort reports no modem-line changes,
// so the lines are polled while the port is open and every change fires. A
// device that goes away closes the port and fires OnLost.
class TTpaProComImpl : public TVirtualCom
{
    Q_OBJECT

public:
    static constexpr int InitialBaud = 9600;
    static constexpr std::uint8_t InitialPort = 1;
    static constexpr int LinePollMs = 10;
    // Closing waits at most this long for written bytes to leave.
    static constexpr int CloseFlushMs = 200;

    explicit TTpaProComImpl(QObject *parent = nullptr);
    ~TTpaProComImpl() override;

    // Opens this device for any port number until cleared with an empty path.
    void SetDevicePath(const QString &path);
    // The device Open uses for the configured port number.
    QString DevicePath() const;
    // Why the last Open failed: DeviceNotFoundError for a missing device,
    // PermissionError for one in use or not accessible; NoError after a
    // successful one.
    QSerialPort::SerialPortError OpenError() const { return m_openError; }

    bool IsOpen() const override;
    std::uint8_t ComNumber() const override { return m_comNumber; }
    int Baud() const override { return m_baud; }
    bool DCD() const override;
    bool CTS() const override;
    bool DSR() const override;
    bool Open(std::uint8_t port, int baud) override;
    bool Close() override;
    void SetDTR(bool on) override;
    void SetRTS(bool on) override;
    void FlushInput() override;
    void FlushOutput() override;
    void SetHardwareFlow(bool on) override;
    int Write(TByteView bytes) override;
    // The owner's thread, without the event loop (a bounded wait while the
    // link finishes its last exchange): writes out what other threads handed
    // over, then waits at most waitMs for bytes to arrive, which go to
    // OnReceive as usual.
    void Serve(int waitMs);

protected:
    // The current modem lines; tests replace the device's.
    virtual QSerialPort::PinoutSignals readPinout();
    // Puts bytes to the device on the port's thread; returns how many it
    // took, or -1. Tests replace the device's.
    virtual qint64 writeDevice(const QByteArray &bytes);

private:
    void pollLines();
    void onReadyRead();
    void onBytesWritten();
    Q_INVOKABLE void writeHandedOver();
    void onError(QSerialPort::SerialPortError error);
    void deviceLost();
    void writeFailed();

    std::unique_ptr<QSerialPort> m_port;
    QTimer m_lineTimer;
    QString m_devicePath;
    QSerialPort::PinoutSignals m_lines;
    std::atomic<bool> m_open {false};
    std::uint8_t m_comNumber = InitialPort;
    int m_baud = InitialBaud;
    bool m_dtr = true;
    bool m_rts = true;
    // The device went away; the port closes on the next turn of the loop.
    bool m_lost = false;
    // Any thread: a write failed since the port was opened.
    std::atomic<bool> m_writeFailed {false};
    // Bytes other threads wrote, in order, until the owner's thread takes them.
    THandOverQueue<QByteArray> m_handedOver;
    QSerialPort::SerialPortError m_openError = QSerialPort::NoError;
};
