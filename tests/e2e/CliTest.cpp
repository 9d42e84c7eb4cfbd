// halvo-cli against halvo-sim: the whole path a script takes, over TCP and
// over a pseudo-terminal, down to the exit codes and output.
#include "EventLoopTest.h"
#include "SimProcess.h"
#include "settings/ConnectionConfig.h"
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>

#include <functional>

namespace {

enum Exit {
    Success = 0,
    BadInput = 2,
    CannotConnect = 3,
    LoginRefused = 4,
    Timeout = 5,
    Refused = 6,
    Lost = 7,
    Rejected = 8
};

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
    qint64 elapsedMs = 0;
};

class CliTest : public EventLoopTest
{
protected:
    CliRun runCli(const QStringList &arguments, const QString &password = "halvo",
                  const std::function<QByteArray(QProcess &cli)> &whileRunning = {})
    {
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("HALVO_PASSWORD");
        if (!password.isNull())
            env.insert("HALVO_PASSWORD", password);
        cli.setProcessEnvironment(env);
        // No terminal: a missing password must not turn into a prompt.
        cli.setStandardInputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        cli.start(QStringLiteral(HALVO_CLI_PATH), arguments);
        // What the hook read of standard output comes first.
        const QByteArray early = whileRunning ? whileRunning(cli) : QByteArray();
        CliRun run;
        if (!cli.waitForFinished(30000)) {
            cli.kill();
            cli.waitForFinished();
            return run;
        }
        run.elapsedMs = clock.elapsed();
        run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        run.out = QString::fromLocal8Bit(early + cli.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(cli.readAllStandardError());
        return run;
    }

    QStringList telnet(quint16 port) { return {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port)}; }

    // The simulator on the transport, and the arguments that reach it.
    QStringList startSim(bool serial, const QStringList &simArguments)
    {
        if (serial) {
            const QString device = m_sim.startSerial(simArguments);
            return device.isEmpty() ? QStringList() : QStringList {"--serial", device};
        }
        const quint16 port = m_sim.startTcp(simArguments);
        return port == 0 ? QStringList() : telnet(port);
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

TEST_F(CliTest, DateAndTimeWrittenThenReadBack)
{
    const quint16 port = m_sim.startTcp();
    ASSERT_NE(port, 0);
    CliRun run = runCli(telnet(port) + QStringList {"--json", "datetime", "--set", "2031-05-06 07:08:09"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    EXPECT_TRUE(QJsonDocument::fromJson(run.out.toUtf8()).object()["written"].toBool());
    // A program reading JSON gets nothing but the failure line on standard error.
    EXPECT_TRUE(run.err.isEmpty()) << qPrintable(run.err);
    run = runCli(telnet(port) + QStringList {"--json", "datetime"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // The simulator's clock runs on from the time written.
    EXPECT_TRUE(QJsonDocument::fromJson(run.out.toUtf8())
                    .object()["datetime"]
                    .toString()
                    .startsWith("2031-05-06 07:"))
        << qPrintable(run.out);
}

TEST_F(CliTest, RawRequestOverTelnetPrintsTheDecodedAnswer)
{
    const quint16 port = m_sim.startTcp();
    ASSERT_NE(port, 0);
    // "ls" CR LF to the command interpreter.
    const CliRun run = runCli(telnet(port) + QStringList {"--json", "request", "31", "20", "6C730D0A00"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonObject answer = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(answer["event"].toString(), "0x31");
    EXPECT_EQ(answer["message"].toString(), "TxtString");
    EXPECT_FALSE(answer["error"].toBool());
}

TEST_F(CliTest, RequestTheServerDoesNotKnowIsRefused)
{
    const quint16 port = m_sim.startTcp();
    ASSERT_NE(port, 0);
    const CliRun run = runCli(telnet(port) + QStringList {"--quiet", "request", "0x2A", "0x7F"});
    EXPECT_EQ(run.exitCode, Refused);
    // Quiet: the failure line alone.
    EXPECT_TRUE(run.err.startsWith(
        "halvo-cli: Error: Unknown Request (Event: 0x2A, Subevent: 0x7F, Capability State: 0x"))
        << qPrintable(run.err);
    EXPECT_EQ(run.err.count('\n'), 1);
}

TEST_F(CliTest, WrongPasswordIsReportedAsTheWindowsDo)
{
    const quint16 port = m_sim.startTcp({"--password", "secret"});
    ASSERT_NE(port, 0);
    const CliRun run = runCli(telnet(port) + QStringList {"datetime"}, "wrong");
    EXPECT_EQ(run.exitCode, LoginRefused);
    EXPECT_TRUE(run.err.endsWith("\nhalvo-cli: Password not accepted!\n")) << qPrintable(run.err);
    EXPECT_TRUE(run.out.isEmpty());
}

TEST_F(CliTest, CommunicationTestPassesOnlyAfterTheLogin)
{
    const quint16 port = m_sim.startTcp({"--password", "secret"});
    ASSERT_NE(port, 0);
    const struct
    {
        QByteArray password;
        int exitCode;
    } cases[] = {{"wrong", LoginRefused}, {"secret", Success}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password.constData());
        const QString path = m_dir.filePath("pw");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.password + '\n');
        file.close();
        const CliRun run = runCli(
            telnet(port) + QStringList {"datetime", "--verbose", "--password-file", path}, QString());
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.err);
        // The server answers nothing but the login before the password is accepted.
        EXPECT_EQ(run.err.contains("\nCommunication test passed.\n"), c.exitCode == Success)
            << qPrintable(run.err);
        // Verbose: the session's trace lines come between the progress lines.
        if (c.exitCode == LoginRefused) {
            EXPECT_TRUE(run.err.contains("\nhalvo-cli: Password not accepted!\n")) << qPrintable(run.err);
        } else {
            const qsizetype accepted = run.err.indexOf("\nPassword accepted!\n");
            EXPECT_GE(accepted, 0) << qPrintable(run.err);
            EXPECT_GT(run.err.indexOf("\nCommunication test passed.\n"), accepted) << qPrintable(run.err);
        }
    }
}

TEST_F(CliTest, PasswordFileWinsAndIsNeverPrinted)
{
    const quint16 port = m_sim.startTcp({"--password", "fromfile"});
    ASSERT_NE(port, 0);
    const QString path = m_dir.filePath("pw");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("fromfile\n");
    file.close();
    const CliRun run = runCli(
        telnet(port) + QStringList {"--password-file", path, "--verbose", "monitor", "--duration", "1"},
        "notthisone");
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains("20 25 09 00 ** ** ** ** ** ** ** ** 00")) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains("EnterPassWordCfm (status=1)"));
    EXPECT_TRUE(run.out.contains("DateAndTimeReadCfm (2"));
    EXPECT_FALSE(run.out.contains("fromfile") || run.err.contains("fromfile"));
    // "fromfile" in hex must not appear either.
    EXPECT_FALSE(run.out.contains("66 72 6F 6D"));
}

TEST_F(CliTest, ServerThatStopsAnsweringEndsWithTheTimeoutCode)
{
    // Answers the first request, then nothing more.
    const quint16 port = m_sim.startTcp({"--mute-after", "1"});
    ASSERT_NE(port, 0);
    const CliRun run = runCli(telnet(port) + QStringList {"datetime"});
    EXPECT_EQ(run.exitCode, Timeout) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("did not answer in time"));
    // The 6 s every wait is bounded by ended it (its own code, not the kill
    // of a run that never ends), not anything sooner.
    EXPECT_GE(run.elapsedMs, 5500);
}

TEST_F(CliTest, DroppedConnectionEndsWithItsOwnCode)
{
    const quint16 port = m_sim.startTcp({"--exit-after", "1"});
    ASSERT_NE(port, 0);
    const CliRun run = runCli(telnet(port) + QStringList {"datetime"});
    EXPECT_EQ(run.exitCode, Lost) << qPrintable(run.err);
    EXPECT_TRUE(run.err.endsWith("\nhalvo-cli: Connection lost.\n")) << qPrintable(run.err);
}

TEST_F(CliTest, DroppedSerialLineEndsWithTheConnectionLostCode)
{
    // The simulator exits after its first NDU: the pseudo-terminal's other end closes.
    const QString device = m_sim.startSerial({"--exit-after", "1"});
    ASSERT_FALSE(device.isEmpty());
    const CliRun run = runCli({"--serial", device, "datetime"});
    EXPECT_EQ(run.exitCode, Lost) << qPrintable(run.err);
    // Its own code: the loss ended it, not the timeout.
    EXPECT_TRUE(run.err.endsWith("halvo-cli: Connection lost.\n")) << qPrintable(run.err);
}

TEST_F(CliTest, NoServerMeansCannotConnect)
{
    const quint16 port = m_sim.startTcp();
    ASSERT_NE(port, 0);
    m_sim.stop();
    const CliRun run = runCli(telnet(port) + QStringList {"datetime"});
    EXPECT_EQ(run.exitCode, CannotConnect);
    EXPECT_TRUE(run.err.contains("\nhalvo-cli: Connection not available: IP 127.0.0.1:"))
        << qPrintable(run.err);
}

TEST_F(CliTest, BadInputIsRefusedBeforeConnecting)
{
    const struct
    {
        QStringList arguments;
        QString password;
    } cases[] = {
        {{"--telnet", "127.0.0.1:1", "--password", "x", "datetime"}, "halvo"},
        {{"--telnet", "127.0.0.1:1", "request", "1G", "20"}, "halvo"},
        {{"--telnet", "127.0.0.1:1", "datetime", "--set", "2026-13-01 00:00:00"}, "halvo"},
        {{"--telnet", "127.0.0.1:1", "--serial", "3", "datetime"}, "halvo"},
        {{"datetime"}, "halvo"},
        {{"--telnet", "127.0.0.1:1", "frobnicate"}, "halvo"},
        {{"--connection", "nowhere", "--connection-file", "/nonexistent/x.cc", "datetime"}, "halvo"},
    };
    for (const auto &c : cases) {
        const CliRun run = runCli(c.arguments, c.password);
        EXPECT_EQ(run.exitCode, BadInput) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.err.startsWith("halvo-cli: ")) << qPrintable(run.err);
        EXPECT_EQ(run.err.count('\n'), 1) << qPrintable(run.err);
    }
}

TEST_F(CliTest, MissingPasswordWithoutTerminalIsBadInput)
{
    const quint16 port = m_sim.startTcp();
    ASSERT_NE(port, 0);
    const CliRun run = runCli(telnet(port) + QStringList {"datetime"}, QString());
    EXPECT_EQ(run.exitCode, BadInput);
    EXPECT_TRUE(run.err.contains("No password"));
}

TEST_F(CliTest, StoredConnectionOverASerialPseudoTerminal)
{
    const QString device = m_sim.startSerial();
    ASSERT_FALSE(device.isEmpty());
    // A stored Null Modem Cable connection on COM7, which maps to the pty.
    TConnectionConfig store;
    TConnectionData site;
    site.Name = "Site A";
    site.ComPort = 7;
    store.AddConnection(site);
    const QString storeFile = m_dir.filePath("conn.cc");
    ASSERT_TRUE(store.SaveConnections(storeFile));
    qputenv("HALVO_COM7", device.toLocal8Bit());
    const CliRun run = runCli(
        {"--connection", "Site A", "--connection-file", storeFile, "request", "31", "20", "6C730D0A00"});
    qunsetenv("HALVO_COM7");
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    EXPECT_TRUE(run.out.startsWith("0x31 0x20 TxtString")) << qPrintable(run.out);
    // Progress goes to standard error, as plain lines without a terminal.
    EXPECT_TRUE(run.err.startsWith("Connecting to COM7 (Null Modem Cable)...\n")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("\nLogging in...\n"));
    EXPECT_TRUE(run.err.contains("\nCommunication test passed.\n"));
    EXPECT_FALSE(run.err.contains('\r'));
}

TEST_F(CliTest, WrongPasswordOverASerialPseudoTerminal)
{
    const QString device = m_sim.startSerial({"--password", "secret"});
    ASSERT_FALSE(device.isEmpty());
    const CliRun run = runCli({"--serial", device, "datetime"}, "wrong");
    EXPECT_EQ(run.exitCode, LoginRefused) << qPrintable(run.err);
}

TEST_F(CliTest, RunAfterARefusedPasswordOnTheSameLineLogsIn)
{
    const QString device = m_sim.startSerial({"--password", "secret"});
    ASSERT_FALSE(device.isEmpty());
    // The refusal is acknowledged before the first run closes the line, so
    // the server has nothing stale to offer the second.
    const struct
    {
        const char *password;
        int exitCode;
    } runs[] = {{"wrong", LoginRefused}, {"secret", Success}, {"wrong", LoginRefused}, {"secret", Success}};
    for (const auto &r : runs) {
        SCOPED_TRACE(r.password);
        const CliRun run = runCli({"--serial", device, "datetime"}, r.password);
        EXPECT_EQ(run.exitCode, r.exitCode) << qPrintable(run.err);
        EXPECT_EQ(run.err.contains("Password accepted!"), r.exitCode == Success) << qPrintable(run.err);
    }
}

TEST_F(CliTest, SerialServerThatRejectsEveryFrameHasItsOwnCode)
{
    const QString device = m_sim.startSerial({"--reject-frames"});
    ASSERT_FALSE(device.isEmpty());
    const CliRun run = runCli({"--serial", device, "datetime"});
    EXPECT_EQ(run.exitCode, Rejected) << qPrintable(run.err);
    EXPECT_TRUE(run.err.endsWith("\nhalvo-cli: The server rejects the frames.\n")) << qPrintable(run.err);
}

TEST_F(CliTest, HungSerialServerEndsAMonitorAsALostConnection)
{
    const QString device = m_sim.startSerial();
    ASSERT_FALSE(device.isEmpty());
    // The simulator stops once the monitor has logged in, as a server that
    // hangs without closing the line.
    const CliRun run = runCli({"--serial", device, "monitor"}, "halvo", [this](QProcess &cli) {
        QByteArray out;
        while (!out.contains("DateAndTimeReadCfm") && cli.waitForReadyRead(10000))
            out += cli.readAllStandardOutput();
        m_sim.suspend();
        return out;
    });
    m_sim.resume();
    EXPECT_EQ(run.exitCode, Lost) << qPrintable(run.err);
    EXPECT_TRUE(run.err.endsWith("\nhalvo-cli: Connection lost: the server does not answer.\n"))
        << qPrintable(run.err);
    // Monitoring had begun: the silence ended it, not a timeout.
    EXPECT_TRUE(run.out.contains("DateAndTimeReadCfm")) << qPrintable(run.out);
}

// A server that still holds confirms of an earlier session sends them
// first: neither the password confirm nor the date and time confirm is the
// answer to this run's requests.
TEST_F(CliTest, StaleConfirmsAreNotTakenForAnswers)
{
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial" : "telnet");
        const QStringList server = startSim(serial, {"--stale-confirms"});
        ASSERT_FALSE(server.isEmpty());
        const CliRun run = runCli(server + QStringList {"--json", "--verbose", "datetime"});
        ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
        const QString time = QJsonDocument::fromJson(run.out.toUtf8()).object()["datetime"].toString();
        EXPECT_FALSE(time.isEmpty());
        EXPECT_FALSE(time.startsWith("2000-01-01")) << qPrintable(time);
        // Accepted once: for the password this run sent, after it was asked for.
        EXPECT_EQ(run.err.count("\nPassword accepted!\n"), 1) << qPrintable(run.err);
        EXPECT_LT(run.err.indexOf("\nPassword needed!\n"), run.err.indexOf("\nPassword accepted!\n"));
        m_sim.stop();
    }
}

// The server asks for the password again in the middle of a session (over
// serial after a protocol reset): the session logs in again, proves the link
// with a new communication test and the monitor carries on.
TEST_F(CliTest, MonitorCarriesOnAfterARelogin)
{
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial" : "telnet");
        const QStringList server = startSim(serial, {"--relogin-after", "300"});
        ASSERT_FALSE(server.isEmpty());
        // A short wait bound: before, the run ended with it after the re-login.
        const CliRun run = runCli(server + QStringList {"--timeout", "1500", "monitor", "--duration", "4"});
        EXPECT_EQ(run.exitCode, Success) << qPrintable(run.err);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QList<qsizetype> accepted;
        qsizetype lastRead = -1;
        qsizetype lastTime = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].contains("EnterPassWordCfm (status=1)"))
                accepted.append(i);
            if (lines[i].contains(" TX 24 2D 00 00"))
                lastRead = i;
            if (lines[i].contains("DateAndTimeReadCfm ("))
                lastTime = i;
        }
        ASSERT_EQ(accepted.size(), 2) << qPrintable(run.out);
        // The communication test runs again after the second login and is
        // answered.
        EXPECT_GT(lastRead, accepted[1]) << qPrintable(run.out);
        EXPECT_GT(lastTime, lastRead) << qPrintable(run.out);
        EXPECT_EQ(run.err.count("Communication test passed."), 2) << qPrintable(run.err);
        m_sim.stop();
    }
}

// Until the password is accepted the server refuses the date and time read;
// that refusal is what the test expects, not an error, and over Telnet the
// keep-alive adds no second read while the test waits for its own. The
// server is slow to ask, so the first read always comes before the login.
TEST_F(CliTest, RefusalsBeforeTheLoginAreExpected)
{
    const QStringList server = startSim(false, {"--password", "secret", "--prompt-delay", "300"});
    ASSERT_FALSE(server.isEmpty());
    const QString path = writeFile("pw", "secret\n");
    const CliRun run
        = runCli(server + QStringList {"--password-file", path, "monitor", "--duration", "1"}, QString());
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QStringList refusals = run.out.split('\n').filter("CfmOnIlLegalRequest");
    ASSERT_FALSE(refusals.isEmpty()) << qPrintable(run.out);
    for (const QString &line : refusals)
        EXPECT_TRUE(line.endsWith(" - expected before the login")) << qPrintable(line);
    EXPECT_FALSE(run.err.contains("Error:")) << qPrintable(run.err);
}

TEST_F(CliTest, RequestPrintsEveryAnswerOfItsFamily)
{
    const struct
    {
        const char *name;
        QStringList simArguments;
        QStringList request;
        QStringList answers;
    } cases[] = {
        // The echo answers with a statistic confirm too short to decode:
        // shown raw.
        {"not decoded", {"--echo"}, {"28", "21", "0102"}, {"0x28 0x21 (not decoded)\n28 21 02 00 01 02"}},
        {"no confirm", {}, {"24", "31"}, {"Sent; the server sends no confirm for this request."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList server = startSim(false, c.simArguments);
        ASSERT_FALSE(server.isEmpty());
        // A long wait bound: the answers end the run, not the wait.
        const CliRun run = runCli(server + QStringList {"--timeout", "20000", "request"} + c.request);
        EXPECT_EQ(run.exitCode, Success) << qPrintable(run.err);
        for (const QString &answer : c.answers)
            EXPECT_TRUE(run.out.contains(answer)) << qPrintable(run.out);
        EXPECT_LT(run.elapsedMs, 20000);
        m_sim.stop();
    }
}

// The line card, installation and SIP answers by name with their fields,
// the SIP password masked in both.
TEST_F(CliTest, ConfigurationAnswersAreNamedWithTheirFields)
{
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    const struct
    {
        QStringList request;
        QString shown;
    } cases[] = {
        {{"37", "22", QByteArray("sip.auth.password").toHex() + "00"},
         "0x37 0x23 SipReadServerSettingCfm (status=0 key=sip.auth.password value=\"********\")"},
        {{"35", "20", "0102"},
         "0x35 0x22 IwuAbSettingCfm (shelf=1 card=2 carried=0x01 ringerMaxFrequency=30 "},
        {{"34", "23"}, "0x34 0x25 EmailInfoCfm (interval=7 smtpPort=25 smtpAddress=\"mail.example.com\""},
        {{"34", "26", "707700"}, "Sent; the server sends no confirm for this request."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.request.join(' ')));
        const CliRun run = runCli(server + QStringList {"request"} + c.request);
        EXPECT_EQ(run.exitCode, Success) << qPrintable(run.err);
        EXPECT_TRUE(run.out.contains(c.shown)) << qPrintable(run.out);
        // The simulator's SIP password, as text or as hex.
        EXPECT_FALSE(run.out.contains("sip-secret")) << qPrintable(run.out);
        EXPECT_FALSE(run.out.contains("73 69 70 2D 73 65 63")) << qPrintable(run.out);
    }
}

// The handsets' and the trace's answers by name with their fields; with
// the trace stream running, its texts answer no request.
TEST_F(CliTest, MsfAndTraceAnswersAreNamedWithTheirFields)
{
    const QString config = writeFile("trace.ini", "[trace]\nintervalMs=5\n");
    const QStringList server = startSim(false, {"--config", config});
    ASSERT_FALSE(server.isEmpty());
    const struct
    {
        QStringList request;
        QString shown;
    } cases[] = {
        // A string prompt to handset 201: mode 1, lengths 0 to 8.
        {{"21", "40", "32303100010008"}, "0x21 0x41 AsciiStrCfm (dn=\"201\" status=0x00 reply=\"1234\")"},
        {{"21", "23", "3230360000"}, "0x21 0x26 MSFRelInd (dn=\"206\" reason=0x00)"},
        {{"21", "21", "803230310048690000"}, "Sent; the server sends no confirm for this request."},
        {{"33", "27", "04"}, "0x33 0x28 TraceMessageLevelWriteCfm (status=0)"},
        {{"33", "25"}, "0x33 0x26 TraceMessageLevelReadCfm (level=4)"},
        {{"33", "20", "010008800002000500"}, "0x33 0x21 TraceFilterCfm (status=0)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.request.join(' ')));
        const CliRun run = runCli(server + QStringList {"request"} + c.request);
        EXPECT_EQ(run.exitCode, Success) << qPrintable(run.err);
        EXPECT_TRUE(run.out.contains(c.shown)) << qPrintable(run.out);
        EXPECT_FALSE(run.out.contains("TraceMessageInd")) << qPrintable(run.out);
    }
    const CliRun monitor = runCli(server + QStringList {"monitor", "--duration", "1"});
    EXPECT_EQ(monitor.exitCode, Success) << qPrintable(monitor.err);
    EXPECT_TRUE(monitor.out.contains("TraceMessageInd (text=\"L1 ")) << qPrintable(monitor.out);
}

// A series is printed whole: segments up to the one marked last, one
// confirm per shelf up to the count announced, or until the server is quiet.
TEST_F(CliTest, SeriesOfAnswersIsPrintedWhole)
{
    const QString config = writeFile("site.ini",
                                     "[installation]\nshelves=3\nrfps=16\n"
                                     "[transfer]\nsegmentSize=5\n");
    const QStringList server = startSim(false, {"--config", config});
    ASSERT_FALSE(server.isEmpty());
    const struct
    {
        QString subEvent;
        QString message;
        int answers;
    } cases[] = {
        {"36", "CableDelayReadCfm", 4},
        {"82", "ReadHwConfigCfm", 3},
        {"32", "SystemInformationReadCfm", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.message));
        const CliRun run = runCli(server + QStringList {"--json", "request", "24", c.subEvent});
        ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), c.answers) << qPrintable(run.out);
        for (const QString &line : lines)
            EXPECT_EQ(QJsonDocument::fromJson(line.toUtf8()).object()["message"].toString(), c.message);
    }
}

// RFP management and statistic answers by name with their fields; the
// segmented call lists and the software update are printed whole.
TEST_F(CliTest, RfpAndStatisticAnswersAreNamedWithTheirFields)
{
    const QString config = writeFile("rfps.ini", "[installation]\nrfps=16\n[statistics]\nsegmentSize=10\n");
    const QStringList server = startSim(false, {"--config", config});
    ASSERT_FALSE(server.isEmpty());
    const struct
    {
        QStringList request;
        QString message;
        int answers;
        QString shown;
    } cases[] = {
        {{"30", "32", "0E00"}, "RFPFreqBandReadCfm", 1, "rfp=14 status=2 value=0"},
        {{"30", "34", "2C01"}, "RFPResetCfm", 1, "rfp=300 status=1"},
        {{"30", "46", "05"}, "EmbeddedRfpSwDesCfm", 1, "generation=5 description=\"RFP5 software 3.10\""},
        // RFPs 3 and 11 updated (four indications each), 7 and 15 not
        // reachable, then the end.
        {{"30", "44", "0401"}, "UpdateRfpSwProgressInd", 11, "status=0 end of update"},
        {{"28", "20", "5802"}, "RFPStatisticCfm", 1, "rfp=600 (out of range) link=0"},
        {{"28", "22", "0100"}, "PPStatisticCfm", 1, "ppid=1 number=\"201\" name=\"Reception\""},
        {{"28", "26"}, "AbnormalReleaseCfm", 3, "last=1 entries=10"},
        {{"28", "28"}, "ActiveCallsStatisticCfm", 1, "last=1 entries=4"},
        {{"28", "32"}, "MRStatisticCfm", 1, "resources=4 [shelf=1 slot=1 active=0 maxActive=2 total=7]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.message));
        const CliRun run = runCli(server + QStringList {"--json", "request"} + c.request);
        ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), c.answers) << qPrintable(run.out);
        for (const QString &line : lines)
            EXPECT_EQ(QJsonDocument::fromJson(line.toUtf8()).object()["message"].toString(), c.message);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(
            QJsonDocument::fromJson(lines.back().toUtf8()).object()["fields"].toString().contains(c.shown))
            << qPrintable(lines.back());
    }
}

TEST_F(CliTest, SerialDeviceIsNamedAndItsFailuresTold)
{
    const QString device = m_sim.startSerial();
    ASSERT_FALSE(device.isEmpty());
    // Another program holds the device.
    QSerialPort holder(device);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    const struct
    {
        QString device;
        QString error;
    } cases[] = {
        {device + "-missing", "halvo-cli: No such serial device: " + device + "-missing\n"},
        {device, "halvo-cli: The serial device " + device + " is in use by another program.\n"},
    };
    for (const auto &c : cases) {
        const CliRun run = runCli({"--serial", c.device, "datetime"});
        EXPECT_EQ(run.exitCode, CannotConnect) << qPrintable(run.err);
        EXPECT_TRUE(run.err.startsWith("Connecting to " + c.device + " (Null Modem Cable)...\n"))
            << qPrintable(run.err);
        EXPECT_TRUE(run.err.endsWith(c.error)) << qPrintable(run.err);
    }
}

// A password the server could not take is refused before connecting, so it
// uses up none of the server's tries.
TEST_F(CliTest, BadPasswordSourcesAreRefusedBeforeConnecting)
{
    const QString record = m_dir.filePath("record");
    const QStringList server = startSim(false, {"--record", record});
    ASSERT_FALSE(server.isEmpty());
    const struct
    {
        const char *name;
        QStringList arguments;
        QString environment;
    } cases[] = {
        {"missing file", {"--password-file", m_dir.filePath("nonexistent")}, QString()},
        {"too long", {"--password-file", writeFile("long", QByteArray(21, 'x') + '\n')}, QString()},
        {"empty file", {"--password-file", writeFile("empty", "\n")}, QString()},
        {"empty variable", {}, ""},
        {"long variable", {}, QString(21, 'y')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = runCli(server + c.arguments + QStringList {"datetime"}, c.environment);
        EXPECT_EQ(run.exitCode, BadInput) << qPrintable(run.err);
        EXPECT_TRUE(run.err.startsWith("halvo-cli: ")) << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains("Connecting")) << qPrintable(run.err);
    }
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_FALSE(recorded.readAll().contains("rx ")) << "the server received an NDU";
}

// An image whose bytes differ from part to part.
QByteArray FirmwareImage(int size)
{
    QByteArray image(size, 0);
    for (int i = 0; i < size; ++i)
        image[i] = char(i * 7 % 256);
    return image;
}

unsigned ImageSum(const QByteArray &image)
{
    unsigned sum = 0;
    for (const char byte : image)
        sum += std::uint8_t(byte);
    return sum % 256;
}

QString Hex2(unsigned value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QChar('0')).toUpper();
}

// A value of the simulator's "server:" summary line, -1 when it is missing.
qint64 ServerSummary(const QString &output, const QString &key)
{
    const auto values = SimProcess::parseSummary(output, "server");
    const auto value = values.find(key);
    return value == values.end() ? -1 : qint64(value->second);
}

// The whole path: parts with their sums, the closing part, the burn, and the
// server's restart; over both links.
TEST_F(CliTest, FlashLoadsTheImageBurnsItAndTheServerRestarts)
{
    const QByteArray image = FirmwareImage(2500);
    const QString file = writeFile("cpu.bin", image);
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial" : "telnet");
        const QString record = m_dir.filePath(serial ? "record-serial" : "record-telnet");
        const QStringList server = startSim(serial, {"--record", record});
        ASSERT_FALSE(server.isEmpty());
        const CliRun run = runCli(server + QStringList {"--json", "flash", file, "--burn", "--yes"});
        ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
        const QJsonObject result = QJsonDocument::fromJson(run.out.toUtf8()).object();
        EXPECT_EQ(result["bytes"].toInt(), 2500);
        EXPECT_EQ(result["checksum"].toString(), "0x" + Hex2(ImageSum(image)));
        EXPECT_TRUE(result["burn"].toBool());

        // The burn went out before the run ended; the server took it. Its
        // record is complete once it stopped.
        m_sim.stop();
        const QString output = m_sim.output();
        EXPECT_EQ(ServerSummary(output, "restarts"), 1);
        EXPECT_EQ(ServerSummary(output, "flash-bytes"), 2500);
        EXPECT_EQ(ServerSummary(output, "flash-sum"), ImageSum(image));

        QFile recorded(record);
        ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
        const QByteArray lines = recorded.readAll();
        EXPECT_EQ(lines.count("rx 24 2C 00 00\n"), 1);
        EXPECT_EQ(lines.count("rx 24 63 E9 03 "), 2);
        EXPECT_EQ(lines.count("rx 24 63 F5 01 "), 1);
        EXPECT_EQ(lines.count("rx 24 63 01 00 00\n"), 1);
        EXPECT_EQ(lines.count("tx 24 62 01 00 00\n"), 5);
        EXPECT_EQ(lines.count(("rx 24 68 01 00 " + Hex2(ImageSum(image)) + "\n").toLatin1()), 1);
    }
}

TEST_F(CliTest, FlashFailuresEndWithTheirCodes)
{
    const QString file = writeFile("cpu.bin", FirmwareImage(2500));
    const struct
    {
        const char *name;
        QStringList simArguments;
        QStringList cliArguments;
        int exitCode;
        QString error;
    } cases[] = {
        {"refused part", {"--refuse-code-part", "2"}, {}, Refused, "Could not write flash to Gateway!"},
        {"stalled part",
         {"--stall-code-part", "3"},
         {"--timeout", "500"},
         Timeout,
         "Could not write flash to Gateway!"},
        {"no start confirm", {"--answer-fault", "24:2C:silent"}, {"--timeout", "500"}, Timeout, "no confirm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList server = startSim(false, c.simArguments);
        ASSERT_FALSE(server.isEmpty());
        const CliRun run = runCli(server + c.cliArguments + QStringList {"flash", file, "--burn", "--yes"});
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(c.error)) << qPrintable(run.err);
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
        m_sim.stop();
        // Nothing was burned.
        EXPECT_EQ(ServerSummary(m_sim.output(), "restarts"), 0);
    }
}

// Checked before connecting: the server receives nothing.
TEST_F(CliTest, FlashRefusesBadImagesAndAnUnansweredBurnQuestion)
{
    const QString record = m_dir.filePath("record");
    const QStringList server = startSim(false, {"--record", record});
    ASSERT_FALSE(server.isEmpty());
    const struct
    {
        const char *name;
        QStringList arguments;
        QString error;
    } cases[] = {
        {"empty", {writeFile("empty.bin", {})}, "is empty"},
        {"wrong extension", {writeFile("cpu.hex", "abc")}, "The extension of the selected file is invalid."},
        {"missing", {m_dir.filePath("missing.bin")}, "Could not read"},
        // No terminal to ask on.
        {"burn unconfirmed", {writeFile("cpu.bin", "abc"), "--burn"}, "--yes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = runCli(server + QStringList {"flash"} + c.arguments);
        EXPECT_EQ(run.exitCode, BadInput) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(c.error)) << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains("Connecting")) << qPrintable(run.err);
    }
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_FALSE(recorded.readAll().contains("rx ")) << "the server received an NDU";
}

} // namespace
