/*
 * Tests the user data backup job in both directions over a fake link. In backup mode the job sends
 * one request, then answers each incoming part with a response. A part is a check byte followed by
 * up to 1001 image bytes, and an empty part ends the image, carrying the check byte of the whole.
 * The job writes the bare image, and only on success; on any failure the old file stays. In
 * restore mode it reads the file, sends a restore request and, after a zero status, sends the
 * image in 1001-byte parts with their sums, then an empty final part with the image's sum.
 */
#include "JobTestSupport.h"

#include "jobs/JobNotification.h"
#include "jobs/JobReports.h"
#include "jobs/UserDataBackup.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <numeric>
#include <optional>

namespace {

using JobNotification::WM_USER_DATA_BACKUP;
using Mode = TUserDataBackup::Mode;
using Error = TUserDataBackup::Error;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t UserData = 0x22;
constexpr std::uint8_t BackupReq = 0x36;
constexpr std::uint8_t RestoreReq = 0x37;
constexpr std::uint8_t RecInd = 0x38;
constexpr std::uint8_t RecRes = 0x39;

// Check byte: the sum of all bytes modulo 256, so 0x61+0x62+0x63 = 0x126 gives 0x26.
std::uint8_t Sum(const Bytes &bytes)
{
    return std::uint8_t(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// Deterministic content: byte i is seed + 7i modulo 256, so the parts differ and their sums are
// not trivial.
Bytes Filler(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(seed + i * 7);
    return bytes;
}

// Builds a user data NDU with the given sub-event; the data length is set before the bytes are
// copied in.
TEventNdu Ndu(std::uint8_t subEvent, const Bytes &data)
{
    TEventNdu ndu;
    ndu.Bytes[0] = UserData;
    ndu.Bytes[1] = subEvent;
    ndu.SetDataLength(std::uint16_t(data.size()));
    std::copy(data.begin(), data.end(), ndu.Data());
    return ndu;
}

// A backup part as the server sends it: its check byte, then its bytes.
TEventNdu Part(std::uint8_t checksum, const Bytes &image)
{
    Bytes data {checksum};
    data.insert(data.end(), image.begin(), image.end());
    return Ndu(RecInd, data);
}

Bytes DataOf(const TEventNdu &ndu)
{
    return Bytes(ndu.Data(), ndu.Data() + ndu.DataLength());
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// In a void helper an ASSERT failure returns from this helper only; the calling test goes on.
void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray AsArray(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

class UserDataBackupTest : public JobHostTest
{
protected:
    // Installs the fake server on the link's send hook. Every request the job sends is answered
    // here, with replies handed to offerLater.
    void SetUp() override
    {
        JobHostTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The fake server: answers each request from its script; a missing
        // entry is silence.
        link.onSend = [this](const TEventNdu &request, int) {
            ASSERT_EQ(request.Event(), UserData);
            switch (request.SubEvent()) {
            case BackupReq:
                // A new backup request restarts the script from its first part.
                backupAnswered = 0;
                offerPart();
                break;
            // A response of a single zero byte accepts the part and brings the next one; any other
            // response, such as 1 for a bad check byte, ends the stream.
            case RecRes:
                // Only an accepted part brings the next one.
                if (DataOf(request) == Bytes {0})
                    offerPart();
                break;
            case RestoreReq:
                // Answers with the scripted start status: 0 lets the restore go on, while the
                // refusal case uses 4.
                offerLater(Ndu(RecRes, {restoreStart}));
                break;
            case RecInd: {
                // Parts are counted across the restore, so index 0 is the first data part.
                const int index = restoreParts++;
                const auto status = partStatus.find(index);
                // An unlisted index is accepted with status 0; a listed nullopt gets no answer at
                // all.
                if (status == partStatus.end())
                    offerLater(Ndu(RecRes, {0}));
                else if (status->second)
                    offerLater(Ndu(RecRes, {*status->second}));
                break;
            }
            default:
                ADD_FAILURE() << "unexpected request " << int(request.SubEvent());
            }
        };
    }

    // Offers the next scripted part, or nothing once the script is used up, which the job sees as
    // silence.
    void offerPart()
    {
        const std::size_t index = backupAnswered++;
        if (index < backupParts.size())
            offerLater(backupParts[index]);
    }

    struct Run
    {
        std::vector<Notification> notifications;
        std::vector<TUserDataBackup::Progress> progress;
        TJobResult result;
        TUserDataBackup::Outcome outcome;
    };

    // Starts one job, gathers its progress and finished callbacks into a Run with the local
    // context object as their context, and waits up to 10 seconds for the finish. confirmTimeoutMs
    // bounds each wait for an answer; the failure tests pass 300 to keep their silent cases short.
    Run run(Mode mode, const QString &file, int confirmTimeoutMs = 2000)
    {
        Run r;
        notifications.clear();
        QObject context;
        OnJobProgress<TUserDataBackup>(host.get(), &context, [&](const TUserDataBackup::Progress &progress) {
            r.progress.push_back(progress);
        });
        bool finished = false;
        OnJobFinished<TUserDataBackup>(
            host.get(), &context, [&](const TJobResult &result, const TUserDataBackup::Outcome &outcome) {
                r.result = result;
                r.outcome = outcome;
                finished = true;
            });
        auto job = std::make_unique<TUserDataBackup>(mode, file);
        job->setConfirmTimeout(confirmTimeoutMs);
        EXPECT_EQ(host->Start(std::move(job)), TJobHost::StartResult::Started);
        EXPECT_TRUE(waitFor([&] { return finished; }, 10000));
        r.notifications = notifications;
        return r;
    }

    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
    // Backup: the parts the server sends, one per accepted response.
    std::vector<TEventNdu> backupParts;
    std::size_t backupAnswered = 0;
    // Restore: the status of the start, and per part (by index) a status or
    // silence (nullopt); parts not listed are accepted.
    std::uint8_t restoreStart = 0;
    std::map<int, std::optional<std::uint8_t>> partStatus;
    int restoreParts = 0;
};

TEST_F(UserDataBackupTest, BackupWritesTheImageOfEveryPartAndReportsTheBytes)
{
    const Bytes first = Filler(1001, 3);
    const Bytes second = Filler(500, 9);
    Bytes whole = first;
    whole.insert(whole.end(), second.begin(), second.end());
    // Two data parts, then the empty end part carrying the sum of all 1501 bytes.
    backupParts = {Part(Sum(first), first), Part(Sum(second), second), Part(Sum(whole), {})};
    const QString file = path("users.udb");
    // An older file is present to check that a successful backup replaces it.
    WriteFile(file, "older backup");

    const Run r = run(Mode::Backup, file);

    // Code 4 notifications carry the running byte count, 1001 then 1501. The end part adds none,
    // and (0, 0) reports success.
    EXPECT_EQ(r.notifications,
              (std::vector<Notification> {{WM_USER_DATA_BACKUP, 4, 1001},
                                          {WM_USER_DATA_BACKUP, 4, 1501},
                                          {WM_USER_DATA_BACKUP, 0, 0}}));
    EXPECT_EQ(r.progress,
              (std::vector<TUserDataBackup::Progress> {{Mode::Backup, 1001}, {Mode::Backup, 1501}}));
    EXPECT_TRUE(r.outcome.Succeeded);
    EXPECT_EQ(r.outcome.Bytes, 1501);
    // No header, no check bytes: the image alone.
    EXPECT_EQ(ReadFile(file), AsArray(whole));
    // The request, then one accepted response per part with data.
    const auto sent = link.sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].SubEvent(), BackupReq);
    EXPECT_EQ(sent[0].DataLength(), 0);
    // Two accepting responses for the two data parts; the empty end part gets none.
    for (int i : {1, 2}) {
        EXPECT_EQ(sent[i].SubEvent(), RecRes);
        EXPECT_EQ(DataOf(sent[i]), Bytes {0});
    }
}

// Whatever goes wrong, the previous backup stays as it was.
TEST_F(UserDataBackupTest, AFailedBackupKeepsThePreviousFile)
{
    const Bytes a = {0x61, 0x62, 0x63}; // sum 0x126: check byte 0x26
    const Bytes b = Filler(40, 1);
    Bytes ab = a;
    ab.insert(ab.end(), b.begin(), b.end());
    struct Case
    {
        const char *name;
        std::vector<TEventNdu> parts;
        Error failure;
        int errorCode;
        // The responses sent after the request.
        Bytes responses;
    };
    const Case cases[] = {
        // Its bytes do not match its check byte; refused so the server stops.
        {"corrupted part", {Part(0x26, a), Part(std::uint8_t(Sum(b) + 1), b)}, Error::CheckSum, 1, {0, 1}},
        // The parts are fine, the sum of the whole is not.
        {"wrong total",
         {Part(0x26, a), Part(Sum(b), b), Part(std::uint8_t(Sum(ab) ^ 0x10), {})},
         Error::CheckSum,
         1,
         {0, 0}},
        // The server stops after the first part.
        {"silence after a part", {Part(0x26, a)}, Error::NoAnswer, 0, {0}},
        {"silence from the start", {}, Error::NoAnswer, 0, {}},
        // Nothing to restore later: not a success, no file.
        {"empty backup", {Part(0, {})}, Error::Empty, 0, {}},
        // Does not decode, so it never reaches the job: it ends as silence.
        {"part longer than 1001 bytes", {Part(0, Filler(1002, 0))}, Error::NoAnswer, 0, {}},
    };
    const QString file = path("users.udb");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(file, "previous good backup");
        backupParts = c.parts;
        // Responses are counted from this run's request on; the +1 below skips the request itself.
        const int sentBefore = link.sentCount();

        const Run r = run(Mode::Backup, file, 300);

        ASSERT_FALSE(r.notifications.empty());
        // Every failure notifies code 1, with the case's error code as its value.
        EXPECT_EQ(r.notifications.back(), (Notification {WM_USER_DATA_BACKUP, 1, c.errorCode}));
        EXPECT_FALSE(r.outcome.Succeeded);
        EXPECT_EQ(r.outcome.Failure, c.failure);
        EXPECT_FALSE(r.outcome.Detail.isEmpty());
        EXPECT_EQ(ReadFile(file), QByteArray("previous good backup"));
        Bytes responses;
        const auto sent = link.sent();
        for (std::size_t i = std::size_t(sentBefore) + 1; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].SubEvent(), RecRes);
            responses.push_back(DataOf(sent[i]).at(0));
        }
        EXPECT_EQ(responses, c.responses);
        // Each case waits for the job to be gone before the next one starts on the same link.
        ASSERT_TRUE(waitForJobsToEnd());
    }
}

TEST_F(UserDataBackupTest, ABackupThatCannotBeWrittenIsAFileError)
{
    const Bytes a = {1, 2, 3};
    // Three data bytes summing to 6, then the end part whose check byte is that same 6.
    backupParts = {Part(6, a), Part(6, {})};
    const Run r = run(Mode::Backup, path("no-such-folder/users.udb"));
    // A file error carries error code 2.
    EXPECT_EQ(r.notifications.back(), (Notification {WM_USER_DATA_BACKUP, 1, 2}));
    EXPECT_EQ(r.outcome.Failure, Error::File);
}

TEST_F(UserDataBackupTest, RestoreSendsPartsWithTheirSumsAndAnEmptyLastPart)
{
    const Bytes image = Filler(2500, 5);
    const QString file = path("users.udb");
    WriteFile(file, AsArray(image));

    const Run r = run(Mode::Restore, file);

    const auto sent = link.sent();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].SubEvent(), RestoreReq);
    EXPECT_EQ(sent[0].DataLength(), 0);
    // The 2500 bytes split as 1001 + 1001 + 498, followed by the empty end part.
    const std::size_t sizes[] = {1001, 1001, 498, 0};
    std::size_t offset = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i + 1].SubEvent(), RecInd);
        const Bytes data = DataOf(sent[i + 1]);
        ASSERT_EQ(data.size(), sizes[i] + 1);
        const Bytes part(image.begin() + long(offset), image.begin() + long(offset + sizes[i]));
        EXPECT_EQ(Bytes(data.begin() + 1, data.end()), part);
        // Data parts carry their own sum; the empty part carries the sum of the whole image.
        EXPECT_EQ(data[0], sizes[i] ? Sum(part) : Sum(image));
        offset += sizes[i];
    }
    // Code 3 notifications carry the restore percent: 1001/2500 gives 40 and 2002 gives 80. Both
    // 2500 and the empty end part give 100.
    EXPECT_EQ(r.notifications,
              (std::vector<Notification> {{WM_USER_DATA_BACKUP, 3, 40},
                                          {WM_USER_DATA_BACKUP, 3, 80},
                                          {WM_USER_DATA_BACKUP, 3, 100},
                                          {WM_USER_DATA_BACKUP, 3, 100},
                                          {WM_USER_DATA_BACKUP, 0, 0}}));
    EXPECT_EQ(r.progress.front(), (TUserDataBackup::Progress {Mode::Restore, 40}));
    EXPECT_TRUE(r.outcome.Succeeded);
}

TEST_F(UserDataBackupTest, RestoreFailuresCarryTheirErrorCodes)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> file; // nullopt: no file
        std::uint8_t start;
        std::map<int, std::optional<std::uint8_t>> parts;
        Error failure;
        int errorCode;
        // Requests sent in all.
        int sends;
    };
    const QByteArray image(1500, 'u');
    // An empty or missing file fails before any request, so nothing is sent.
    const Case cases[] = {
        {"empty file", QByteArray(), 0, {}, Error::File, 2, 0},
        {"no file", std::nullopt, 0, {}, Error::File, 2, 0},
        {"restore refused", image, 4, {}, Error::Refused, 0, 1},
        // The server's status is the error code; nothing more is sent.
        {"check sum error on the second part", image, 0, {{1, 1}}, Error::CheckSum, 1, 3},
        {"other status on the last part", image, 0, {{2, 7}}, Error::Refused, 7, 4},
        {"silence after the first part", image, 0, {{0, std::nullopt}}, Error::NoAnswer, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own file, named after the case, so "no file" really has none.
        const QString file = path(c.name);
        if (c.file)
            WriteFile(file, *c.file);
        restoreStart = c.start;
        partStatus = c.parts;
        // Resets the part counter, since the fake server counts parts across runs.
        restoreParts = 0;
        const int sentBefore = link.sentCount();

        const Run r = run(Mode::Restore, file, 300);

        ASSERT_FALSE(r.notifications.empty());
        EXPECT_EQ(r.notifications.back(), (Notification {WM_USER_DATA_BACKUP, 1, c.errorCode}));
        EXPECT_EQ(r.outcome.Failure, c.failure);
        EXPECT_EQ(link.sentCount() - sentBefore, c.sends);
        ASSERT_TRUE(waitForJobsToEnd());
    }
}

TEST(UserDataBackupPercent, RoundsToTheNearestAndHalvesToEven)
{
    struct Case
    {
        qint64 sent, total;
        int percent;
    };
    // The percent is sent*100/total, rounded to the nearest with halves to even. So 1/200 is 0.5 →
    // 0, 3/200 is 1.5 → 2, 5/200 is 2.5 → 2, 7/200 is 3.5 → 4 and 2/3 is 66.7 → 67.
    const Case cases[] = {{1001, 2500, 40}, {2002, 2500, 80}, {2500, 2500, 100}, {1, 200, 0},
                          {3, 200, 2},      {5, 200, 2},      {7, 200, 4},       {2, 3, 67}};
    for (const Case &c : cases)
        EXPECT_EQ(TUserDataBackup::RestorePercent(c.sent, c.total), c.percent) << c.sent << "/" << c.total;
}

} // namespace
