#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <map>

// Runs the built simulator for one test and stops it at the end.
//
// Started with posix_spawn, its output going to files, rather than with
// QProcess: QProcess starts a child with a raw clone that shares the
// parent's memory, and ThreadSanitizer then loses track of every lock the
// starting thread takes afterwards (false reports in the window tests).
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
    // What it printed after its first line and not yet taken; complete
    // once stopped.
    QString output() { return readNew(OutputFile, &m_outputTaken); }

    // "serial: received 3 repeated 0 ..." -> {"received": 3, "repeated": 0, ...}
    static std::map<QString, quint64> parseSummary(const QString &output, const QString &side);
    // What it printed on stderr and not yet taken.
    QString errors() { return readNew(ErrorFile, &m_errorsTaken); }

private:
    static constexpr const char *OutputFile = "stdout";
    static constexpr const char *ErrorFile = "stderr";

    // Starts with the arguments and returns the first line printed.
    QString startAndReadFirstLine(const QStringList &arguments);
    bool running() const { return m_pid > 0; }
    void signal(int number);
    // Reaps the process; false when it still runs after the time.
    bool waitForExit(int timeoutMs);
    QString readNew(const char *file, qint64 *taken) const;

    QTemporaryDir m_files;
    pid_t m_pid = -1;
    qint64 m_outputTaken = 0;
    qint64 m_errorsTaken = 0;
};
