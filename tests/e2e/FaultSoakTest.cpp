// The jobs through a bad serial line: halvo-sim on a pseudo-terminal that
// corrupts 5 % of the frames, drops 5 % of its answers and answers 20 ms
// late. A users read, a backup, a restore and a firmware load each complete
// and give exactly what they give on a clean line: nothing is lost or
// doubled on the way.
#include "CliProcess.h"
#include "EventLoopTest.h"
#include "SimProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <string>

namespace {

constexpr int RunTimeoutMs = 240000;

// What one line gave: the users as read, the backup image, the users after
// restoring that image, and the image the simulator burnt.
struct Results
{
    QString users;
    QByteArray backup;
    QString usersAfterRestore;
    QString flashBytes;
    QString flashSum;
    // What crossed the line and what the simulator did to it.
    std::map<QString, quint64> line;
};

class FaultSoakTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        QByteArray image(5500, 0);
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 13 % 251);
        QFile file(m_dir.filePath("cpu.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
        m_image = file.fileName();
    }

    CliRun runCli(const QString &device, const QStringList &arguments)
    {
        return RunCli(QStringList {"--serial", device} + arguments, RunTimeoutMs);
    }

    // Every job in turn against one simulator with these line faults.
    Results runAll(const QString &name, const QStringList &faults)
    {
        Results results;
        SimProcess sim;
        // A few made-up users as well, so the backup spans several parts.
        const QString config = m_dir.filePath(name + ".ini");
        QFile file(config);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[installation]\nusers=60\n[users]\nfill=40\n");
        file.close();
        const QString device = sim.startSerial(QStringList {"--config", config} + faults);
        EXPECT_FALSE(device.isEmpty());
        if (device.isEmpty())
            return results;

        const CliRun users = runCli(device, {"--json", "users"});
        EXPECT_EQ(users.exitCode, 0) << qPrintable(name + ": " + users.err);
        results.users = users.out;

        const QString backup = m_dir.filePath(name + ".udb");
        const CliRun saved = runCli(device, {"backup", backup});
        EXPECT_EQ(saved.exitCode, 0) << qPrintable(name + ": " + saved.err);
        QFile image(backup);
        EXPECT_TRUE(image.open(QIODevice::ReadOnly)) << qPrintable(backup);
        results.backup = image.readAll();

        const CliRun restored = runCli(device, {"restore", backup, "--yes"});
        EXPECT_EQ(restored.exitCode, 0) << qPrintable(name + ": " + restored.err);
        const CliRun again = runCli(device, {"--json", "users"});
        EXPECT_EQ(again.exitCode, 0) << qPrintable(name + ": " + again.err);
        results.usersAfterRestore = again.out;

        const CliRun flash = runCli(device, {"flash", m_image, "--burn", "--yes"});
        EXPECT_EQ(flash.exitCode, 0) << qPrintable(name + ": " + flash.err);
        sim.stop();
        const QString output = sim.output();
        const auto summary = SimProcess::parseSummary(output, "server");
        results.line = SimProcess::parseSummary(output, "serial");
        const auto value = [&summary](const char *key) {
            const auto found = summary.find(key);
            return found == summary.end() ? QString("missing") : QString::number(found->second);
        };
        results.flashBytes = value("flash-bytes");
        results.flashSum = value("flash-sum");
        return results;
    }

    QTemporaryDir m_dir;
    QString m_image;
};

TEST_F(FaultSoakTest, JobsThroughABadLineGiveWhatAGoodLineGives)
{
    const Results clean = runAll("clean", {});
    ASSERT_FALSE(clean.users.isEmpty());
    ASSERT_FALSE(clean.backup.isEmpty());
    EXPECT_EQ(clean.usersAfterRestore, clean.users);
    EXPECT_EQ(clean.flashBytes, "5500");

    const Results faulty
        = runAll("faulty", {"--corrupt", "0.05", "--drop", "0.05", "--latency", "20", "--seed", "7"});
    EXPECT_EQ(faulty.users, clean.users);
    EXPECT_EQ(faulty.backup, clean.backup);
    EXPECT_EQ(faulty.usersAfterRestore, clean.users);
    EXPECT_EQ(faulty.flashBytes, clean.flashBytes);
    EXPECT_EQ(faulty.flashSum, clean.flashSum);

    // The faults did happen; the figures go to the test's XML output.
    const auto count = [](const Results &results, const char *key) {
        const auto found = results.line.find(key);
        return found == results.line.end() ? 0u : found->second;
    };
    for (const char *fault : {"corrupted-sent", "corrupted-received", "dropped"}) {
        EXPECT_GT(count(faulty, fault), 0u) << fault;
        EXPECT_EQ(count(clean, fault), 0u) << fault;
    }
    EXPECT_FALSE(faulty.line.empty());
    for (const auto &[key, value] : faulty.line)
        RecordProperty(("faulty-" + key).toStdString(), std::to_string(value));
}

} // namespace
