#pragma once

#include "foundation/ByteView.h"
#include "foundation/HandOverQueue.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QTcpSocket;
struct telnet_t;
union telnet_event_t;

Q_DECLARE_LOGGING_CATEGORY(lcTelnet)

// The Telnet connection to the server. The data bytes travel as they are:
// Write puts them on the wire unchanged, and Telnet commands in what arrives
// are removed before the data is handed on. The socket lives on the thread
// that created the object; Write may be called from any thread.
class TLanConnImpl : public QObject
{
    Q_OBJECT

public:
    static constexpr std::uint16_t DefaultPort = 23;
    static constexpr int ConnectTimeoutMs = 5000;
    // Bounded wait for an orderly close before the socket is aborted.
    static constexpr int DisconnectTimeoutMs = 1000;
    // Largest piece handed to OnReceive at once.
    static constexpr qsizetype ReceivePieceSize = 32768;
    static constexpr const char *TerminalType = "dumb";

    // The buffer becomes the receiver's.
    using ReceiveEvent = std::function<void(TLanConnImpl *sender, QByteArray buffer)>;
    using StateEvent = std::function<void(TLanConnImpl *sender)>;
    using ConnectEvent = std::function<void(TLanConnImpl *sender, bool connected)>;

    explicit TLanConnImpl(QObject *parent = nullptr);
    ~TLanConnImpl() override;

    // Starts connecting and returns at once. OnConnectDone tells the outcome
    // on this object's thread, never from inside ConnectAsync, at the latest
    // after the connect time-out.
    void ConnectAsync(const QString &host, std::uint16_t port);
    // Abandons a connect in progress; OnConnectDone is not called for it.
    void CancelConnect();
    bool IsConnecting() const { return m_connecting; }
    bool Disconnect();
    // Drops the connection (or the connect in progress) at once, without
    // waiting for unsent bytes.
    void Abort();
    bool IsConnected() const { return m_connected.load(); }
    // Returns count, or -1 when the bytes cannot go out. From a thread other
    // than the owner's the bytes are handed to the owner, in order; a write
    // that fails there fires OnWriteFailed. After a failed write every Write
    // returns -1 until the next connect.
    int Write(TByteView bytes);

    void setConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }

    ReceiveEvent OnReceive;
    StateEvent OnStateChange;
    ConnectEvent OnConnectDone;
    // On the owner's thread, once per connection.
    StateEvent OnWriteFailed;

protected:
    // The bytes as they came off the socket: Telnet commands are answered
    // and removed, the data goes to OnReceive. Tests feed it directly.
    void receiveWire(const QByteArray &wire);

private:
    static void telnetEvent(telnet_t *telnet, telnet_event_t *event, void *user);
    void handleTelnetEvent(const telnet_event_t &event);
    void resetTelnet();
    void readSocket();
    void socketDisconnected();
    void connectEnded(bool connected);
    qint64 writeNow(const char *bytes, qint64 count);
    Q_INVOKABLE void writeHandedOver();
    void writeFailed();

    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<telnet_t, void (*)(telnet_t *)> m_telnet;
    // Data bytes of the current read, gathered from the library's pieces.
    QByteArray m_received;
    std::atomic<bool> m_connected {false};
    std::atomic<bool> m_writeFailed {false};
    // Bytes other threads wrote, for the socket's thread.
    THandOverQueue<QByteArray> m_handedOver;
    int m_connectTimeoutMs = ConnectTimeoutMs;
    // The asynchronous connect in progress and its time-out.
    bool m_connecting = false;
    bool m_startingConnect = false;
    // Tells a deferred outcome from the one of a later attempt.
    unsigned m_connectAttempt = 0;
    QTimer m_connectTimer;
};
