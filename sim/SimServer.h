#pragma once

#include "AnswerFault.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>
#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

// The server's behaviour at NDU level, shared by every link side (serial,
// Telnet). A side hands it each whole NDU it received (event code onward)
// and sends whatever it emits through nduOut. Features register one handler
// per request (event, sub-event) in their own source file; answer faults
// change what goes out in answer to a request, whatever its handler.
class SimServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(SimServer &server, const QByteArray &ndu)>;

    explicit SimServer(QObject *parent = nullptr);
    ~SimServer() override;

    void addHandler(std::uint8_t event, std::uint8_t subEvent, Handler handler);
    // Called for requests no handler knows.
    void setFallbackHandler(Handler handler);
    // Asked first for every request a handler knows: returns true when it
    // refused the request itself (the login is pending). A refused request
    // reaches neither its handler nor its answer faults.
    using Gate = std::function<bool(SimServer &server, const QByteArray &ndu)>;
    void setRequestGate(Gate gate);
    // Faults of one request kind apply in the order they were added: a
    // fault limited to N requests gives way to the next one after them.
    void addAnswerFault(const AnswerFault &fault);

    // Appends one line per NDU received ("rx") and sent ("tx") to the file.
    bool setRecordFile(const QString &path);
    // The data of these requests (passwords) are recorded as "**" per byte.
    void addSecretRequest(std::uint8_t event, std::uint8_t subEvent);

    // A link side calls these.
    void receiveNdu(const QByteArray &ndu);
    void clientConnected();
    void clientDisconnected();

    // Handlers and features call this to answer or indicate.
    void send(const QByteArray &ndu);
    // Several NDUs that go out together, in one write where the side can.
    void sendBurst(const QByteArrayList &ndus);
    // The server restarts: every link side drops its client (a serial line
    // cannot be dropped, so the server starts over on it at once), and the
    // login asks for the password anew on the next connection.
    void restart();
    // The server asks for the password anew without dropping the client: on
    // the serial line it resets the protocol first.
    void relogin();
    // Builds an ECCFP NDU: event, sub-event, 16-bit little-endian length, data.
    static QByteArray makeNdu(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data = {});
    // The data an NDU announces, as far as it holds them.
    static QByteArray dataOf(const QByteArray &ndu);

    // A muted server still receives but sends nothing: a server that stopped
    // answering.
    void setMuted(bool muted) { m_muted = muted; }
    quint64 receivedCount() const { return m_received; }

signals:
    // burstContinues: the next NDU belongs to the same burst and goes out
    // in the same write.
    void nduOut(const QByteArray &ndu, bool burstContinues = false);
    // Features that speak first (the password indication) listen to this.
    void connected();
    void disconnected();
    void restarting();
    void reloggingIn();
    // After the NDU has been handled; receivedCount() includes it.
    void nduReceived();

private:
    void dispatch(std::uint16_t key, const QByteArray &ndu);
    // The fault for this request, when one applies; counts it.
    std::optional<AnswerFault> takeAnswerFault(std::uint16_t key);
    void release(const AnswerFault &fault, const QByteArrayList &answers);
    void emitNdu(const QByteArray &ndu, bool burstContinues = false);
    void record(const char *direction, const QByteArray &ndu);

    std::map<std::uint16_t, Handler> m_handlers;
    std::set<std::uint16_t> m_secretRequests;
    Handler m_fallback;
    Gate m_gate;
    std::map<std::uint16_t, std::deque<AnswerFault>> m_answerFaults;
    // While a faulty request is handled, what the handler sends is held here.
    bool m_holding = false;
    QByteArrayList m_held;
    std::unique_ptr<QFile> m_recordFile;
    quint64 m_received = 0;
    bool m_muted = false;
};
