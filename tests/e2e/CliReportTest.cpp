// halvo-cli report against halvo-sim: the configuration report of a fixed
// installation compared with a report written by hand, and what is refused
// before connecting.

#include "CliProcess.h"
#include "EventLoopTest.h"
#include "ReadFile.h"
#include "SimProcess.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

constexpr int Success = 0;
constexpr int BadInput = 2;

// The build's own version as the file version shows it: four numbers.
QString FileVersion()
{
    QStringList parts = QStringLiteral(HALVO_VERSION).split('.');
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.join('.');
}

// An expected line as a pattern: the run's dates and times are masked by
// their format, the build's names filled in, everything else literal.
QRegularExpression LinePattern(const QString &expected)
{
    const std::pair<const char *, QString> fields[] = {
        {"{TIME}", QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")},
        {"{DMY_TIME}", QStringLiteral(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d)")},
        {"{LOCAL_TIME}", QStringLiteral(R"(\S.*\S)")},
        {"{PRODUCT_NAME}", QRegularExpression::escape(QStringLiteral(HALVO_PRODUCT_NAME))},
        {"{VERSION}", QRegularExpression::escape(QStringLiteral(HALVO_VERSION))},
        {"{FILE_VERSION}", QRegularExpression::escape(FileVersion())},
        {"{PART_NUMBER}", QRegularExpression::escape(QStringLiteral(HALVO_PART_NUMBER))},
    };
    QString pattern = QRegularExpression::escape(expected);
    for (const auto &[mark, field] : fields)
        pattern.replace(QRegularExpression::escape(QString::fromLatin1(mark)), field);
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

class CliReportTest : public EventLoopTest
{
protected:
    // The report's decimal separator and texts as the C locale has them.
    CliRun runCli(const QStringList &arguments)
    {
        return RunCli(arguments, 180000, {{"LC_ALL", "C"}, {"LANGUAGE", "C"}});
    }

    QStringList startSim()
    {
        const quint16 port
            = m_sim.startTcp({"--config", QStringLiteral(HALVO_REPORT_DATA "/installation.ini")});
        return port == 0 ? QStringList() : QStringList {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port)};
    }

    QTemporaryDir m_dir;
    SimProcess m_sim;
};

TEST_F(CliReportTest, TheReportOfAFixedInstallationMatchesTheOneWrittenByHand)
{
    const QStringList server = startSim();
    ASSERT_FALSE(server.isEmpty());
    const QString report = m_dir.filePath("site.txt");
    const CliRun run = runCli(server + QStringList {"report", report, "--with-pps", "1-6"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Done \(\d+ sec\)\n$)")).match(run.out).hasMatch())
        << qPrintable(run.out);

    const QByteArray actual = ReadFile(report);
    ASSERT_FALSE(actual.isEmpty());
    // Every line ends with CR LF, the last one too.
    EXPECT_TRUE(actual.endsWith("\r\n"));
    EXPECT_EQ(actual.count('\n'), actual.count("\r\n"));
    // Latin-1 throughout: the degree sign is one byte.
    EXPECT_TRUE(actual.contains("23.5 \xB0"
                                "C    -1.25 \xB0"
                                "C   \r\n"));

    QStringList actualLines = QString::fromLatin1(actual).split(QStringLiteral("\r\n"));
    QStringList expectedLines
        = QString::fromLatin1(ReadFile(HALVO_REPORT_DATA "/expected-report.txt")).split('\n');
    ASSERT_GT(expectedLines.size(), 100);
    ASSERT_EQ(actualLines.size(), expectedLines.size());
    for (qsizetype i = 0; i < expectedLines.size(); ++i)
        EXPECT_TRUE(LinePattern(expectedLines[i]).match(actualLines[i]).hasMatch())
            << "line " << i + 1 << "\nexpected: " << qPrintable(expectedLines[i])
            << "\nactual:   " << qPrintable(actualLines[i]);
}

TEST_F(CliReportTest, WithoutPpsTheUserSectionIsOnlyItsHeading)
{
    const QStringList server = startSim();
    ASSERT_FALSE(server.isEmpty());
    const QString report = m_dir.filePath("site.txt");
    const CliRun run = runCli(server + QStringList {"--quiet", "report", report});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QByteArray actual = ReadFile(report);
    EXPECT_TRUE(actual.endsWith("\r\nTx Gain (dB)    " + QByteArray("0    ").repeated(32)
                                + "\r\nRx Gain (dB)    " + QByteArray("0    ").repeated(32)
                                + "\r\n---------------------------- User Data, User Gain and PP Statistic "
                                  "----------------------------------\r\n"));
}

TEST_F(CliReportTest, WhatCannotWorkIsRefusedBeforeConnecting)
{
    // No server runs: each of these ends before any connection is tried.
    const QStringList server {"--telnet", "127.0.0.1:1"};
    const struct
    {
        QStringList arguments;
        const char *error;
    } cases[] = {
        {{"report", m_dir.filePath("missing/site.txt")}, "Cannot write the report file"},
        {{"report", m_dir.path()}, "Cannot write the report file"},
        {{"report", m_dir.filePath("site.txt"), "--with-pps", "0-5"}, "--with-pps needs"},
        {{"report", m_dir.filePath("site.txt"), "--with-pps", "1-4096"}, "--with-pps needs"},
        {{"users", "--with-pps", "1-5"}, "--with-pps belongs to report."},
        {{"report"}, "report needs a FILE."},
    };
    for (const auto &c : cases) {
        const CliRun run = runCli(server + c.arguments);
        EXPECT_EQ(run.exitCode, BadInput) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.err.contains(QLatin1String(c.error))) << qPrintable(run.err);
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(m_dir.filePath("site.txt")));
}

} // namespace
