#pragma once

#include <QProcess>
#include <QStringList>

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
    void stop();
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
};
