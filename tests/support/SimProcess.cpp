/*
 * Runs the simulator binary as a child process for a test, with stdin from /dev/null and stdout
 * and stderr sent to files in a temporary folder. Starting always stops any earlier child first,
 * then polls the output file until the first line appears, because that line carries the port or
 * device the test needs. Later output is read in pieces: an offset per file records how much has
 * been taken, so each call returns only new text. Stopping sends SIGCONT and SIGTERM, falls back
 * to SIGKILL, and reaps the child with waitpid so the pid is never signalled again.
 */
#include "SimProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {
constexpr int StartTimeoutMs = 10000;
constexpr int StopTimeoutMs = 3000;
constexpr int PollMs = 2;
} // namespace

// Offsets are reset before spawning, so output() and errors() start from the new files that
// O_TRUNC empties.
QString SimProcess::startAndReadFirstLine(const QStringList &arguments)
{
    stop();
    m_outputTaken = 0;
    m_errorsTaken = 0;
    if (!m_files.isValid())
        return {};
    const QByteArray output = QFile::encodeName(m_files.filePath(OutputFile));
    const QByteArray errors = QFile::encodeName(m_files.filePath(ErrorFile));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets no input from the test's terminal, so it can never block waiting on it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The words vector owns the bytes that argv points into, so it must outlive posix_spawn.
    // argv[0] is the binary path and the list ends with nullptr, as exec requires.
    std::vector<QByteArray> words {QByteArray(HALVO_SIM_PATH)};
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, HALVO_SIM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Nonzero means no child was started, so m_pid stays -1 and stop() has nothing to do.
    if (spawned != 0)
        return {};
    m_pid = pid;

    QFile file(m_files.filePath(OutputFile));
    const QDeadlineTimer deadline(StartTimeoutMs);
    // The file is opened once it exists and is re-read from the start on every poll. A line counts
    // only once its newline is there. m_outputTaken is set just past that newline, so output()
    // begins with the second line.
    while (!deadline.hasExpired()) {
        if (file.isOpen() || file.open(QIODevice::ReadOnly)) {
            file.seek(0);
            const QByteArray printed = file.readAll();
            const qsizetype end = printed.indexOf('\n');
            if (end >= 0) {
                m_outputTaken = end + 1;
                return QString::fromLocal8Bit(printed.left(end)).trimmed();
            }
        }
        // A child that has already exited will never print its line, so this returns at once
        // instead of waiting out the 10 s.
        if (waitForExit(0))
            return {};
        QThread::msleep(PollMs);
    }
    return {};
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
    // "device: /dev/pts/5" gives "/dev/pts/5". Any other line gives an empty string.
    return line.startsWith(prefix) ? line.mid(prefix.size()) : QString();
}

// Only a child that has not been reaped is signalled; waitForExit sets m_pid to -1 once it has
// been reaped.
void SimProcess::signal(int number)
{
    if (running())
        ::kill(m_pid, number);
}

void SimProcess::suspend()
{
    signal(SIGSTOP);
}

void SimProcess::resume()
{
    signal(SIGCONT);
}

void SimProcess::kill()
{
    signal(SIGKILL);
    // SIGKILL cannot be caught or ignored, so the wait only has to reap the process.
    waitForExit(StopTimeoutMs);
}

void SimProcess::stop()
{
    if (!running())
        return;
    // A suspended process would not end on SIGTERM.
    resume();
    signal(SIGTERM);
    if (!waitForExit(StopTimeoutMs))
        kill();
}

// Each call to waitpid with WNOHANG checks once without blocking. ECHILD means the child is
// already gone, so it is treated as exited. A timeout of 0 gives exactly one check.
bool SimProcess::waitForExit(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (running()) {
        int status = 0;
        const pid_t reaped = ::waitpid(m_pid, &status, WNOHANG);
        if (reaped == m_pid || (reaped < 0 && errno == ECHILD))
            m_pid = -1;
        else if (deadline.hasExpired())
            return false;
        else
            QThread::msleep(PollMs);
    }
    return true;
}

// The offset moves forward by the bytes read, so calling twice with nothing new printed returns an
// empty string the second time.
QString SimProcess::readNew(const char *file, qint64 *taken) const
{
    QFile printed(m_files.filePath(QLatin1String(file)));
    if (!printed.open(QIODevice::ReadOnly) || !printed.seek(*taken))
        return {};
    const QByteArray text = printed.readAll();
    *taken += text.size();
    return QString::fromLocal8Bit(text);
}

// Only lines starting with the side and ": " count; the rest of the line is read as key and value
// pairs. A trailing key with no value is skipped, a value that is not a number gives 0, and a key
// seen again keeps its last value.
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
