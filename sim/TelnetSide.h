#pragma once

#include "TelnetServerProtocol.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;
class SimServer;

// The Telnet link side: listens on the loopback address for one client at a
// time, negotiates the terminal type and then exchanges unframed NDUs with
// the shared server core. What the server sends while no client is being
// served waits for the next one.
class TelnetSide : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 DefaultPort = 10000;
    // A client that has not answered the terminal-type request by then is
    // served without it.
    static constexpr int NegotiationTimeoutMs = 2000;

    explicit TelnetSide(SimServer &server, QObject *parent = nullptr);

    // Port 0 takes any free port; serverPort() tells which.
    bool listen(quint16 port);
    quint16 serverPort() const { return m_listener.serverPort(); }
    QString errorString() const { return m_listener.errorString(); }
    // Ends the client's connection with a reset (RST), as a server that
    // reboots under it does, instead of an orderly close.
    void resetClient();

private:
    void acceptClient();
    void readClient();
    void clientGone();
    void startServing();
    void sendNdu(const QByteArray &ndu, bool burstContinues);

    SimServer &m_server;
    QTcpServer m_listener;
    QPointer<QTcpSocket> m_client;
    TelnetServerProtocol m_protocol;
    QTimer m_negotiationTimer;
    bool m_serving = false;
    // NDUs the server sent while no client was being served.
    QByteArrayList m_pending;
    // The escaped NDUs of a burst so far; they go out in one write.
    QByteArray m_burst;
};
