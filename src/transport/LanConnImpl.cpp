#include "transport/LanConnImpl.h"

#include <QPointer>
#include <QTcpSocket>
#include <QThread>

#include <libtelnet.h>

Q_LOGGING_CATEGORY(lcTelnet, "halvo.transport.telnet")

namespace {

// Only the terminal type is offered; the library refuses every other option.
const telnet_telopt_t TelnetOptions[] = {
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

} // namespace

TLanConnImpl::TLanConnImpl(QObject *parent)
    : QObject(parent), m_socket(std::make_unique<QTcpSocket>()), m_telnet(nullptr, telnet_free)
{
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &TLanConnImpl::readSocket);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &TLanConnImpl::socketDisconnected);
    connect(m_socket.get(), &QTcpSocket::connected, this, [this] {
        // Requests and confirms are small and each waits for the other:
        // Nagle's delay would add to every round trip.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (m_connecting)
            connectEnded(true);
    });
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // Refused, unreachable, unknown host: the connect is over.
        if (m_connecting && m_socket->state() != QAbstractSocket::ConnectedState)
            connectEnded(false);
    });
    m_connectTimer.setSingleShot(true);
    // A coarse timer may fire 5 % early; the time-out is the full 5 s.
    m_connectTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        if (m_connecting)
            connectEnded(false);
    });
    resetTelnet();
}

TLanConnImpl::~TLanConnImpl()
{
    OnConnectDone = nullptr;
    CancelConnect();
    OnReceive = nullptr;
    Disconnect();
    OnStateChange = nullptr;
    m_socket->disconnect(this);
}

void TLanConnImpl::ConnectAsync(const QString &host, std::uint16_t port)
{
    CancelConnect();
    // Dropped at once rather than waited for; the old connection still
    // reports its end through OnStateChange.
    m_socket->abort();
    m_connected = false;
    resetTelnet();
    m_connecting = true;
    ++m_connectAttempt;
    m_connectTimer.start(m_connectTimeoutMs);
    qCInfo(lcTelnet) << "connecting to" << host << port;
    // The socket may report an early failure inside this call: connectEnded
    // defers it.
    m_startingConnect = true;
    m_socket->connectToHost(host, port);
    m_startingConnect = false;
}

void TLanConnImpl::CancelConnect()
{
    if (!m_connecting)
        return;
    m_connecting = false;
    m_connectTimer.stop();
    m_socket->abort();
}

void TLanConnImpl::connectEnded(bool connected)
{
    if (m_startingConnect) {
        QMetaObject::invokeMethod(
            this,
            [this, connected, attempt = m_connectAttempt] {
                if (m_connecting && attempt == m_connectAttempt)
                    connectEnded(connected);
            },
            Qt::QueuedConnection);
        return;
    }
    m_connecting = false;
    m_connectTimer.stop();
    if (connected) {
        m_connected = true;
        m_writeFailed = false;
    } else {
        qCInfo(lcTelnet) << "connect failed:" << m_socket->errorString();
        m_socket->abort();
    }
    if (!OnConnectDone)
        return;
    try {
        OnConnectDone(this, connected);
    } catch (...) {
        qCWarning(lcTelnet) << "receiver of the connect outcome failed";
    }
}

bool TLanConnImpl::Disconnect()
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return true;
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState
        && !m_socket->waitForDisconnected(DisconnectTimeoutMs))
        m_socket->abort();
    m_connected = false;
    return true;
}

void TLanConnImpl::Abort()
{
    CancelConnect();
    m_socket->abort();
    m_connected = false;
}

int TLanConnImpl::Write(TByteView bytes)
{
    const int count = int(bytes.size());
    if (!m_connected || m_writeFailed)
        return -1;
    if (QThread::currentThread() == thread()) {
        // Bytes handed over earlier go first.
        writeHandedOver();
        return writeNow(reinterpret_cast<const char *>(bytes.data()), count) == count ? count : -1;
    }
    // The socket belongs to the owning thread: hand the bytes over in order.
    // By name, so the call is built inside Qt: a functor's would be allocated
    // here and freed on the other thread, a hand-over ThreadSanitizer cannot see.
    if (m_handedOver.Put(QByteArray(reinterpret_cast<const char *>(bytes.data()), count)))
        QMetaObject::invokeMethod(this, "writeHandedOver", Qt::QueuedConnection);
    return count;
}

void TLanConnImpl::writeHandedOver()
{
    for (const QByteArray &bytes : m_handedOver.Take()) {
        if (writeNow(bytes.constData(), bytes.size()) != bytes.size())
            return;
    }
}

qint64 TLanConnImpl::writeNow(const char *bytes, qint64 count)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        writeFailed();
        return -1;
    }
    const qint64 written = m_socket->write(bytes, count);
    if (written != count) {
        qCWarning(lcTelnet) << "write failed:" << m_socket->errorString();
        writeFailed();
    }
    m_socket->flush();
    return written;
}

void TLanConnImpl::writeFailed()
{
    if (m_writeFailed.exchange(true))
        return;
    // After the write (or the library call) that failed; a receiver may
    // disconnect.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_writeFailed && OnWriteFailed)
                try {
                    OnWriteFailed(this);
                } catch (...) {
                    qCWarning(lcTelnet) << "receiver of a failed write failed";
                }
        },
        Qt::QueuedConnection);
}

void TLanConnImpl::telnetEvent(telnet_t *, telnet_event_t *event, void *user)
{
    static_cast<TLanConnImpl *>(user)->handleTelnetEvent(*event);
}

void TLanConnImpl::handleTelnetEvent(const telnet_event_t &event)
{
    switch (event.type) {
    case TELNET_EV_DATA:
        m_received.append(event.data.buffer, qsizetype(event.data.size));
        break;
    case TELNET_EV_SEND:
        writeNow(event.data.buffer, qint64(event.data.size));
        break;
    case TELNET_EV_TTYPE:
        if (event.ttype.cmd == TELNET_TTYPE_SEND)
            telnet_ttype_is(m_telnet.get(), TerminalType);
        break;
    case TELNET_EV_WARNING:
    case TELNET_EV_ERROR:
        qCWarning(lcTelnet) << "telnet:" << event.error.msg;
        break;
    default:
        break;
    }
}

void TLanConnImpl::resetTelnet()
{
    m_telnet.reset(telnet_init(TelnetOptions, &TLanConnImpl::telnetEvent, 0, this));
    m_received.clear();
}

void TLanConnImpl::readSocket()
{
    receiveWire(m_socket->readAll());
}

void TLanConnImpl::receiveWire(const QByteArray &wire)
{
    if (wire.isEmpty())
        return;
    telnet_recv(m_telnet.get(), wire.constData(), std::size_t(wire.size()));
    const QByteArray data = std::exchange(m_received, {});
    // The receiver may disconnect or destroy this object.
    const QPointer<TLanConnImpl> self(this);
    for (qsizetype offset = 0; offset < data.size() && self && OnReceive; offset += ReceivePieceSize) {
        try {
            OnReceive(this, data.mid(offset, ReceivePieceSize));
        } catch (...) {
            qCWarning(lcTelnet) << "receiver of received data failed";
        }
    }
}

void TLanConnImpl::socketDisconnected()
{
    m_connected = false;
    qCInfo(lcTelnet) << "disconnected";
    if (!OnStateChange)
        return;
    try {
        OnStateChange(this);
    } catch (...) {
        qCWarning(lcTelnet) << "receiver of the state change failed";
    }
}
