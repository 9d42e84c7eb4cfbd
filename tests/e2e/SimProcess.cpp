/*
 * Runs halvo-sim from HALVO_SIM_PATH with "--tcp 0" and learns the port the simulator chose from
 * the first line it prints. stop() asks the process to end, then kills it if it lingers.
 */
#include "SimProcess.h"

#include <QRegularExpression>

namespace {
constexpr int StartTimeoutMs = 10000;
constexpr int StopTimeoutMs = 3000;
} // namespace

quint16 SimProcess::startTcp(const QStringList &extraArguments)
{
    m_process.start(QStringLiteral(HALVO_SIM_PATH), QStringList {"--tcp", "0"} + extraArguments);
    if (!m_process.waitForStarted(StartTimeoutMs))
        return 0;
    static const QRegularExpression listening(R"(^listening: 127\.0\.0\.1:(\d+)$)");
    QByteArray output;
    while (!output.contains('\n')) {
        if (!m_process.waitForReadyRead(StartTimeoutMs))
            return 0;
        output += m_process.readAllStandardOutput();
    }
    const auto match = listening.match(QString::fromLatin1(output.left(output.indexOf('\n'))));
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}

void SimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Terminate is tried first, and kill only if the process has not exited within 3 s.
    if (!m_process.waitForFinished(StopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(StopTimeoutMs);
    }
}
