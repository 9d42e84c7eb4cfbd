// halvo-cli rfps and stats against halvo-sim: the RFP configuration and the
// RFP and PP statistics as tables, and the arguments refused before connecting.

#include "EventLoopTest.h"
#include "SimProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

namespace {

constexpr int Success = 0;
constexpr int BadInput = 2;

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

class CliTablesTest : public EventLoopTest
{
protected:
    CliRun runCli(const QStringList &arguments)
    {
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HALVO_PASSWORD", "halvo");
        cli.setProcessEnvironment(env);
        cli.setStandardInputFile(QProcess::nullDevice());
        cli.start(QStringLiteral(HALVO_CLI_PATH), arguments);
        CliRun run;
        if (!cli.waitForFinished(120000)) {
            cli.kill();
            cli.waitForFinished();
            return run;
        }
        run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        run.out = QString::fromLocal8Bit(cli.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(cli.readAllStandardError());
        return run;
    }

    QStringList startSim(bool serial, const QStringList &simArguments)
    {
        if (serial) {
            const QString device = m_sim.startSerial(simArguments);
            return device.isEmpty() ? QStringList() : QStringList {"--serial", device};
        }
        const quint16 port = m_sim.startTcp(simArguments);
        return port == 0 ? QStringList() : QStringList {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port)};
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(content);
        return path;
    }

    QTemporaryDir m_dir;
    SimProcess m_sim;
};

QStringList Lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(CliTablesTest, RfpsListsEveryRfpWithItsBandSlotAndDelay)
{
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    const CliRun run = runCli(server + QStringList {"--json", "rfps"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonArray rfps = QJsonDocument::fromJson(run.out.toUtf8()).array();
    // The simulator's default installation: RFPs 0 to 15.
    ASSERT_EQ(rfps.size(), 16);
    const QJsonObject nine = rfps[9].toObject();
    EXPECT_EQ(nine["RFP"].toInt(), 9);
    EXPECT_EQ(nine["Time slot in air"].toInt(), 0);
    EXPECT_EQ(nine["Cable delay"].toInt(), 22);
    EXPECT_EQ(nine["Card No."].toInt(), 2);

    // RFP 14 answers every band and slot read with status 2: the text table
    // says why instead of a value.
    const CliRun text = runCli(server + QStringList {"--quiet", "rfps"});
    ASSERT_EQ(text.exitCode, Success) << qPrintable(text.err);
    const QStringList lines = Lines(text.out);
    ASSERT_EQ(lines.size(), 17);
    EXPECT_TRUE(lines[0].startsWith("RFP  PCS")) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[15].startsWith("14 ")) << qPrintable(lines[15]);
    EXPECT_TRUE(lines[15].contains("Error: Operation not allowed")) << qPrintable(lines[15]);
}

TEST_F(CliTablesTest, RfpStatisticsOfARangeOnlyConnected)
{
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    CliRun run = runCli(server + QStringList {"--csv", "stats", "rfp", "--range", "5-8", "--connected"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    QStringList lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4) << qPrintable(run.out);
    // RFP 7's link is down.
    EXPECT_TRUE(lines[1].startsWith("5,")) << qPrintable(lines[1]);
    EXPECT_TRUE(lines[2].startsWith("6,")) << qPrintable(lines[2]);
    EXPECT_TRUE(lines[3].startsWith("8,")) << qPrintable(lines[3]);

    run = runCli(server + QStringList {"--json", "stats", "rfp", "--range", "7"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject seven = rows[0].toObject();
    EXPECT_EQ(seven["RFP"].toInt(), 7);
    // Columns of the same name under different groups keep their own keys.
    EXPECT_TRUE(seven.contains("Handover (from): Completed"));
    EXPECT_TRUE(seven.contains("Handover (to): Completed"));
    EXPECT_GT(seven["Total Number Of Calls"].toInt(), 0);
}

TEST_F(CliTablesTest, PpStatisticsOfARange)
{
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    const CliRun run = runCli(server + QStringList {"--json", "stats", "pp", "--range", "2-3"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 2) << qPrintable(run.out);
    EXPECT_EQ(rows[0].toObject()["PPID"].toInt(), 2);
    EXPECT_EQ(rows[1].toObject()["PPID"].toInt(), 3);
    EXPECT_FALSE(rows[1].toObject()["Local Number (DN)"].toString().isEmpty());
}

TEST_F(CliTablesTest, SystemStatisticsAsGridCsvAndJson)
{
    // The simulator's counter i is 40 + i, the "now" counters i % 3.
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    CliRun run = runCli(server + QStringList {"--json", "stats", "system"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(json["resetTime"].toString(), "2026-01-01 00:00:00");
    const QJsonObject incoming = json["voiceCallsIncoming"].toObject();
    EXPECT_EQ(incoming["now"].toInt(), 0);
    EXPECT_EQ(incoming["maxSimultaneous"].toInt(), 41);
    EXPECT_EQ(incoming["total"].toInt(), 42);
    EXPECT_EQ(incoming["abnormalReleased"].toInt(), 43);
    EXPECT_FALSE(json["longBroadcast"].toObject().contains("abnormalReleased"));
    EXPECT_EQ(json["locationRegistrations"].toObject()["total"].toInt(), 65);
    // (43 + 47) of (42 + 46 + 66); 67 of 66 + 67 handovers cancelled.
    EXPECT_DOUBLE_EQ(json["droppedCallRate"].toDouble(), 90.0 / 154.0 * 100.0);
    const QJsonObject handovers = json["handovers"].toObject();
    EXPECT_EQ(handovers["completed"].toInt(), 66);
    EXPECT_DOUBLE_EQ(handovers["cancelledRate"].toDouble(), 67.0 / 133.0 * 100.0);

    run = runCli(server + QStringList {"--csv", "stats", "system"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QStringList rows = run.out.split("\r\n");
    ASSERT_EQ(rows.size(), 17) << qPrintable(run.out);
    EXPECT_EQ(rows[4], "Voice Calls Incoming,0,41,42,43");
    EXPECT_EQ(rows[12], "Dropped Calls,,,58.4 %,");
    EXPECT_EQ(rows[15], "Handovers,66,67   (50.4 %),,");

    run = runCli(server + QStringList {"stats", "system"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QStringList lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 14) << qPrintable(run.out);
    EXPECT_TRUE(lines[3].startsWith("Voice Calls Incoming ")) << qPrintable(lines[3]);
    EXPECT_TRUE(lines[3].endsWith(" 43")) << qPrintable(lines[3]);
}

TEST_F(CliTablesTest, BadArgumentsAreRefusedBeforeConnecting)
{
    // No server is needed: nothing listens on port 1.
    const QStringList server {"--telnet", "127.0.0.1:1"};
    const QList<QStringList> cases {
        {"stats"},
        {"stats", "everything"},
        {"stats", "system", "--range", "1-2"},
        {"stats", "system", "--connected"},
        {"stats", "rfp", "--range", "9-3"},
        {"stats", "rfp", "--range", "0-512"},
        {"stats", "pp", "--range", "0-5"},
        {"stats", "pp", "--connected"},
        {"rfps", "--range", "1-2"},
        {"--csv", "--json", "rfps"},
        {"--csv", "datetime"},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(qPrintable(arguments.join(' ')));
        const CliRun run = runCli(server + arguments);
        EXPECT_EQ(run.exitCode, BadInput) << qPrintable(run.err);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

} // namespace
