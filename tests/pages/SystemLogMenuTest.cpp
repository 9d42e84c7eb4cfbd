// The File menu's log collection against the simulator's log transfer:
// every file saved into the chosen folder, hostile names kept inside it, an
// existing file never replaced, a part at the wrong offset refused and sent
// again, save failures shown, one collection at a time, and termination.
#include "pages/SystemLogMenu.h"
#include "PageSimHost.h"
#include "WaitFor.h"
#include "data/FeatureSwitches.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Event and sub-event codes that SentOf filters on: the system options family, the request that
// starts a collection, and the client's response to each log-file message.
constexpr std::uint8_t SystemOptions = 0x24;
constexpr std::uint8_t GetSystemLogsReq = 0xA0;
constexpr std::uint8_t GetSystemLogFileRes = 0xA5;

// Returns a marker text when the file cannot be opened, so a missing file fails the content
// comparison instead of matching some empty value.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray Filler(int size, char first)
{
    QByteArray bytes(size, '\0');
    // Each byte cycles through 23 values from first. With 'a' the bytes run from 'a' to 'w' and
    // then start again, so content shifted by one byte no longer matches.
    for (int i = 0; i < size; ++i)
        bytes[i] = char(first + i % 23);
    return bytes;
}

class SystemLogMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server has two files. The 2500 bytes of the first are split at 1000 into parts of
        // 1000, 1000 and 500, and the second file's name tries to climb out of the folder.
        host.model.logFiles = {{"system.log", Filler(2500, 'a')}, {"../x", Filler(10, 'A')}};
        host.model.logPartSize = 1000;
        // The chosen folder is a subfolder of the temporary one, so a name that escaped it would
        // land in dir's root, which is where the first test looks for it.
        ASSERT_TRUE(QDir(dir.path()).mkdir("logs"));
        folder = dir.filePath("logs");
        // The chooser returns whatever folder holds when each collection starts, so a test that
        // reassigns or clears it changes the next start.
        logs.SetFolderChooser([this] { return folder; });
        QObject::connect(&logs, &TSystemLogMenu::showTrace, [this] { ++traceShown; });
    }
    // The actions a response carried, in order.
    QList<int> responseActions() const
    {
        QList<int> actions;
        // Skips the four-byte NDU header (event, sub-event and two length bytes) and reads the
        // action byte at data offset 8.
        for (const QByteArray &ndu : host.SentOf(SystemOptions, GetSystemLogFileRes))
            actions << int(std::uint8_t(ndu[4 + 8]));
        return actions;
    }
    // Starts a collection and waits until it is no longer running. The tests assert on waitFor's
    // result.
    bool collected()
    {
        logs.GetSystemAndTraceFiles();
        return waitFor([this] { return !logs.IsCollecting(); });
    }

    PageSimHost host;
    QTemporaryDir dir;
    QString folder;
    QWidget window;
    QMenu menu;
    // Declared after host, window and menu, so it is built after everything it is given and
    // destroyed before it.
    TSystemLogMenu logs {host, &window, &menu};
    int traceShown = 0;
};

} // namespace

TEST_F(SystemLogMenuTest, FilesAreSavedInsideTheChosenFolder)
{
    ASSERT_TRUE(collected());
    EXPECT_EQ(traceShown, 1);
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
    EXPECT_EQ(ReadFile(folder + "/system.log"), host.model.logFiles[0].content);
    // "../x" keeps only its last part.
    EXPECT_EQ(ReadFile(folder + "/x"), host.model.logFiles[1].content);
    // Nothing landed in the parent of the chosen folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    EXPECT_TRUE(host.statusMessages.contains("Gettings logs from system..."));
    // 2510 is the sum of both files, 2500 plus 10.
    EXPECT_TRUE(host.statusMessages.contains("Bytes collected: 2510"));
    EXPECT_TRUE(host.statusMessages.contains("ACK on log file start (1 - system.log)"));
    EXPECT_TRUE(host.statusMessages.contains("ACK on log data (File: 1 - Count: 1000 - Offset: 1000)"));
    EXPECT_TRUE(host.statusMessages.contains("All logs retrieved!"));
    EXPECT_EQ(host.statusMessages.last(), QStringLiteral("2 of 2 log files saved in %1").arg(folder));
    // Start, three parts; start, one part.
    EXPECT_EQ(responseActions(), (QList<int> {3, 5, 5, 5, 3, 5}));
    // Once the collection has finished, no progress dialog is left.
    EXPECT_EQ(logs.Progress(), nullptr);
}

TEST_F(SystemLogMenuTest, ExistingFileIsKeptAndTheCollectedOneSavedBesideIt)
{
    {
        QFile existing(folder + "/system.log");
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }
    ASSERT_TRUE(collected());
    EXPECT_EQ(ReadFile(folder + "/system.log"), "keep me");
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // The three files are the kept original, "x", and the collected system.log under another name.
    EXPECT_EQ(files.size(), 3) << files.join(' ').toStdString();
    bool savedBeside = false;
    // Looks for a file other than the original that holds the server's system.log content.
    for (const QString &name : files)
        savedBeside
            |= name != "system.log" && ReadFile(folder + "/" + name) == host.model.logFiles[0].content;
    EXPECT_TRUE(savedBeside) << files.join(' ').toStdString();
    EXPECT_TRUE(std::any_of(host.statusMessages.begin(), host.statusMessages.end(), [](const QString &text) {
        return text.contains("a file of the server's name was there");
    }));
}

TEST_F(SystemLogMenuTest, PartAtTheWrongOffsetIsRefusedAndTheCollectionGoesOn)
{
    // With this fault the NAK text shows offset 1001 where 1000 was due. The saved file still
    // matches because the part was sent again.
    host.model.faults.logWrongOffset = true;
    ASSERT_TRUE(collected());
    EXPECT_TRUE(host.statusMessages.contains("NAK on log data (File: 1 - Count: 1000 - Offset: 1001)"));
    EXPECT_TRUE(responseActions().contains(6));
    EXPECT_EQ(ReadFile(folder + "/system.log"), host.model.logFiles[0].content);
}

TEST_F(SystemLogMenuTest, EveryFileThatCannotBeSavedIsReported)
{
    // A plain file where the folder should be.
    folder = dir.filePath("plain");
    {
        QFile plain(folder);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    // The folder path names a plain file, so every save fails, giving one error per server file,
    // two here.
    ASSERT_TRUE(collected());
    ASSERT_EQ(host.errors.size(), 2) << host.errors.join('\n').toStdString();
    EXPECT_TRUE(host.errors[0].startsWith("Could not write ")) << host.errors[0].toStdString();
    EXPECT_EQ(host.statusMessages.last(), QStringLiteral("0 of 2 log files saved in %1").arg(folder));
}

TEST_F(SystemLogMenuTest, OneCollectionAtATimeUntilTerminated)
{
    // With the host muted the request gets no answer, so the collection stays open and the second
    // start finds it running.
    host.muted = true;
    logs.GetSystemAndTraceFiles();
    ASSERT_TRUE(logs.IsCollecting());
    logs.GetSystemAndTraceFiles();
    EXPECT_EQ(host.errors, QStringList {"Last log collect not finished."});
    // The refused second start sent no new request.
    EXPECT_EQ(host.SentOf(SystemOptions, GetSystemLogsReq).size(), 1);

    logs.TerminateGettingSystemAndTraceFiles();
    EXPECT_FALSE(logs.IsCollecting());
    const QByteArrayList terminate = host.SentOf(SystemOptions, GetSystemLogFileRes);
    ASSERT_EQ(terminate.size(), 1);
    // The terminate response has zeros in its data except the action byte at offset 8, which is 7.
    EXPECT_EQ(terminate[0].mid(4).toHex(), "000000000000000007");
    // By now showTrace has been raised twice, against once for a whole collection in the first
    // test.
    EXPECT_EQ(traceShown, 2);

    // A late part of the ended collection is not answered.
    host.Deliver(QByteArray::fromHex("24a40a00"
                                     "01000000"
                                     "00000000"
                                     "00"
                                     "41"));
    // Still one response, so the late part got no answer.
    EXPECT_EQ(host.SentOf(SystemOptions, GetSystemLogFileRes).size(), 1);

    // Cancelled folder choice: nothing starts.
    folder.clear();
    // An empty folder from the chooser counts as cancelled.
    logs.GetSystemAndTraceFiles();
    EXPECT_FALSE(logs.IsCollecting());
    EXPECT_EQ(host.SentOf(SystemOptions, GetSystemLogsReq).size(), 1);
}

TEST_F(SystemLogMenuTest, ServerRefusalEndsTheCollection)
{
    host.muted = true;
    logs.GetSystemAndTraceFiles();
    host.Deliver(QByteArray::fromHex("24a1010002"));
    // The refusal is shown, and the collection is over at once.
    EXPECT_EQ(host.statusMessages.last(), "Log task is already running!");
    EXPECT_FALSE(logs.IsCollecting());
}

TEST_F(SystemLogMenuTest, ActionsFollowTheServersFeatures)
{
    TFeatureSwitches features;
    features.SystemAndTraceFiles = false;
    logs.ApplyFeatures(features);
    for (const char *name : {"actGetSystemAndTraceFiles", "actTerminateGettingSystemAndTraceFiles"}) {
        // Each action is found by object name under the log menu object; while disabled it stays
        // in the File menu.
        auto *action = logs.findChild<QAction *>(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_FALSE(action->isEnabled()) << name;
        EXPECT_TRUE(menu.actions().contains(action)) << name;
    }
}
