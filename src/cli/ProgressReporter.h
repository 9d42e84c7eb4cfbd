#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// Progress of a run for standard error, never standard output: on a terminal
// one line redrawn in place with \r (the phase, or a bar for a long command),
// otherwise plain lines, few enough for a log. Silent without a sink.
class TProgressReporter
{
public:
    using Sink = std::function<void(const QByteArray &)>;
    // Milliseconds since some start; tests replace the clock.
    using Clock = std::function<qint64()>;

    static constexpr int BarWidth = 30;
    // Plain lines of a percentage: one per this many percent.
    static constexpr int PlainPercentStep = 10;
    // Plain lines of a count: at most one per this many milliseconds.
    static constexpr int PlainCountIntervalMs = 1000;

    TProgressReporter() = default;
    TProgressReporter(bool terminal, Sink sink, Clock clock = {});
    // Standard error, as a terminal when it is one; silent when quiet.
    static TProgressReporter ForStandardError(bool quiet);

    // A phase of the run ("Connecting to ...", "Logging in...").
    void Phase(const QString &text);
    // A line that stays readable (a refused password): on a terminal the
    // redrawn line ends first and the next redraw starts below it.
    void Message(const QString &text);
    // A long command: done of total, or a count when total is 0 or less.
    void Progress(const QString &label, qint64 done, qint64 total = 0);
    // Ends the line being redrawn, before anything else goes to standard
    // error (a prompt, the failure line).
    void Finish();
    // The phases and messages of the run, the latest MaxRecent, for a
    // support bundle (shown or not).
    static constexpr int MaxRecent = 500;
    QStringList Recent() const { return m_recent; }

    // "label [#######-------]  47%", or "label 1234" without a total.
    static QString RenderBar(const QString &label, qint64 done, qint64 total, int width = BarWidth);

private:
    void remember(const QString &text);
    void redraw(const QString &line);
    void writeLine(const QString &line);

    bool m_terminal = false;
    Sink m_sink;
    Clock m_clock;
    // Terminal: the line on screen, to skip identical redraws and blank a
    // longer one.
    QString m_shown;
    // Plain lines: the last step or time printed, for this label.
    QString m_label;
    qint64 m_lastStep = -1;
    qint64 m_lastTime = 0;
    QStringList m_recent;
};
