#pragma once
#include "ConnectionPort.h"
#include "foundation/ByteView.h"
#include <QString>
#include <memory>

class TTpaProComImpl;

// The serial port (null-modem cable or modem) as a connection port: opens at
// 115200 baud, drives DTR and RTS, carries the framed link. A modem port asks
// for dialing after opening.
class TSerialConnectionPort : public TConnectionPort
{
    Q_OBJECT
public:
    static constexpr int Baud = 115200;

    // devicePath, when given, replaces the COM number's device.
    TSerialConnectionPort(std::uint8_t comPort, bool modem, const QString &devicePath = {},
                          QObject *parent = nullptr);
    ~TSerialConnectionPort() override;

    void Open() override;
    void CancelOpen() override;
    void Close() override;
    bool IsOpen() const override;
    int Write(TByteView bytes) override;
    void SetControlLines(bool high) override;
    bool HasControlLines() const override { return true; }
    bool ModemLineState(ModemLine line) const override;
    bool NeedsDialing() const override { return m_modem; }
    QString OpenFailure() const override { return m_openFailure; }
    bool Serve(int waitMs) override;
    std::unique_ptr<TDataLink> CreateLink(TDataLink::TransmitEvent transmit,
                                          const TCcfpDefaultModeLayer::Timing &timing) override;
    // The device the port opens, or tried to.
    QString DevicePath() const;

protected:
    // The device driver each open uses; tests give one whose writes fail.
    virtual std::unique_ptr<TTpaProComImpl> NewSerial() const;

private:
    void openNow();

    const std::uint8_t m_comPort;
    const bool m_modem;
    const QString m_devicePath;
    std::unique_ptr<TTpaProComImpl> m_serial;
    QString m_openFailure;
    // Counts the opens, so a cancelled one does not report.
    unsigned m_openAttempt = 0;
};
