#pragma once
#include "ConnectionPort.h"
#include "foundation/ByteView.h"
#include <QString>
#include <memory>

class TLanConnImpl;

// The Telnet socket as a connection port: connects without blocking, carries
// the unframed link and is kept alive and watched while quiet.
class TTelnetConnectionPort : public TConnectionPort
{
    Q_OBJECT
public:
    TTelnetConnectionPort(const QString &host, std::uint16_t port, QObject *parent = nullptr);
    ~TTelnetConnectionPort() override;

    // Tests shorten the connect time-out (TLanConnImpl::ConnectTimeoutMs).
    void SetConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }

    void Open() override;
    void CancelOpen() override;
    void Close() override;
    bool IsOpen() const override;
    int Write(TByteView bytes) override;
    bool NeedsKeepAlive() const override { return true; }
    std::unique_ptr<TDataLink> CreateLink(TDataLink::TransmitEvent transmit,
                                          const TCcfpDefaultModeLayer::Timing &timing) override;

private:
    void connectDone(bool connected);
    void retire();

    const QString m_host;
    const std::uint16_t m_port;
    int m_connectTimeoutMs;
    std::unique_ptr<TLanConnImpl> m_telnet;
    // The last closed client, kept until its report has returned.
    std::unique_ptr<TLanConnImpl> m_closed;
};
