// Progress on standard error: the bar as a pure function, plain lines when
// standard error is no terminal, and redrawing in place on a terminal.
#include "cli/ProgressReporter.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

TEST(ProgressReporterTest, BarRendering)
{
    const struct
    {
        qint64 done;
        qint64 total;
        const char *expected;
    } cases[] = {
        {0, 10, "Reading [----------]   0%"},
        {5, 10, "Reading [#####-----]  50%"},
        {1, 3, "Reading [###-------]  33%"},
        {10, 10, "Reading [##########] 100%"},
        // Out of range stays inside the bar.
        {15, 10, "Reading [##########] 100%"},
        {-4, 10, "Reading [----------]   0%"},
        // Large byte counts do not overflow.
        {3'000'000'000LL, 4'000'000'000LL, "Reading [#######---]  75%"},
        // Without a total: a count.
        {1234, 0, "Reading 1234"},
        {-1, 0, "Reading 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TProgressReporter::RenderBar("Reading", c.done, c.total, 10), QString(c.expected))
            << c.done << "/" << c.total;
}

class PlainProgressTest : public ::testing::Test
{
protected:
    TProgressReporter m_reporter {false, [this](const QByteArray &bytes) { m_out += bytes; },
                                  [this] { return m_now; }};
    QByteArray m_out;
    qint64 m_now = 0;
};

TEST_F(PlainProgressTest, PhasesArePlainLines)
{
    m_reporter.Phase("Connecting to IP 10.0.0.5:10000 (Telnet)...");
    m_reporter.Phase("Communication test...");
    m_reporter.Finish();
    EXPECT_EQ(m_out, "Connecting to IP 10.0.0.5:10000 (Telnet)...\nCommunication test...\n");
}

TEST_F(PlainProgressTest, PercentagesPrintOneLinePerTenPercent)
{
    for (int done = 0; done <= 200; ++done)
        m_reporter.Progress("Backup", done, 200);
    const QList<QByteArray> lines = m_out.split('\n');
    ASSERT_EQ(lines.size(), 12) << m_out.constData(); // 0 % to 100 %, then the empty rest
    EXPECT_EQ(lines[0], TProgressReporter::RenderBar("Backup", 0, 200).toLocal8Bit());
    EXPECT_EQ(lines[5], TProgressReporter::RenderBar("Backup", 100, 200).toLocal8Bit());
    EXPECT_EQ(lines[10], TProgressReporter::RenderBar("Backup", 200, 200).toLocal8Bit());
    EXPECT_FALSE(m_out.contains('\r'));
}

TEST_F(PlainProgressTest, CountsPrintAtMostOncePerIntervalAndOnANewLabel)
{
    m_reporter.Progress("Users", 1);
    m_now = TProgressReporter::PlainCountIntervalMs - 1;
    m_reporter.Progress("Users", 2);
    m_now = TProgressReporter::PlainCountIntervalMs;
    m_reporter.Progress("Users", 3);
    m_reporter.Progress("Statistics", 1);
    m_reporter.Phase("Done reading.");
    // A phase in between starts the counting afresh.
    m_reporter.Progress("Statistics", 2);
    EXPECT_EQ(m_out, "Users 1\nUsers 3\nStatistics 1\nDone reading.\nStatistics 2\n");
}

TEST(TerminalProgressTest, RedrawsOneLineInPlace)
{
    QByteArray out;
    TProgressReporter reporter(true, [&](const QByteArray &bytes) { out += bytes; });
    reporter.Phase("Connecting...");
    reporter.Phase("Connecting...");
    reporter.Phase("Logging in");
    // The shorter text blanks what is left of the longer one.
    EXPECT_EQ(out, "\rConnecting...\rLogging in   ");
    out.clear();
    reporter.Progress("Backup", 1, 2);
    reporter.Progress("Backup", 1, 2);
    EXPECT_EQ(out, "\r" + TProgressReporter::RenderBar("Backup", 1, 2).toLocal8Bit());
    out.clear();
    reporter.Finish();
    reporter.Finish();
    EXPECT_EQ(out, "\n");
    // After the line ended, the next one starts afresh.
    out.clear();
    reporter.Phase("Done.");
    EXPECT_EQ(out, "\rDone.");
}

// A refused password stays on its own line: the next phase is drawn below
// it, not over it.
TEST(TerminalProgressTest, MessageIsNotOverwrittenByTheNextPhase)
{
    QByteArray out;
    TProgressReporter reporter(true, [&](const QByteArray &bytes) { out += bytes; });
    reporter.Phase("Logging in...");
    reporter.Message("Password not accepted!");
    reporter.Phase("Password needed!");
    EXPECT_EQ(out, "\rLogging in...\nPassword not accepted!\n\rPassword needed!");
    // Without a terminal: plain lines alike.
    QByteArray plain;
    TProgressReporter lines(false, [&](const QByteArray &bytes) { plain += bytes; });
    lines.Message("Password not accepted!");
    lines.Phase("Password needed!");
    EXPECT_EQ(plain, "Password not accepted!\nPassword needed!\n");
}

} // namespace
