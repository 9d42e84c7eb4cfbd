#pragma once

#include "DefaultModeServer.h"
#include "PtyPair.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <deque>
#include <memory>

class SimServer;

// The simulator's serial side: a pseudo-terminal it creates (or a device it
// is given), the server's side of default mode on it, and the line itself:
// optional 115200 baud 8N1 pacing both ways, a fixed answer latency and the
// fault injection of DefaultModeServer. Whole NDUs go to SimServer; what
// SimServer sends is queued for the PC.
class SerialSide : public QObject
{
    Q_OBJECT

public:
    // 115200 baud, 10 bits per byte with 8N1.
    static constexpr int LineBytesPerSecond = 11520;
    // The in-band escape a restarted server sends: DLE SOH '@'.
    static constexpr char ProtocolReset[] = {0x10, 0x01, 0x40};

    struct Options
    {
        bool pace = false;
        int latencyMs = 0;
        DefaultModeServer::Faults faults;
    };

    SerialSide(SimServer &server, const Options &options, QObject *parent = nullptr);
    ~SerialSide() override;

    bool createPty(QString *error);
    bool openDevice(const QString &path, QString *error);
    // What the tool opens.
    QString devicePath() const { return m_devicePath; }
    const DefaultModeServer::Counters &counters() const { return m_protocol.counters(); }

private:
    struct Pending
    {
        qint64 dueNs;
        QByteArray bytes;
    };

    void start(int fd);
    void onReadable();
    void clientArrived();
    void clientGone();
    void onAnswer(const QByteArray &bytes);
    void resetProtocol();
    void service();
    // Wakes the side when the next received byte is due or the next piece
    // of an answer has had its time on the line; later when the tool does
    // not read.
    void scheduleService(bool writeBlocked = false);
    static qint64 nowNs();

    SimServer &m_server;
    const Options m_options;
    DefaultModeServer m_protocol;
    PtyPair m_pty;
    int m_fd = -1;
    bool m_ownsFd = false;
    QString m_devicePath;
    // On its own pseudo-terminal the side sees a client open and close the
    // device; a device it was given always counts as connected.
    bool m_tracksClient = false;
    bool m_clientPresent = false;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    // A timerfd rather than a QTimer: the line's times are microseconds, and
    // millisecond timer ticks added about a millisecond to every turnaround.
    int m_wakeFd = -1;
    std::unique_ptr<QSocketNotifier> m_wakeNotifier;

    // Received bytes waiting for their time on the paced line.
    std::deque<std::pair<qint64, std::uint8_t>> m_inbox;
    qint64 m_inLineFreeNs = 0;
    // Answers waiting for their latency and their time on the line.
    std::deque<Pending> m_outbox;
    qint64 m_outLineFreeNs = 0;
    // While a received byte is handled: when the line delivered it. The
    // answer starts from there, not from when this process got round to it,
    // so the simulator's own wake-ups stay out of the line's turnarounds.
    qint64 m_takenAtNs = -1;
};
