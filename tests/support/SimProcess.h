#pragma once

#include <QProcess>
#include <QStringList>

#include <map>

// Runs the built simulator for one test and stops it at the end.
class SimProcess
{
public:
    SimProcess() = default;
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Starts halvo-sim on a free loopback port; returns the port, 0 on failure.
    quint16 startTcp(const QStringList &extraArguments = {});
    // Starts halvo-sim on a new pseudo-terminal; returns its device, empty on failure.
    QString startSerial(const QStringList &extraArguments = {});
    void stop();
    // Stops and continues the process (SIGSTOP, SIGCONT): a server that
    // hangs without closing anything.
    void suspend();
    void resume();
    // Ends it at once (SIGKILL), as a crash would: sockets and the
    // pseudo-terminal close without a word.
    void kill();
    // What it printed after its first line; complete once stopped.
    QString output() { return QString::fromLocal8Bit(m_process.readAllStandardOutput()); }

    // "serial: received 3 repeated 0 ..." -> {"received": 3, "repeated": 0, ...}
    static std::map<QString, quint64> parseSummary(const QString &output, const QString &side);
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    // Starts with the arguments and returns the first line printed.
    QString startAndReadFirstLine(const QStringList &arguments);

    QProcess m_process;
};
