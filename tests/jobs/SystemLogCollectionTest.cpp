/*
 * Tests the system log collection and the file name and number binder it feeds. The collection
 * turns each decoded system options message into a step carrying a kind, a text, trace flags, a
 * detail and an optional response NDU. A file start binds a file number to a name reduced to its
 * last path component. Each data part must continue its file exactly at the number of bytes
 * already collected. Saving writes every bound file into the folder without replacing existing
 * files. The fixture builds raw NDUs by hand and decodes them through the messages gateway before
 * Receive sees them.
 */
#include "jobs/SystemLogCollection.h"
#include "events/EventMessagesGateway.h"
#include "jobs/FileNameAndNumberBinder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = TSystemLogCollection::TStep::Kind;

// The event code of every NDU these tests build.
constexpr std::uint8_t SystemOptions = 0x24;

// A received system options NDU written by hand.
TEventNdu Ndu(std::uint8_t subEvent, const Bytes &data)
{
    TEventNdu ndu;
    ndu.Bytes[0] = SystemOptions;
    ndu.Bytes[1] = subEvent;
    ndu.SetDataLength(std::uint16_t(data.size()));
    std::copy(data.begin(), data.end(), ndu.Data());
    return ndu;
}

// File start data: the file number in the first of four bytes, then the name and a terminating
// zero; only the low byte of the number is ever set.
Bytes FileStart(std::uint8_t number, const char *name)
{
    Bytes data {number, 0, 0, 0};
    for (const char *c = name; *c; ++c)
        data.push_back(std::uint8_t(*c));
    data.push_back(0);
    return data;
}

// Data part: file number in byte 0, offset in byte 4, zeros in bytes 1–3 and 5–8, and the content
// from byte 9 on. Only offsets up to 255 can be written with this helper.
Bytes FilePart(std::uint8_t number, std::uint8_t offset, const Bytes &content)
{
    constexpr std::size_t header = 9;
    Bytes data(header + content.size());
    data[0] = number;
    data[4] = offset;
    std::copy(content.begin(), content.end(), data.begin() + header);
    return data;
}

Bytes DataOf(const TEventNdu &ndu)
{
    return Bytes(ndu.Data(), ndu.Data() + ndu.DataLength());
}

// "(missing)" stands for a file that would not open, so a comparison against it fails visibly.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class SystemLogCollectionTest : public ::testing::Test
{
protected:
    // Decodes the hand-built NDU first and fails the test on a decode error, so Receive only sees
    // messages the gateway accepts.
    TSystemLogCollection::TStep receive(std::uint8_t subEvent, const Bytes &data)
    {
        const auto event = gateway.DecodeNdu(Ndu(subEvent, data));
        EXPECT_FALSE(event->Error) << event->ErrorText.toStdString();
        return collection.Receive(*event, options());
    }

    const TSystemOptionsEventGateway &options() const { return gateway.family<TSystemOptionsEventGateway>(); }

    TEventMessagesGateway gateway;
    QTemporaryDir folder;
    // Declared after folder, so the folder exists before the collection is constructed with its
    // path.
    TSystemLogCollection collection {folder.path()};
};

TEST(FileNameAndNumberBinder, ServerNamesKeepOnlyTheirLastComponent)
{
    struct Case
    {
        const char *announced;
        const char *saved; // empty: rejected
    };
    const Case cases[] = {
        {"system.log", "system.log"},
        {"../x", "x"},
        {"../../etc/passwd", "passwd"},
        {"/etc/cron.d/job", "job"},
        {"..\\..\\boot.ini", "boot.ini"},
        {"C:autoexec.bat", "C_autoexec.bat"},
        {"log\x1b[2J.txt", "log_[2J.txt"},
        {"log\x9b"
         "2J\x85.txt",
         "log_2J_.txt"},
        {"trace\r\n", "trace__"},
        {"..", ""},
        {".", ""},
        {"logs/", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFileNameAndNumberBinder::SafeFileName(QString::fromLatin1(c.announced)),
                  QString::fromLatin1(c.saved))
            << c.announced;
}

TEST(FileNameAndNumberBinder, NumbersAreTakenOnceAndDataMustContinueItsFile)
{
    // Nothing is saved, so the folder is never touched.
    TFileNameAndNumberBinder binder(QStringLiteral("/nowhere"));
    // AddFile returns false when the file is accepted and true when it is refused.
    EXPECT_FALSE(binder.AddFile(1, QStringLiteral("a.log")));
    // The second file of a number is rejected and changes nothing.
    EXPECT_TRUE(binder.AddFile(1, QStringLiteral("b.log")));
    // ".." is refused without adding an entry, so the binder still holds one file.
    EXPECT_TRUE(binder.AddFile(2, QStringLiteral("..")));
    ASSERT_EQ(binder.files().size(), 1);
    EXPECT_EQ(binder.files()[0].FileName, QStringLiteral("a.log"));

    const std::uint8_t bytes[] = {'a', 'b', 'c', 'd'};
    // AppendData takes number, bytes, offset and count; the offset must equal the bytes collected
    // so far, here 0.
    EXPECT_EQ(binder.AppendData(1, bytes, 0, 2), TFileNameAndNumberBinder::Appended);
    // An unknown file number is reported as a status, not thrown.
    EXPECT_EQ(binder.AppendData(7, bytes, 0, 2), TFileNameAndNumberBinder::UnknownFile);
    // A gap or an overlap: refused, what was collected stays.
    EXPECT_THROW(binder.AppendData(1, bytes + 2, 3, 2), EFileNameAndNumberBinderError);
    EXPECT_THROW(binder.AppendData(1, bytes + 2, 1, 2), EFileNameAndNumberBinderError);
    EXPECT_EQ(binder.files()[0].Data, QByteArray("ab"));
    EXPECT_EQ(binder.AppendData(1, bytes + 2, 2, 2), TFileNameAndNumberBinder::Appended);
    EXPECT_EQ(binder.files()[0].Data, QByteArray("abcd"));
}

TEST_F(SystemLogCollectionTest, MessagesBecomeFilesResponsesAndTexts)
{
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(receive(0xA1, {0}).Text, QStringLiteral("Gettings logs from system..."));
    // The four bytes 0x10 0x27 0 0, read little-endian, make 10000.
    const auto progress = receive(0xA2, {0x10, 0x27, 0, 0});
    EXPECT_EQ(progress.What, Kind::BytesCollected);
    EXPECT_EQ(progress.Text, QStringLiteral("Bytes collected: 10000"));

    // The text keeps the name as announced, while the save below uses only "system.log".
    const auto start = receive(0xA3, FileStart(1, "../../system.log"));
    EXPECT_EQ(start.What, Kind::FileStarted);
    EXPECT_EQ(start.Text, QStringLiteral("ACK on log file start (1 - ../../system.log)"));
    EXPECT_EQ(start.TextFlags, TSystemLogCollection::Trace);
    ASSERT_TRUE(start.Response);
    EXPECT_EQ(start.Response->SubEvent(), 0xA5);
    // Every response is nine bytes: the file number in byte 0, an offset in byte 4 and an action
    // in byte 8. The actions seen here are 3 start accepted, 4 start refused, 5 part accepted, 6
    // part refused and 7 terminate.
    EXPECT_EQ(DataOf(*start.Response), (Bytes {1, 0, 0, 0, 0, 0, 0, 0, 3}));

    // Controls in the name, 7-bit and 8-bit, never reach the texts.
    EXPECT_EQ(receive(0xA3,
                      FileStart(3,
                                "\x1b[2J\x9b"
                                "31m\x7f/"))
                  .Text,
              QStringLiteral("NAK on log file start (3 - ?[2J?31m?/)"));

    // Nothing usable in the name: refused with action 4.
    const auto rejected = receive(0xA3, FileStart(2, ".."));
    EXPECT_EQ(rejected.What, Kind::FileRejected);
    EXPECT_EQ(rejected.Text, QStringLiteral("NAK on log file start (2 - ..)"));
    EXPECT_EQ(DataOf(*rejected.Response), (Bytes {2, 0, 0, 0, 0, 0, 0, 0, 4}));

    // Offset 0 matches the empty file, so the part is accepted.
    const auto first = receive(0xA4, FilePart(1, 0, {'o', 'n', 'e'}));
    EXPECT_EQ(first.What, Kind::PartAcknowledged);
    EXPECT_EQ(first.Text, QStringLiteral("ACK on log data (File: 1 - Count: 3 - Offset: 0)"));
    EXPECT_EQ(DataOf(*first.Response), (Bytes {1, 0, 0, 0, 0, 0, 0, 0, 5}));

    // At the wrong offset: the negative response with the part's offset, and
    // the bytes collected stay as they were.
    const auto wrong = receive(0xA4, FilePart(1, 5, {'x'}));
    EXPECT_EQ(wrong.What, Kind::PartRejected);
    EXPECT_EQ(wrong.Text, QStringLiteral("NAK on log data (File: 1 - Count: 1 - Offset: 5)"));
    // The refusal echoes offset 5 in byte 4.
    EXPECT_EQ(DataOf(*wrong.Response), (Bytes {1, 0, 0, 0, 5, 0, 0, 0, 6}));
    EXPECT_FALSE(wrong.Detail.isEmpty());
    // A file never started.
    EXPECT_EQ(receive(0xA4, FilePart(9, 0, {'x'})).What, Kind::PartRejected);

    // Offset 3 equals the three bytes kept, so this part continues the file.
    EXPECT_EQ(receive(0xA4, FilePart(1, 3, {'!'})).What, Kind::PartAcknowledged);
    // Status byte 1 ends the collection, and no response is sent.
    const auto done = receive(0xA1, {1});
    EXPECT_EQ(done.What, Kind::Finished);
    EXPECT_EQ(done.Text, QStringLiteral("All logs retrieved!"));
    EXPECT_FALSE(done.Response);

    // Only file 1 is saved: files 2 and 3 were refused and file 9 never started.
    const auto saved = collection.Save();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].Ok);
    EXPECT_EQ(saved[0].Path, QDir(folder.path()).filePath("system.log"));
    EXPECT_EQ(ReadFile(saved[0].Path), QByteArray("one!"));
    // Nothing outside the folder.
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath("../system.log")));
}

TEST_F(SystemLogCollectionTest, OtherRepliesAndTerminate)
{
    EXPECT_EQ(receive(0xA1, {2}).Text, QStringLiteral("Log task is already running!"));
    EXPECT_EQ(receive(0xA1, {9}).Text, QStringLiteral("Unknown reply on log request"));
    // Terminate is static and needs only the family gateway; it carries file number 0 and action
    // 7.
    const auto stop = TSystemLogCollection::Terminate(options());
    EXPECT_EQ(stop->SubEvent(), 0xA5);
    EXPECT_EQ(DataOf(*stop), (Bytes {0, 0, 0, 0, 0, 0, 0, 0, 7}));
}

TEST(FileNameAndNumberBinder, SavingNeverReplacesAFileAndReportsEachFailure)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = QDir(folder.path()).filePath("system.log");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    TFileNameAndNumberBinder binder(folder.path());
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    // The AddFile results are ignored here: all three numbers are new and all names usable.
    binder.AddFile(1, QStringLiteral("system.log"));
    // Names that end alike after the path is dropped.
    binder.AddFile(2, QStringLiteral("../system.log"));
    binder.AddFile(3, QStringLiteral("empty"));
    binder.AppendData(1, bytes, 0, 3);
    binder.AppendData(2, bytes, 0, 2);

    const auto saved = binder.SaveAll();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(ReadFile(existing), QByteArray("kept"));
    // Both names reduce to "system.log", which already exists, so each gets the next free " (n)"
    // suffix: 2, then 3.
    EXPECT_EQ(saved[0].Path, QDir(folder.path()).filePath("system (2).log"));
    EXPECT_TRUE(saved[0].Renamed);
    EXPECT_EQ(ReadFile(saved[0].Path), QByteArray("new"));
    EXPECT_EQ(saved[1].Path, QDir(folder.path()).filePath("system (3).log"));
    EXPECT_EQ(ReadFile(saved[1].Path), QByteArray("ne"));
    // An empty file is still created.
    EXPECT_TRUE(saved[2].Ok);
    // "empty" clashes with nothing, so it keeps its name.
    EXPECT_FALSE(saved[2].Renamed);
    EXPECT_EQ(ReadFile(saved[2].Path), QByteArray());

    // A folder that is gone: every file is tried and each failure told.
    TFileNameAndNumberBinder lost(QDir(folder.path()).filePath("gone"));
    lost.AddFile(1, QStringLiteral("a.log"));
    lost.AddFile(2, QStringLiteral("b.log"));
    const auto failed = lost.SaveAll();
    ASSERT_EQ(failed.size(), 2);
    for (const auto &result : failed) {
        EXPECT_FALSE(result.Ok);
        EXPECT_FALSE(result.Error.isEmpty());
    }
}

} // namespace
