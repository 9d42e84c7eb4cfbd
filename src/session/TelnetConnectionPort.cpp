#include "TelnetConnectionPort.h"
#include "ServerSession.h"
#include "link/SimpleDataConnection.h"
#include "transport/LanConnImpl.h"

TTelnetConnectionPort::TTelnetConnectionPort(const QString &host, std::uint16_t port, QObject *parent)
    : TConnectionPort(parent), m_host(host), m_port(port), m_connectTimeoutMs(TLanConnImpl::ConnectTimeoutMs)
{
}

TTelnetConnectionPort::~TTelnetConnectionPort()
{
    Close();
    // Nothing reports any more; what Close left for later goes now.
    m_closed.reset();
}

void TTelnetConnectionPort::Open()
{
    Close();
    m_telnet = std::make_unique<TLanConnImpl>();
    m_telnet->setConnectTimeout(m_connectTimeoutMs);
    m_telnet->OnReceive = [this](TLanConnImpl *, QByteArray bytes) { fireReceive(std::move(bytes)); };
    m_telnet->OnConnectDone = [this](TLanConnImpl *, bool connected) { connectDone(connected); };
    m_telnet->ConnectAsync(m_host, m_port);
}

void TTelnetConnectionPort::connectDone(bool connected)
{
    if (!connected) {
        qCInfo(lcSession) << "cannot connect to" << m_host << m_port;
        // Not from inside the client's own report.
        retire();
        fireOpened(false);
        return;
    }
    // Set after connecting, so only a later drop reports a loss.
    m_telnet->OnStateChange = [this](TLanConnImpl *sender) {
        if (!sender->IsConnected())
            fireLost();
    };
    // A write handed over from another thread that failed later.
    m_telnet->OnWriteFailed = [this](TLanConnImpl *) { fireLost(); };
    fireOpened(true);
}

void TTelnetConnectionPort::CancelOpen()
{
    if (m_telnet && m_telnet->IsConnecting())
        Close();
}

void TTelnetConnectionPort::Close()
{
    if (!m_telnet)
        return;
    m_telnet->OnConnectDone = nullptr;
    m_telnet->OnStateChange = nullptr;
    m_telnet->OnWriteFailed = nullptr;
    m_telnet->OnReceive = nullptr;
    m_telnet->Abort();
    retire();
}

// The client may be reporting right now (a receiver closing the port): it
// goes on the next turn of the event loop, or with the port.
void TTelnetConnectionPort::retire()
{
    m_closed = std::move(m_telnet);
    QMetaObject::invokeMethod(
        this, [this] { m_closed.reset(); }, Qt::QueuedConnection);
}

bool TTelnetConnectionPort::IsOpen() const
{
    return m_telnet && m_telnet->IsConnected();
}

int TTelnetConnectionPort::Write(TByteView bytes)
{
    return m_telnet ? m_telnet->Write(bytes) : -1;
}

std::unique_ptr<TDataLink> TTelnetConnectionPort::CreateLink(TDataLink::TransmitEvent transmit,
                                                             const TCcfpDefaultModeLayer::Timing &)
{
    auto link = std::make_unique<TSimpleDataConnection>();
    link->OnTransmit = std::move(transmit);
    return link;
}
