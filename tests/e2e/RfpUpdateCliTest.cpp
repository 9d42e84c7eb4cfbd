// halvo-cli rfp-update against halvo-sim: the upload and the update of the
// listed RFPs with mixed outcomes, a refused upload, and input refused
// before connecting.
#include "CliProcess.h"
#include "EventLoopTest.h"
#include "SimProcess.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Exit codes the CLI process is expected to end with; each test compares run.exitCode against one
// of them.
enum Exit { Success = 0, BadInput = 2, Refused = 6 };

// Generation 4 RFPs of the default installation: 3, 7 (link down), 11, 15;
// the others are generation 5. No RFP refuses settings.
const QByteArray Installation = "[rfps]\n"
                                "partNumber4=PN:31840517\n"
                                "partNumber5=PN:31990824\n"
                                "status=\n"
                                "updateErrors=3:9\n"
                                "updateStepMs=5\n";

// Each test gets a fresh temporary directory for the simulator's config and the software files. It
// also gets its own SimProcess, whose destructor stops the simulator when the test ends.
class RfpUpdateCliTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        // Asserting here ends the test before any file is written to a directory that does not
        // exist.
        ASSERT_TRUE(m_dir.isValid());
    }

    // Rewrites sim.ini from Installation on every call and starts the simulator on TCP. It returns
    // the CLI's connection arguments for the chosen loopback port, or an empty list when the start
    // failed, which each test asserts on.
    QStringList startSim(const QStringList &options = {})
    {
        const quint16 port
            = m_sim.startTcp(QStringList {"--config", writeFile("sim.ini", Installation)} + options);
        // A port of 0 is how startTcp reports a failure, so it becomes the empty list.
        return port == 0 ? QStringList() : QStringList {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port)};
    }

    // Truncate makes a second write under the same name replace the contents. An empty path is
    // returned when the file cannot be opened.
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

TEST_F(RfpUpdateCliTest, UploadsThenUpdatesTheListedRfpsAndReportsEach)
{
    // Only the RFPs reached by --rfps "2-3,7,11" matter here. RFP 2 is not generation 4, so only
    // 3, 7 and 11 are expected in the result.
    const QStringList server = startSim({"--hold-short", "2:100"});
    ASSERT_FALSE(server.isEmpty());
    const QString file = writeFile("rfp4.bin", QByteArray(2500, 'x'));
    const CliRun run = RunCli(server
                                  + QStringList {"--json", "--verbose", "rfp-update", file, "--generation",
                                                 "4", "--rfps", "2-3,7,11"},
                              60000);
    // Refused rather than Success: RFP 11 succeeds, but 3 and 7 report errors, so the whole run
    // counts as refused.
    ASSERT_EQ(run.exitCode, Refused) << qPrintable(run.err);
    const QJsonObject result = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // The upload count equals the 2500 bytes written to rfp4.bin.
    EXPECT_EQ(result["uploadedBytes"].toInteger(), 2500);
    EXPECT_FALSE(result["succeeded"].toBool());
    QStringList lines;
    // The lines are collected in the array's order, so the comparison below also checks that RFPs
    // are reported in ascending order.
    for (const auto &rfp : result["rfps"].toArray())
        lines << rfp.toObject()["line"].toString();
    EXPECT_EQ(lines,
              (QStringList {"RFP 3: ERROR: Monitor error on RFP4 or CRC error on RFP5!",
                            "RFP 7: ERROR: STX is missing from RFP!", "RFP 11: RFP successfully upgraded!"}));
    // An RFP left out for its generation appears only on stderr, never in the JSON rfps array.
    EXPECT_TRUE(run.err.contains("RFP 2 does not take generation 4 software: left out."))
        << qPrintable(run.err);
    // With --verbose, progress for each RFP goes to stderr.
    EXPECT_TRUE(run.err.contains("RFP 11")) << "progress per RFP";
    EXPECT_TRUE(run.err.contains("Errors encountered while updating RFPs!"));
}

TEST_F(RfpUpdateCliTest, EveryRfpOfAGenerationWithTheSoftwareHeldSucceeds)
{
    const QStringList server = startSim();
    ASSERT_FALSE(server.isEmpty());
    // --embedded takes the place of a file argument, and no --rfps means every generation 5 RFP is
    // updated.
    const CliRun run = RunCli(server + QStringList {"rfp-update", "--embedded", "--generation", "5"}, 60000);
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // Checks RFP 0, which is generation 5 in Installation; the final summary line must close
    // stdout.
    EXPECT_TRUE(run.out.contains("RFP 0: RFP successfully upgraded!\n")) << qPrintable(run.out);
    EXPECT_TRUE(run.out.endsWith("Done updating RFPs!\n")) << qPrintable(run.out);
}

TEST_F(RfpUpdateCliTest, ARefusedUploadEndsBeforeAnyUpdate)
{
    const QStringList server = startSim({"--refuse-file", "7:2"});
    ASSERT_FALSE(server.isEmpty());
    const QString file = writeFile("rfp5.bin", QByteArray(2500, 'y'));
    const CliRun run = RunCli(server + QStringList {"rfp-update", file, "--generation", "5"}, 60000);
    EXPECT_EQ(run.exitCode, Refused) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("lrfaTerminateTheFileTransfer")) << qPrintable(run.err);
    // Nothing on stdout means no per-RFP line was printed, so no update started after the refusal.
    EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
}

TEST_F(RfpUpdateCliTest, InputIsCheckedBeforeConnecting)
{
    // Nobody listens on this port: the checks come first.
    const QStringList server {"--telnet", "127.0.0.1:1"};
    struct Case
    {
        QStringList arguments;
        const char *error;
    };
    const Case cases[] = {
        {{"rfp-update", writeFile("empty.bin", {}), "--generation", "4"}, "Selected file is empty!"},
        {{"rfp-update", m_dir.filePath("missing.bin"), "--generation", "4"},
         "Cannot read the RFP software file"},
    };
    for (const Case &c : cases) {
        // Each case runs its own CLI process with a 30 s guard.
        const CliRun run = RunCli(server + c.arguments, 30000);
        EXPECT_EQ(run.exitCode, BadInput) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.err.contains(c.error)) << qPrintable(run.err);
    }
}

} // namespace
