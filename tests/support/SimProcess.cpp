#include "SimProcess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <signal.h>

namespace {
constexpr int StartTimeoutMs = 10000;
constexpr int StopTimeoutMs = 3000;
} // namespace

QString SimProcess::startAndReadFirstLine(const QStringList &arguments)
{
    m_process.start(QStringLiteral(HALVO_SIM_PATH), arguments);
    if (!m_process.waitForStarted(StartTimeoutMs))
        return {};
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    return QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

quint16 SimProcess::startTcp(const QStringList &extraArguments)
{
    static const QRegularExpression listening(R"(^listening: 127\.0\.0\.1:(\d+)$)");
    const auto match = listening.match(startAndReadFirstLine(QStringList {"--tcp", "0"} + extraArguments));
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}

QString SimProcess::startSerial(const QStringList &extraArguments)
{
    static const QLatin1String prefix("device: ");
    const QString line = startAndReadFirstLine(QStringList {"--serial"} + extraArguments);
    return line.startsWith(prefix) ? line.mid(prefix.size()) : QString();
}

void SimProcess::suspend()
{
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void SimProcess::resume()
{
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), SIGCONT);
}

void SimProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(StopTimeoutMs);
}

void SimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A suspended process would not end on SIGTERM.
    resume();
    m_process.terminate();
    if (!m_process.waitForFinished(StopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(StopTimeoutMs);
    }
}

std::map<QString, quint64> SimProcess::parseSummary(const QString &output, const QString &side)
{
    std::map<QString, quint64> values;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (!line.startsWith(side + QLatin1String(": ")))
            continue;
        const QStringList words = line.mid(side.size() + 2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + 1 < words.size(); i += 2)
            values[words[i]] = words[i + 1].toULongLong();
    }
    return values;
}
