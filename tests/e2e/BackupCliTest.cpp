// halvo-cli backup, restore and logs against halvo-sim: the files a script
// gets, over TCP and over a paced pseudo-terminal, when the server sends
// what it should and when it does not.
#include "CliProcess.h"
#include "EventLoopTest.h"
#include "SimProcess.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Exit codes of halvo-cli that these tests expect.
enum Exit { Success = 0, Cancelled = 1, BadInput = 2, Timeout = 5, Refused = 6 };

// The bool parameter picks the transport: false is TCP, true is a paced pseudo-terminal. Each
// TEST_P runs once for each value.
class BackupCliTest : public EventLoopTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        // The temporary folder must exist, because every file the tests write or compare goes into
        // it.
        ASSERT_TRUE(m_dir.isValid());
    }

    bool serial() const { return GetParam(); }

    // The simulator with this installation file, on TCP or a paced pty.
    QStringList startSim(const QByteArray &config = {})
    {
        // Returns the connection arguments for halvo-cli, or an empty list when the simulator did
        // not start, which the tests catch with ASSERT_FALSE.
        QStringList arguments;
        if (!config.isEmpty())
            arguments << "--config" << writeFile("sim.ini", config);
        if (serial()) {
            // Only the serial transport gets "--pace". An empty device name means the start
            // failed.
            const QString device = m_sim.startSerial(arguments << "--pace");
            return device.isEmpty() ? QStringList() : QStringList {"--serial", device};
        }
        // Port 0 means the TCP start failed.
        const quint16 port = m_sim.startTcp(arguments);
        return port == 0 ? QStringList() : QStringList {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port)};
    }

    // Each run of halvo-cli gets up to 60 seconds.
    CliRun runCli(const QStringList &arguments) { return RunCli(arguments, 60000); }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // Gives an empty path when the file can't be opened; callers pass that path on as it is.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(content);
        return path;
    }

    QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // A file that can't be read gives "(missing)" rather than empty bytes, so comparing it
        // with any expected content fails with output you can read.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    QTemporaryDir m_dir;
    SimProcess m_sim;
};

TEST_P(BackupCliTest, BackupThenRestoreTheSameImage)
{
    // backupPartSize=100 makes the backup come in many parts. The image size checked below, over
    // 200 bytes, means at least three of them.
    const QStringList server = startSim("[transfer]\nbackupPartSize=100\n");
    ASSERT_FALSE(server.isEmpty());
    const QString file = m_dir.filePath("users.udb");
    CliRun run = runCli(server + QStringList {"--json", "backup", file});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonObject backup = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QByteArray image = readFile(file);
    EXPECT_GT(image.size(), 200);
    // The "bytes" field of the JSON result matches the size of the file written.
    EXPECT_EQ(backup["bytes"].toInteger(), image.size());

    run = runCli(server + QStringList {"restore", file, "--yes"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // The progress bar goes to stderr and reaches 100% on a restore that succeeds.
    EXPECT_TRUE(run.err.contains("Restore [##############################] 100%")) << qPrintable(run.err);
    // The server took it: a new backup gives the same bytes.
    const QString again = m_dir.filePath("again.udb");
    run = runCli(server + QStringList {"--quiet", "backup", again});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // The backup is compared byte for byte, which shows the restore put back exactly the image it
    // was given.
    EXPECT_EQ(readFile(again), image);
}

// Whatever goes wrong, the backup already there stays as it was.
TEST_P(BackupCliTest, FailedBackupsKeepThePreviousFile)
{
    struct Case
    {
        const char *name;
        const char *faults;
        int exitCode;
        const char *error;
    };
    // Each case starts the simulator with one fault and gives the exit code and the words of the
    // error it should cause.
    const Case cases[] = {
        {"corrupted part", "backupCorruptPart=2", Refused, "check sum of the part after 100 bytes"},
        {"wrong total", "backupWrongTotal=true", Refused, "check sum of the whole backup"},
        {"silence after two parts", "backupSilentAfter=2", Timeout, "did not answer in time"},
    };
    // The previous backup is written once, before all the cases, so each case also checks that no
    // earlier failure replaced it.
    const QString file = writeFile("users.udb", "previous good backup");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The simulator is restarted for each case, so every run meets only its own fault.
        m_sim.stop();
        const QStringList server
            = startSim(QByteArray("[transfer]\nbackupPartSize=100\n[faults]\n") + c.faults + "\n");
        ASSERT_FALSE(server.isEmpty());
        // The short --timeout makes the silent case end in 1.5 seconds instead of waiting for the
        // default.
        const CliRun run = runCli(server + QStringList {"--quiet", "--timeout", "1500", "backup", file});
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.err);
        EXPECT_TRUE(run.err.startsWith("halvo-cli: ")) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(c.error)) << qPrintable(run.err);
        EXPECT_EQ(readFile(file), QByteArray("previous good backup"));
        // With --quiet and a failure, nothing reaches stdout.
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// The server answers the restore request, then falls silent: the run ends
// with the timeout code and the server's users stay as they were.
TEST_P(BackupCliTest, RestoreThatMeetsSilenceChangesNothing)
{
    const QStringList server = startSim("[faults]\nanswers=22:38:silent:1\n");
    ASSERT_FALSE(server.isEmpty());
    const QString before = m_dir.filePath("before.udb");
    // This backup records the server's users before the failed restore.
    CliRun run = runCli(server + QStringList {"--quiet", "backup", before});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // 1500 bytes of 'o' make an image that differs from the server's.
    const QString other = writeFile("other.udb", QByteArray(1500, 'o'));

    run = runCli(server + QStringList {"--quiet", "--timeout", "1500", "restore", "--yes", other});
    EXPECT_EQ(run.exitCode, Timeout) << qPrintable(run.err);
    EXPECT_EQ(run.err, "halvo-cli: The server did not answer in time.\n");

    const QString after = m_dir.filePath("after.udb");
    run = runCli(server + QStringList {"--quiet", "backup", after});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // The same bytes before and after mean the interrupted restore changed no user.
    EXPECT_EQ(readFile(after), readFile(before));
}

// Three parts accepted, then the server finds the image is no user
// database: the progress of every part, and its status as the failure.
TEST_P(BackupCliTest, RestoreProgressThenTheServersRefusal)
{
    const QStringList server = startSim();
    ASSERT_FALSE(server.isEmpty());
    // 2500 bytes give progress after 1000, 2000 and 2500 bytes, which is 40 %, 80 % and 100 %.
    const QString file = writeFile("junk.udb", QByteArray(2500, 'j'));
    const CliRun run = runCli(server + QStringList {"restore", "--yes", file});
    EXPECT_EQ(run.exitCode, Refused) << qPrintable(run.err);
    const qsizetype at40 = run.err.indexOf("]  40%");
    const qsizetype at80 = run.err.indexOf("]  80%");
    const qsizetype at100 = run.err.indexOf("] 100%");
    EXPECT_GE(at40, 0) << qPrintable(run.err);
    // Each step must come after the one before, so the order of progress lines is checked as well
    // as their presence.
    EXPECT_GT(at80, at40);
    EXPECT_GT(at100, at80);
    // The refusal names the offset reached, 2500 bytes, and the status the server sent back.
    EXPECT_TRUE(run.err.contains("halvo-cli: The server refused the part after 2500 bytes (status 3)."))
        << qPrintable(run.err);
}

// The name generator adds "Tcp" or "PacedSerial" to each test name in place of the bare parameter
// value.
INSTANTIATE_TEST_SUITE_P(Transports, BackupCliTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "PacedSerial" : "Tcp";
                         });

// Reuses the fixture's helpers for plain TEST_F tests. These start the simulator with
// m_sim.startTcp directly, not with startSim, which reads the test parameter.
class TransferCliTest : public BackupCliTest
{
};

// Checked before connecting: nothing reaches a server.
TEST_F(TransferCliTest, RefusedBeforeConnecting)
{
    const QString empty = writeFile("empty.udb", {});
    const QString good = writeFile("good.udb", "image");
    // Every case must end before a connection is tried; the missing "Connecting" in stderr shows
    // it.
    const QStringList nowhere {"--telnet", "127.0.0.1:1"};
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *error;
    };
    const Case cases[] = {
        // No terminal to ask on and no --yes.
        {{"restore", good}, BadInput, "confirm it with --yes"},
        {{"restore", empty, "--yes"}, BadInput, "is empty"},
        {{"restore", m_dir.filePath("missing.udb"), "--yes"}, BadInput, "Cannot read the backup file"},
        {{"backup", m_dir.filePath("no/such/folder/users.udb")}, BadInput, "Cannot write the backup file"},
        {{"backup"}, BadInput, "backup needs a FILE."},
        {{"backup", good, "--yes"}, BadInput, "--yes belongs to restore, flash and config apply."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(' ')));
        const CliRun run = runCli(nowhere + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(c.error)) << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains("Connecting")) << qPrintable(run.err);
    }
}

struct TerminalRun
{
    // Stays -1 when the pseudo-terminal could not be opened or the child did not exit normally.
    int exitCode = -1;
    QByteArray output;
};

// Runs halvo-cli with a new terminal as its standard streams and answers its
// question with one key.
TerminalRun RunOnTerminal(const QStringList &arguments, char key)
{
    TerminalRun run;
    // O_NOCTTY keeps the new master from becoming the test process's controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return run;
    // ptsname returns a static buffer, so the name is copied before the fork.
    const QByteArray slaveName = ::ptsname(master);
    // Everything the child needs, made before the fork.
    std::vector<QByteArray> strings {QByteArray(HALVO_CLI_PATH)};
    for (const QString &argument : arguments)
        strings.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    // The child's environment holds only this variable.
    QByteArray password = "HALVO_PASSWORD=halvo";
    char *envp[] = {password.data(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        // After setsid, opening the slave makes it the child's controlling terminal. Copying it
        // onto descriptors 0, 1 and 2 makes halvo-cli see a terminal on all three streams, and
        // _exit(127) ends the child if execve fails.
        const int slave = ::open(slaveName.constData(), O_RDWR);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::execve(argv[0], argv.data(), envp);
        ::_exit(127);
    }
    bool answered = false;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    bool exited = false;
    // Polls the master for up to 30 seconds, 100 ms at a time, collecting output and watching for
    // the child's exit.
    while (clock.elapsed() < 30000) {
        pollfd fd {master, POLLIN, 0};
        if (::poll(&fd, 1, 100) > 0) {
            char buffer[256];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                run.output.append(buffer, n);
        }
        // The key is sent only once, and only after the prompt has appeared. answered becomes true
        // only if the byte was actually written.
        if (!answered && run.output.contains("[y/N] ")) {
            answered = ::write(master, &key, 1) == 1;
        }
        // WNOHANG checks for the child's exit without blocking the loop.
        if (::waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
    }
    // A child still running after 30 seconds is killed and reaped; exitCode then stays -1.
    if (!exited) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    // What the child wrote last.
    pollfd fd {master, POLLIN, 0};
    // Drains what is left with 50 ms polls, stopping at an error or end of input once the child
    // has closed its end.
    while (::poll(&fd, 1, 50) > 0) {
        char buffer[256];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        run.output.append(buffer, n);
    }
    ::close(master);
    // An exit code is taken only from a normal exit.
    if (exited && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

// On a terminal a restore asks first; only "y" goes on.
TEST_F(TransferCliTest, RestoreAsksOnATerminal)
{
    const quint16 port = m_sim.startTcp();
    ASSERT_NE(port, 0);
    const QStringList server {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port)};
    const QString file = m_dir.filePath("users.udb");
    // A backup from this same server gives a real image to restore.
    ASSERT_EQ(runCli(server + QStringList {"--quiet", "backup", file}).exitCode, Success);

    // With 'n' the run is cancelled. No "Connecting" shows that the question came before any
    // connection.
    TerminalRun run = RunOnTerminal(server + QStringList {"restore", file}, 'n');
    EXPECT_EQ(run.exitCode, Cancelled) << run.output.constData();
    EXPECT_TRUE(run.output.contains("Replace every user registration of the server with those of"))
        << run.output.constData();
    EXPECT_TRUE(run.output.contains("halvo-cli: Restore cancelled.")) << run.output.constData();
    EXPECT_FALSE(run.output.contains("Connecting")) << run.output.constData();

    run = RunOnTerminal(server + QStringList {"restore", file}, 'y');
    EXPECT_EQ(run.exitCode, Success) << run.output.constData();
    EXPECT_TRUE(run.output.contains("Restored ")) << run.output.constData();
}

// Names the server gives stay inside the folder, never replace a file, and
// a part at the wrong offset is refused and sent again.
TEST_F(TransferCliTest, LogsWithHostileNamesStayInTheirFolder)
{
    const QString outside = m_dir.filePath("outside");
    // The logs come in 1000-byte parts with the wrong-offset fault turned on. The five names
    // include a parent path, an absolute path and "..", and "kept.log" clashes with a file already
    // in the folder.
    const QByteArray config = "[transfer]\nlogPartSize=1000\n"
                              "[faults]\nlogWrongOffset=true\n"
                              "[logs]\nsize=5\n"
                              "1\\name=system.log\n1\\size=2500\n"
                              "2\\name=../outside\n2\\size=10\n"
                              "3\\name=/etc/halvo-log-test\n3\\size=5\n"
                              "4\\name=..\n4\\size=3\n"
                              "5\\name=kept.log\n5\\size=4\n";
    const quint16 port = m_sim.startTcp({"--config", writeFile("sim.ini", config)});
    ASSERT_NE(port, 0);
    const QString folder = m_dir.filePath("logs");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString kept = QDir(folder).filePath("kept.log");
    // A file that already exists, to show that a log with the same name never replaces it.
    QFile existing(kept);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();

    const CliRun run = runCli(
        {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port), "--json", "--verbose", "logs", folder});

    // One file refused for its name: told, and the others saved.
    EXPECT_EQ(run.exitCode, BadInput) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("halvo-cli: NAK on log file start (4 - ..)")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("halvo-cli: 1 of 5 log files could not be saved.\n")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("NAK on log data (File: 1 - Count: 1000 - Offset: 1001)"))
        << qPrintable(run.err);
    // The wrong-offset part is reported, yet system.log is saved with all its 2500 bytes, so that
    // part was sent again.
    EXPECT_EQ(readFile(QDir(folder).filePath("system.log")), QByteArray(2500, 'a'));
    // "../outside" and "/etc/halvo-log-test" are saved under their last name component inside the
    // folder.
    EXPECT_EQ(readFile(QDir(folder).filePath("outside")), QByteArray(10, 'b'));
    EXPECT_EQ(readFile(QDir(folder).filePath("halvo-log-test")), QByteArray(5, 'c'));
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists("/etc/halvo-log-test"));
    EXPECT_EQ(readFile(kept), QByteArray("mine"));
    // The clashing name gets " (2)" before its extension.
    EXPECT_EQ(readFile(QDir(folder).filePath("kept (2).log")), QByteArray(4, 'e'));
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // One JSON line for each of the four saved logs. The last one is log 5, marked as renamed.
    ASSERT_EQ(lines.size(), 4) << qPrintable(run.out);
    const QJsonObject renamed = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    EXPECT_TRUE(renamed["renamed"].toBool());
    EXPECT_EQ(renamed["number"].toInt(), 5);
}

} // namespace
