/*
 * Writes progress to a sink. On a terminal, one line is redrawn in place with a carriage return;
 * otherwise plain lines are written, throttled by percent steps or by time. m_shown holds the
 * redrawn line so Finish can end it with a newline. remember keeps a timestamped history of phases
 * and messages, at most MaxRecent entries.
 */
#include "ProgressReporter.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

TProgressReporter::TProgressReporter(bool terminal, Sink sink, Clock clock)
    : m_terminal(terminal), m_sink(std::move(sink)), m_clock(std::move(clock))
{
    // The default clock counts milliseconds since construction. The shared pointer keeps the timer
    // alive inside the copied lambda.
    if (!m_clock) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        m_clock = [started] { return started->elapsed(); };
    }
}

TProgressReporter TProgressReporter::ForStandardError(bool quiet)
{
    if (quiet)
        return {};
    return TProgressReporter(isatty(STDERR_FILENO) != 0, [](const QByteArray &bytes) {
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
        std::fflush(stderr);
    });
}

void TProgressReporter::Phase(const QString &text)
{
    remember(text);
    m_label.clear();
    if (m_terminal)
        redraw(text);
    else
        writeLine(text);
}

void TProgressReporter::Message(const QString &text)
{
    remember(text);
    m_label.clear();
    Finish();
    writeLine(text);
}

void TProgressReporter::Progress(const QString &label, qint64 done, qint64 total)
{
    if (!m_sink)
        return;
    const QString line = RenderBar(label, done, total);
    if (m_terminal) {
        redraw(line);
        return;
    }
    // A new label always writes its first line.
    const bool newLabel = label != m_label;
    m_label = label;
    if (total > 0) {
        // The percent is divided by PlainPercentStep, so a line is written only when done moves
        // into another step.
        const qint64 step = std::clamp<qint64>(done * 100 / total, 0, 100) / PlainPercentStep;
        if (!newLabel && step == m_lastStep)
            return;
        m_lastStep = step;
    } else {
        // Without a total, at most one line is written per PlainCountIntervalMs.
        const qint64 now = m_clock();
        if (!newLabel && now - m_lastTime < PlainCountIntervalMs)
            return;
        m_lastTime = now;
    }
    writeLine(line);
}

void TProgressReporter::Finish()
{
    // Only a line redrawn in place needs ending.
    if (m_shown.isEmpty())
        return;
    m_shown.clear();
    if (m_sink)
        m_sink("\n");
}

QString TProgressReporter::RenderBar(const QString &label, qint64 done, qint64 total, int width)
{
    if (total <= 0)
        return QStringLiteral("%1 %2").arg(label).arg(std::max<qint64>(done, 0));
    // For example, done 30, total 120 and width 20 give 5 filled cells and 25 percent: "label
    // [#####---------------]  25%". The percent is padded to three characters.
    const qint64 clamped = std::clamp<qint64>(done, 0, total);
    const int filled = int(clamped * width / total);
    const int percent = int(clamped * 100 / total);
    return QStringLiteral("%1 [%2%3] %4%")
        .arg(label, QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('-')))
        .arg(percent, 3);
}

void TProgressReporter::redraw(const QString &line)
{
    if (!m_sink || line == m_shown)
        return;
    // Blanks what a longer line before left behind.
    const qsizetype blank = std::max<qsizetype>(0, m_shown.size() - line.size());
    m_sink("\r" + (line + QString(blank, QLatin1Char(' '))).toLocal8Bit());
    m_shown = line;
}

void TProgressReporter::writeLine(const QString &line)
{
    if (m_sink)
        m_sink((line + QLatin1Char('\n')).toLocal8Bit());
}

void TProgressReporter::remember(const QString &text)
{
    m_recent << QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + text;
    // The oldest entry is dropped once the history grows past MaxRecent.
    if (m_recent.size() > MaxRecent)
        m_recent.removeFirst();
}
