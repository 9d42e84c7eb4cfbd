#pragma once

#include "PtyPair.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

// A Hayes modem in front of the serial side. The tool opens the outer
// pseudo-terminal; in command mode every AT line is answered with OK and a
// dial command, after a short delay, with CONNECT 115200. From then on bytes
// pass both ways to the inner pseudo-terminal, where the serial side serves
// the link, until the escape returns to command mode: "+++" with at least the
// guard time of silence before it and after it, as Hayes modems want. A "+++"
// inside the data is data. ATH hangs up.
class ModemFront : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultConnectDelayMs = 200;
    // A Hayes modem's S12 default: 50 fiftieths of a second.
    static constexpr int DefaultGuardMs = 1000;
    static constexpr char ConnectAnswer[] = "\r\nCONNECT 115200\r\n";
    static constexpr char OkAnswer[] = "\r\nOK\r\n";
    static constexpr char Escape[] = "+++";

    explicit ModemFront(int connectDelayMs = DefaultConnectDelayMs, int guardMs = DefaultGuardMs,
                        QObject *parent = nullptr);

    bool open(QString *error);
    // What the tool opens.
    QString devicePath() const { return m_outer.slavePath(); }
    // What the serial side serves.
    QString innerDevicePath() const { return m_inner.slavePath(); }
    bool isConnected() const { return m_connected; }

    // The modem's handling of bytes from the tool; public for the tests.
    void fromTool(const QByteArray &bytes);

signals:
    // Bytes for the tool (answers, or the server's bytes while connected).
    void toTool(const QByteArray &bytes);
    // Bytes for the server while connected.
    void toServer(const QByteArray &bytes);

private:
    void command(const QByteArray &line);
    void fromToolConnected(const QByteArray &bytes);
    // The "+++" held back turns out to be data after all.
    void releaseEscape(QByteArray *data);
    static QByteArray readAll(int fd);
    static void writeAll(int fd, const QByteArray &bytes);

    const int m_connectDelayMs;
    PtyPair m_outer;
    PtyPair m_inner;
    std::unique_ptr<QSocketNotifier> m_outerNotifier;
    std::unique_ptr<QSocketNotifier> m_innerNotifier;
    const int m_guardMs;
    QTimer m_connectTimer;
    // Runs for the guard time after held escape characters; any byte stops
    // it.
    QTimer m_escapeTimer;
    // Time since the last byte from the tool while connected.
    QElapsedTimer m_silence;
    QByteArray m_line;
    // Escape characters held back: the start of an escape after silence.
    int m_escapeCount = 0;
    bool m_connected = false;
};
