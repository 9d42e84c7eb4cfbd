#include "TelnetSide.h"

#include "SimServer.h"

#include <QTcpSocket>

#include <cstdio>

#include <sys/socket.h>

TelnetSide::TelnetSide(SimServer &server, QObject *parent) : QObject(parent), m_server(server)
{
    connect(&m_listener, &QTcpServer::newConnection, this, &TelnetSide::acceptClient);
    connect(&m_server, &SimServer::nduOut, this, &TelnetSide::sendNdu);
    connect(&m_server, &SimServer::restarting, this, [this] {
        if (m_client)
            m_client->disconnectFromHost();
    });
    m_negotiationTimer.setSingleShot(true);
    m_negotiationTimer.setInterval(NegotiationTimeoutMs);
    connect(&m_negotiationTimer, &QTimer::timeout, this, [this] {
        m_protocol.endNegotiation();
        startServing();
    });
}

bool TelnetSide::listen(quint16 port)
{
    return m_listener.listen(QHostAddress::LocalHost, port);
}

void TelnetSide::acceptClient()
{
    while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
        // A client that has just closed may not have been noticed yet: its
        // end of stream is read first, so a quick reconnect is not refused.
        if (m_client)
            m_client->waitForReadyRead(0);
        if (m_client) {
            // The server serves one client at a time.
            std::fprintf(stderr, "halvo-sim: refused a second Telnet client\n");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_client = socket;
        // Answers go out at once, as a server's would.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_protocol = {};
        m_serving = false;
        connect(socket, &QTcpSocket::readyRead, this, &TelnetSide::readClient);
        connect(socket, &QTcpSocket::disconnected, this, &TelnetSide::clientGone);
        socket->write(TelnetServerProtocol::greeting());
        m_negotiationTimer.start();
    }
}

void TelnetSide::readClient()
{
    if (!m_client)
        return;
    QByteArrayList ndus;
    const QByteArray answers = m_protocol.input(m_client->readAll(), ndus);
    if (!answers.isEmpty())
        m_client->write(answers);
    if (m_protocol.negotiated())
        startServing();
    for (const QByteArray &ndu : ndus)
        m_server.receiveNdu(ndu);
}

void TelnetSide::startServing()
{
    if (m_serving || !m_client)
        return;
    m_serving = true;
    m_negotiationTimer.stop();
    const QByteArray terminal = m_protocol.terminalType();
    std::fprintf(stderr, "halvo-sim: Telnet client connected, terminal type %s\n",
                 terminal.isEmpty() ? "(none)" : terminal.constData());
    m_server.clientConnected();
    // What the server said before (a script, answers during the negotiation)
    // follows its greeting, as on the serial side.
    for (const QByteArray &ndu : std::exchange(m_pending, {}))
        sendNdu(ndu, false);
}

void TelnetSide::clientGone()
{
    QTcpSocket *socket = m_client;
    m_client = nullptr;
    m_negotiationTimer.stop();
    if (socket)
        socket->deleteLater();
    if (std::exchange(m_serving, false))
        m_server.clientDisconnected();
    std::fprintf(stderr, "halvo-sim: Telnet client disconnected\n");
}

void TelnetSide::resetClient()
{
    if (!m_client)
        return;
    // Lingering for no time makes the close send RST.
    const linger immediately {1, 0};
    setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
    m_client->abort();
}

void TelnetSide::sendNdu(const QByteArray &ndu, bool burstContinues)
{
    if (!m_serving) {
        m_pending.append(ndu);
        return;
    }
    m_burst.append(TelnetServerProtocol::escape(ndu));
    if (burstContinues)
        return;
    const QByteArray bytes = std::exchange(m_burst, {});
    if (m_client && m_client->state() == QAbstractSocket::ConnectedState) {
        // Each write goes out at once: NDUs one by one, a burst in one piece.
        m_client->write(bytes);
        m_client->flush();
    }
}
