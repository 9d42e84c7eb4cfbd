#pragma once

#include "PtyPair.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

// A Hayes modem in front of the serial side. The tool opens the outer
// pseudo-terminal; in command mode every AT line is answered with OK and a
// dial command, after a short delay, with CONNECT 115200. From then on bytes
// pass both ways to the inner pseudo-terminal, where the serial side serves
// the link, until the escape "+++" returns to command mode.
class ModemFront : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultConnectDelayMs = 200;
    static constexpr char ConnectAnswer[] = "\r\nCONNECT 115200\r\n";
    static constexpr char OkAnswer[] = "\r\nOK\r\n";
    static constexpr char Escape[] = "+++";

    explicit ModemFront(int connectDelayMs = DefaultConnectDelayMs, QObject *parent = nullptr);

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
    static QByteArray readAll(int fd);
    static void writeAll(int fd, const QByteArray &bytes);

    const int m_connectDelayMs;
    PtyPair m_outer;
    PtyPair m_inner;
    std::unique_ptr<QSocketNotifier> m_outerNotifier;
    std::unique_ptr<QSocketNotifier> m_innerNotifier;
    QTimer m_connectTimer;
    QByteArray m_line;
    // Escape characters seen at the end of the data so far.
    int m_escapeCount = 0;
    bool m_connected = false;
};
