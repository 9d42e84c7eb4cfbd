// The server goes away in the middle of a job: its connection closes (TCP),
// its end of the pseudo-terminal closes, or it falls silent. A users read, a
// backup and a firmware load each end on their own with their exit code and
// a plain message, and a backup file already there is left as it was.
#include "CliProcess.h"
#include "EventLoopTest.h"
#include "SimProcess.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// A failure guard only: a job that hangs is killed and fails the test.
constexpr int GuardMs = 90000;
constexpr int TimeoutCode = 5;
constexpr int LostCode = 7;
constexpr const char *OldBackup = "backup made last week";

struct FaultCase
{
    const char *name;
    bool serial;
    // The simulator's option that makes the fault half-way.
    const char *knob;
    int exitCode;
    const char *message;
};

// A silent server's message depends on the job ("no confirm in time",
// "did not answer in time"); a lost line's does not.
const FaultCase Faults[] = {
    {"TCP connection closed", false, "--exit-after", LostCode, "halvo-cli: Connection lost."},
    {"TCP connection reset", false, "--reset-after", LostCode, "halvo-cli: Connection lost."},
    {"pseudo-terminal closed", true, "--exit-after", LostCode, "halvo-cli: Connection lost."},
    {"silent over TCP", false, "--mute-after", TimeoutCode, " in time"},
    {"silent serial line", true, "--mute-after", TimeoutCode, " in time"},
};

class ServerVanishesCliTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        QFile config(m_dir.filePath("sim.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // Enough users that a backup takes several parts.
        config.write("[installation]\nusers=500\n[users]\nfill=300\n");
        QFile image(m_dir.filePath("cpu.bin"));
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(QByteArray(5500, '\x5a'));
    }

    QStringList jobArguments(const QString &job) const
    {
        if (job == "users")
            return {"users"};
        if (job == "backup")
            return {"backup", backupFile()};
        return {"flash", m_dir.filePath("cpu.bin"), "--burn", "--yes"};
    }

    QString backupFile() const { return m_dir.filePath("users.udb"); }

    QByteArray backupContent() const
    {
        QFile file(backupFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    void writeOldBackup() const
    {
        QFile file(backupFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(OldBackup);
    }

    QStringList startSim(SimProcess &sim, bool serial, const QStringList &arguments)
    {
        const QStringList all = QStringList {"--config", m_dir.filePath("sim.ini")} + arguments;
        if (serial) {
            const QString device = sim.startSerial(all);
            return device.isEmpty() ? QStringList() : QStringList {"--serial", device};
        }
        const quint16 port = sim.startTcp(all);
        return port == 0 ? QStringList() : QStringList {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port)};
    }

    // The NDUs the server receives while the job runs to its end on a
    // good line, the login included.
    int nduCountOfCleanRun(bool serial, const QString &job)
    {
        const QString record = m_dir.filePath("record-" + job + (serial ? "-serial" : "-tcp") + ".txt");
        SimProcess sim;
        const QStringList server = startSim(sim, serial, {"--record", record});
        EXPECT_FALSE(server.isEmpty());
        const CliRun run = RunCli(server + jobArguments(job), GuardMs);
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        sim.stop();
        QFile file(record);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        int received = 0;
        for (const QByteArray &line : file.readAll().split('\n'))
            received += line.startsWith("rx") ? 1 : 0;
        return received;
    }

    // Every fault on the job's transport, half-way through the job.
    void jobEndsWithItsCodeAndKeepsTheOldBackup(const QString &job)
    {
        for (const bool serial : {false, true}) {
            const int total = nduCountOfCleanRun(serial, job);
            // Half-way: well past the login, well before the end.
            const int half = total / 2;
            ASSERT_GT(half, 4) << qPrintable(job);
            for (const FaultCase &fault : Faults) {
                if (fault.serial != serial)
                    continue;
                SCOPED_TRACE(fault.name);
                writeOldBackup();
                SimProcess sim;
                const QStringList server = startSim(sim, serial, {fault.knob, QString::number(half)});
                ASSERT_FALSE(server.isEmpty());
                const CliRun run = RunCli(server + jobArguments(job), GuardMs);
                EXPECT_EQ(run.exitCode, fault.exitCode) << qPrintable(run.err);
                // One last line says why.
                const QString last = run.err.section('\n', -2);
                EXPECT_TRUE(last.startsWith("halvo-cli: ")) << qPrintable(run.err);
                EXPECT_TRUE(last.contains(fault.message)) << qPrintable(run.err);
                EXPECT_EQ(backupContent(), OldBackup);
            }
        }
    }

    QTemporaryDir m_dir;
};

TEST_F(ServerVanishesCliTest, UsersRead)
{
    jobEndsWithItsCodeAndKeepsTheOldBackup("users");
}

TEST_F(ServerVanishesCliTest, Backup)
{
    jobEndsWithItsCodeAndKeepsTheOldBackup("backup");
}

TEST_F(ServerVanishesCliTest, FirmwareLoad)
{
    jobEndsWithItsCodeAndKeepsTheOldBackup("flash");
}

} // namespace
