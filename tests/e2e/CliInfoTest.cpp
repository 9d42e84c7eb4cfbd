// halvo-cli info against halvo-sim: the installation summary as text and
// JSON, and the read that fails named by its stage.

#include "CliProcess.h"
#include "EventLoopTest.h"
#include "SimProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Fixture shared by the info tests: m_dir holds the installation file written for each start, and
// m_sim is the one simulator process that each case starts and the loop test stops between cases.
class CliInfoTest : public EventLoopTest
{
protected:
    // RunCli gives up after 60000 ms and then reports exitCode -1, so a hung CLI fails the
    // exit-code checks instead of blocking the test.
    CliRun runCli(const QStringList &arguments) { return RunCli(arguments, 60000); }

    // The simulator over TCP with the installation file; the server's
    // address for halvo-cli.
    QStringList startSim(const QByteArray &installation, const QStringList &more = {})
    {
        const QString path = m_dir.filePath("installation.ini");
        QFile file(path);
        // An unopenable file yields an empty list, the same result as a failed start, which
        // callers catch with ASSERT_FALSE(server.isEmpty()).
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(installation);
        file.close();
        // Extra simulator arguments such as --answer-fault follow the --config pair; a port of 0
        // means the simulator did not start.
        const quint16 port = m_sim.startTcp(QStringList {"--config", path} + more);
        return port == 0 ? QStringList() : QStringList {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port)};
    }

    QTemporaryDir m_dir;
    SimProcess m_sim;
};

// Shelf 2's cards line has AB16 in its second position, which the JSON check reaches as
// shelves[1].cards[1].
const QByteArray TwoShelves
    = "[installation]\nshelves=2\nusers=77\n"
      "[software]\npcs=PCS03N\nsystemAri=AR I\n"
      "[cards]\nshelf1=CPU, AB08, -, -, -, -, -, -\nshelf2=-, AB16, -, -, -, -, -, -\n";

TEST_F(CliInfoTest, PrintsTheInstallationAndItsFeatures)
{
    const QStringList server = startSim(TwoShelves);
    ASSERT_FALSE(server.isEmpty());
    const CliRun run = runCli(server + QStringList {"info"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // Each line is only looked for somewhere in stdout, so order is not checked; lines such as the
    // temperature and feature states come from the simulator, not from TwoShelves.
    for (const char *line :
         {"System ARI: AR I\n", "Shelves: 2\n", "Users: 77\n", "Software: PCS03N (revision 03n)\n",
          "Shelf 2\n", "  Card 2: AB16 (HW PCS ", "  Temperature: 31.5 °C / 89 °F\n", "  callBlock: on\n",
          "  sip: off\n", "  saveStatisticsAsText: off\n"})
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(line))) << line << "\n" << qPrintable(run.out);

    const CliRun json = runCli(server + QStringList {"info", "--json"});
    ASSERT_EQ(json.exitCode, 0) << qPrintable(json.err);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(object["shelfCount"].toInt(), 2);
    EXPECT_EQ(object["revisionCode"].toString(), "03n");
    const QJsonArray shelves = object["shelves"].toArray();
    ASSERT_EQ(shelves.size(), 2);
    EXPECT_EQ(shelves[1].toObject()["cards"].toArray()[1].toObject()["type"].toString(), "AB16");
    EXPECT_TRUE(object["features"].toObject()["ringingMode"].toBool());
    EXPECT_TRUE(json.err.isEmpty()) << qPrintable(json.err);
}

TEST_F(CliInfoTest, AReadThatIsNotAnsweredNamesItsStage)
{
    struct Case
    {
        const char *fault;
        int stage;
    };
    // Each case pairs a fault spec for the simulator with the stage number the error message must
    // name.
    const Case cases[] = {{"24:82:silent", 3}, {"24:84:silent", 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const QStringList server = startSim(TwoShelves, {"--answer-fault", c.fault});
        ASSERT_FALSE(server.isEmpty());
        // A short --timeout makes the CLI give up on the silent read itself, so the exit code is
        // its own 5 rather than RunCli's -1.
        const CliRun run = runCli(server + QStringList {"--timeout", "1000", "info"});
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
        EXPECT_TRUE(run.err.contains(
            QString("Could not read needed system configuration from the system! (Error code: %1)")
                .arg(c.stage)))
            << qPrintable(run.err);
        // m_sim is reused, so it is stopped before the next case starts it with a different fault.
        m_sim.stop();
    }
}

} // namespace
