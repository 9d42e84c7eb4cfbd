/*
 * Drives the flash load dialog through its states. TestHost records every NDU it passes on to a
 * real session and gathers errors and trace lines. TestForm replaces the file dialog, error box,
 * burn confirmation, loader start and clock. Most tests therefore start a load with button clicks
 * and end it by calling FlashLoaderNotification themselves: code 0 for written, 1 for failed, 2
 * for progress, 3 for cancelled. The last test instead runs the real loader job against the
 * simulator, once accepted and once with a refused part, and checks the simulator's own counts
 * after it stops.
 */
#include "pages/FlashLoadForm.h"
#include "../widgets/ModalDriver.h"
#include "PortOnSession.h"
#include "SimProcess.h"
#include "jobs/FlashLoader.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "session/TelnetConnectionPort.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A page host whose session has no port unless a test opens one on it.
class TestHost : public TPageHost
{
public:
    TServerSession &Session() override { return session; }
    TEventHandlers &EventHandlers() override { return handlers; }
    // Recorded, and passed on to the session (dropped there without a link).
    void SendNdu(TEventNduPtr request) override
    {
        // Records the 4 leading bytes plus DataLength data bytes, so the recorded length follows
        // the NDU's data length and not the size of its buffer.
        sent.append(
            QByteArray(reinterpret_cast<const char *>(request->Bytes.data()), 4 + request->DataLength()));
        session.SendNdu(std::move(request));
    }
    void ShowStatusMessage(const QString &, int) override { }
    void AddTraceLine(const QString &text) override { trace << text; }
    // Errors go into the same list as trace lines, so a check on the last trace line also sees the
    // last error.
    void ShowError(const QString &text) override { trace << text; }

    TServerSession session;
    // Handlers built with a callback that ignores its text.
    TEventHandlers handlers {[](const QString &) {}};
    QList<QByteArray> sent;
    QStringList trace;
};

// The dialog with its file dialog, boxes, job start and clock replaced.
class TestForm : public TFlashLoadForm
{
public:
    using TFlashLoadForm::TFlashLoadForm;

    // Returned by ChooseFile, so setting it before a click decides which file the dialog picks.
    QString nextFile;
    // The preset that the dialog passed to the most recent ChooseFile call.
    QString presetSeen;
    QStringList errors;
    // The answer ConfirmBurn gives; confirmations counts how often it was asked.
    bool confirm = true;
    int confirmations = 0;
    // The image of each loader handed to StartLoader, in order.
    QList<QByteArray> startedImages;
    // The session's job host runs the loader rather than nobody.
    bool realJobs = false;
    // Fixed clock read through Now(); tests move it forward to set the elapsed time.
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

protected:
    QString ChooseFile(const QString &preset) override
    {
        presetSeen = preset;
        return nextFile;
    }
    void ShowError(const QString &text) override { errors << text; }
    bool ConfirmBurn() override
    {
        ++confirmations;
        return confirm;
    }
    bool StartLoader(std::unique_ptr<TFlashLoader> loader) override
    {
        startedImages << loader->Image();
        // Without realJobs, the loader's image is recorded, the loader is discarded and the start
        // is reported as successful. Only the test's own notifications then move the dialog on.
        return realJobs ? TFlashLoadForm::StartLoader(std::move(loader)) : true;
    }
    QDateTime Now() const override { return now; }
};

class FlashLoadFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog is marked connected before it is shown. Its buttons and fields are then
        // looked up by object name.
        form = std::make_unique<TestForm>(host);
        form->SetConnected(true);
        form->show();
        find = Child<QPushButton>(form.get(), "bbtnFindRuntime");
        load = Child<QPushButton>(form.get(), "bbtnLoadFlash");
        cancel = Child<QPushButton>(form.get(), "bbtnCancel");
        burn = Child<QPushButton>(form.get(), "bbtnBurnFlash");
        info = Child<QLabel>(form.get(), "lblInfo");
        file = Child<QLineEdit>(form.get(), "edtRuntimeFile");
    }

    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The QFile closes when it goes out of scope, so the content is on disk once the path is
        // returned.
        out.write(content);
        return path;
    }

    void choose(const QString &path)
    {
        form->nextFile = path;
        // A click on Find asks ChooseFile, which hands back nextFile.
        QTest::mouseClick(find, Qt::LeftButton);
    }

    // Loads the file and writes it: "Burn Flash" is offered.
    void written(const QString &path)
    {
        choose(path);
        QTest::mouseClick(load, Qt::LeftButton);
        // Code 0 with no bytes stands for a completed write, which is what enables Burn.
        form->FlashLoaderNotification(0, 0);
    }

    // Find, Load, Cancel, Burn.
    std::vector<bool> buttons() const
    {
        return {find->isEnabled(), load->isEnabled(), cancel->isEnabled(), burn->isEnabled()};
    }

    QTemporaryDir dir;
    TestHost host;
    std::unique_ptr<TestForm> form;
    QPushButton *find = nullptr;
    QPushButton *load = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *burn = nullptr;
    QLabel *info = nullptr;
    QLineEdit *file = nullptr;
};

TEST_F(FlashLoadFormTest, TransferStatesFollowTheLoaderNotifications)
{
    // Idle: only Find is enabled. With a file chosen, Load is enabled too. During a transfer, only
    // Cancel is.
    EXPECT_EQ(info->text(), "idle");
    EXPECT_EQ(buttons(), (std::vector<bool> {true, false, false, false}));
    const QString path = write("cpu.bin", QByteArray(2500, 'x'));
    choose(path);
    EXPECT_EQ(file->text(), path);
    EXPECT_EQ(buttons(), (std::vector<bool> {true, true, false, false}));

    QTest::mouseClick(load, Qt::LeftButton);
    ASSERT_EQ(form->startedImages.size(), 1);
    EXPECT_EQ(form->startedImages[0], QByteArray(2500, 'x'));
    EXPECT_EQ(info->text(), "Writing to Gateway...");
    EXPECT_EQ(buttons(), (std::vector<bool> {false, false, true, false}));

    // 1000 of 2500 bytes is 40%. The clock has not moved since Load, and the estimate reads
    // "calculating".
    form->FlashLoaderNotification(2, 1000);
    EXPECT_EQ(Child<QProgressBar>(form.get(), "pbFlashBin")->value(), 40);
    EXPECT_EQ(Child<QLabel>(form.get(), "lblProgress")->text(), "40%");
    EXPECT_EQ(Child<QLabel>(form.get(), "lblEstimatedTime")->text(), "calculating");

    const struct
    {
        int code;
        QString info;
        std::vector<bool> buttons;
    } outcomes[] = {
        {0, "Flash written to Gateway. Click \"Burn Flash\" to burn the code!", {true, true, true, true}},
        {1,
         "Could not write flash to Gateway! The Gateway may need a manual reset!",
         {true, true, false, false}},
        {3, "Flash loading was cancelled!", {true, true, false, false}},
    };
    // Load is disabled while the first transfer runs, so the first click does nothing and code 0
    // ends that transfer. After each outcome Load is enabled again, and its click starts the next
    // transfer.
    for (const auto &o : outcomes) {
        SCOPED_TRACE(o.code);
        QTest::mouseClick(load, Qt::LeftButton);
        form->FlashLoaderNotification(o.code, 0);
        EXPECT_EQ(info->text(), o.info);
        EXPECT_EQ(buttons(), o.buttons);
        // Failure and cancel keep Find and Load but offer neither Cancel nor Burn; only success
        // offers Burn.
        EXPECT_FALSE(form->IsTransferring());
    }
}

// A load whose link went ends as failed: its own notification never comes.
TEST_F(FlashLoadFormTest, LoadCutOffByTheClosedLinkEndsAsFailed)
{
    choose(write("cpu.bin", QByteArray(2500, 'x')));
    QTest::mouseClick(load, Qt::LeftButton);
    ASSERT_TRUE(form->IsTransferring());
    // Another job's cut-off, or the loader's own end (told by its
    // notifications), is not taken for it.
    emit host.session.jobFinished(int(TJobKind::User), TJobResult {false, "x", {}, true});
    emit host.session.jobFinished(int(TJobKind::FlashLoader),
                                  TJobResult {false, "no confirm in time", {}, false});
    EXPECT_TRUE(form->IsTransferring());
    emit host.session.jobFinished(int(TJobKind::FlashLoader),
                                  TJobResult {false, "the connection was closed", {}, true});
    // The third result, a FlashLoader kind with its last field true, ends the transfer. It gives
    // the same text and buttons as failure code 1.
    EXPECT_FALSE(form->IsTransferring());
    EXPECT_EQ(info->text(), "Could not write flash to Gateway! The Gateway may need a manual reset!");
    EXPECT_EQ(buttons(), (std::vector<bool> {true, true, false, false}));
}

// Whatever replaces or discards the image written takes "Burn Flash" away;
// only a file refused for its extension leaves everything as it was.
TEST_F(FlashLoadFormTest, BurnIsOfferedOnlyForTheImageWrittenLast)
{
    const QString first = write("first.bin", "abc");
    const struct
    {
        const char *name;
        QString next;
        bool burnAfter;
        bool loadAfter;
        QString fileAfter;
    } cases[] = {
        {"another image", write("second.bin", "abd"), false, true, dir.filePath("second.bin")},
        {"the same file again", first, false, true, first},
        {"an empty file", write("empty.bin", {}), false, false, QString()},
        {"a missing file", dir.filePath("missing.bin"), false, false, QString()},
        {"another extension", write("cpu.hex", "abc"), true, true, first},
    };
    // Each case first writes first.bin so Burn is on, then picks the case's file.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form->errors.clear();
        written(first);
        ASSERT_TRUE(burn->isEnabled());
        // Empty and missing files clear the file field and disable Load. A refused extension keeps
        // first.bin and Burn. Any accepted file, even the same one, takes Burn away.
        choose(c.next);
        EXPECT_EQ(burn->isEnabled(), c.burnAfter);
        EXPECT_EQ(load->isEnabled(), c.loadAfter);
        EXPECT_EQ(file->text(), c.fileAfter);
    }
    // A new transfer of the same image takes it away until it is written.
    written(first);
    // Starting another load of the written image removes Burn, and a failed end does not bring it
    // back.
    QTest::mouseClick(load, Qt::LeftButton);
    EXPECT_FALSE(burn->isEnabled());
    form->FlashLoaderNotification(1, 0);
    EXPECT_FALSE(burn->isEnabled());
    // So does the connection going away.
    written(first);
    // Going offline disables Load as well as Burn.
    form->SetConnected(false);
    EXPECT_FALSE(burn->isEnabled());
    EXPECT_FALSE(load->isEnabled());
}

TEST_F(FlashLoadFormTest, RefusedFilesAreToldWithTheirReason)
{
    choose(write("cpu.hex", "abc"));
    choose(write("empty.bin", {}));
    // Each refused choice gives one error: the exact extension text, or a text mentioning "empty".
    // Neither choice starts a loader.
    ASSERT_EQ(form->errors.size(), 2);
    EXPECT_EQ(form->errors[0], "The extension of the selected file is invalid.");
    EXPECT_TRUE(form->errors[1].contains("empty")) << qPrintable(form->errors[1]);
    EXPECT_TRUE(form->startedImages.isEmpty());
}

TEST_F(FlashLoadFormTest, BurnSendsTheImageSumOnlyWhenConfirmed)
{
    written(write("cpu.bin", "abc"));
    QSignalSpy burnSent(form.get(), &TFlashLoadForm::burnSent);
    form->confirm = false;
    QTest::mouseClick(burn, Qt::LeftButton);
    // Declined: asked once, nothing sent, Burn still on and the dialog still shown.
    EXPECT_EQ(form->confirmations, 1);
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(burn->isEnabled());
    EXPECT_TRUE(form->isVisible());

    form->confirm = true;
    QTest::mouseClick(burn, Qt::LeftButton);
    ASSERT_EQ(host.sent.size(), 1);
    // The one NDU sent, header and data, is compared byte for byte. The dialog then emits
    // burnSent, disables Burn and Load, and hides.
    EXPECT_EQ(host.sent[0],
              QByteArray::fromHex("24680100"
                                  "26"));
    EXPECT_EQ(burnSent.count(), 1);
    EXPECT_EQ(info->text(), "Burning flash. Please wait for a restart...");
    EXPECT_FALSE(burn->isEnabled());
    EXPECT_FALSE(load->isEnabled());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FlashLoadFormTest, CtrlVTakesAQuotedPathFromTheClipboard)
{
    const QString path = write("pasted.bin", "abc");
    // Spaces, quotes and the newline around the path are dropped before it reaches ChooseFile as
    // the preset. nextFile is set too, because ChooseFile still decides the file.
    QApplication::clipboard()->setText("  \"" + path + "\"\n");
    form->nextFile = path;
    QTest::keyClick(file, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->presetSeen, path);
    EXPECT_EQ(form->Image().Checksum(), 0x26);
    // The pasted file was loaded: its image has the expected sum, and Load is enabled.
    EXPECT_TRUE(load->isEnabled());
}

TEST_F(FlashLoadFormTest, TimeIsEstimatedFromTheRateSoFar)
{
    choose(write("big.bin", QByteArray(40000, 'x')));
    QTest::mouseClick(load, Qt::LeftButton);
    // 20000 of 40000 bytes after 30 minutes is 50%. At that rate the whole load takes 60 minutes,
    // with 30 remaining.
    form->now = form->now.addSecs(30 * 60);
    form->FlashLoaderNotification(2, 20000);
    EXPECT_EQ(Child<QLabel>(form.get(), "lblProgress")->text(), "50%");
    EXPECT_EQ(Child<QLabel>(form.get(), "lblEstimatedTime")->text(), "01:00:00");
    EXPECT_EQ(Child<QLabel>(form.get(), "lblRemainingTime")->text(), "00:30:00");

    // Percentages round to the nearest whole number: 1/3 gives 33 and 2/3 gives 67. A total of 0
    // gives 0.
    EXPECT_EQ(TFlashLoadForm::ProgressPercent(1, 3), 33);
    EXPECT_EQ(TFlashLoadForm::ProgressPercent(2, 3), 67);
    EXPECT_EQ(TFlashLoadForm::ProgressPercent(5, 0), 0);
    // Hours are not wrapped: 360000000 + 61000 ms is 100 h 1 min 1 s.
    EXPECT_EQ(TFlashLoadForm::FormatDuration(100 * 3600 * 1000LL + 61000), "100:01:01");
}

// The dialog's own job against the simulator: written, burned, restarted;
// and a refused part told in the trace.
TEST(FlashLoadFormSimTest, WritesBurnsAndTellsARefusedPart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cpu.bin");
    // 2500 bytes of a varying pattern. The file is closed at the end of the block, before any
    // load.
    QByteArray image(2500, 0);
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 13);
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(image);
    }
    // Runs once with the write accepted, and once with the simulator refusing code part 2.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "written");
        SimProcess sim;
        const quint16 tcpPort
            = sim.startTcp(QStringList {"--password", "pw"}
                           + (refused ? QStringList {"--refuse-code-part", "2"} : QStringList {}));
        ASSERT_NE(tcpPort, 0);
        TTelnetConnectionPort port(QStringLiteral("127.0.0.1"), tcpPort);
        {
            // The host lives in this block, so its session is gone before the simulator stops.
            TestHost host;
            bool loggedIn = false;
            QObject::connect(&host.session, &TServerSession::passwordNeeded, &host.session,
                             [&host] { host.session.SendPassword("pw"); });
            QObject::connect(&host.session, &TServerSession::loginResult, &host.session,
                             [&loggedIn](TServerSession::LoginOutcome outcome, int) {
                                 loggedIn = outcome == TServerSession::LoginOutcome::Accepted;
                             });
            ASSERT_TRUE(openOnSession(host.session, port));
            // Login is complete once it was accepted and the session's communication test has
            // finished.
            ASSERT_TRUE(
                waitFor([&] { return loggedIn && !host.session.IsCommunicationTestRunning(); }, 15000));

            TestForm form(host);
            // The real loader job runs on the session instead of being discarded.
            form.realJobs = true;
            form.SetConnected(true);
            form.show();
            form.nextFile = path;
            QTest::mouseClick(Child<QPushButton>(&form, "bbtnFindRuntime"), Qt::LeftButton);
            QTest::mouseClick(Child<QPushButton>(&form, "bbtnLoadFlash"), Qt::LeftButton);
            ASSERT_TRUE(form.IsTransferring());
            ASSERT_TRUE(waitFor([&] { return !form.IsTransferring(); }, 15000));
            auto *burn = Child<QPushButton>(&form, "bbtnBurnFlash");
            if (refused) {
                EXPECT_EQ(Child<QLabel>(&form, "lblInfo")->text(),
                          "Could not write flash to Gateway! The Gateway may need a manual reset!");
                EXPECT_FALSE(burn->isEnabled());
                ASSERT_FALSE(host.trace.isEmpty());
                // The refusal shows in the trace with status 1, and Burn stays off.
                EXPECT_TRUE(host.trace.last().contains("status 1")) << qPrintable(host.trace.join('|'));
            } else {
                EXPECT_EQ(Child<QProgressBar>(&form, "pbFlashBin")->value(), 100);
                ASSERT_TRUE(burn->isEnabled());
                bool lost = false;
                QObject::connect(&host.session, &TServerSession::connectionLost, &host.session,
                                 [&lost] { lost = true; });
                QTest::mouseClick(burn, Qt::LeftButton);
                ASSERT_EQ(host.sent.size(), 1);
                // The server drops the line when it restarts.
                EXPECT_TRUE(waitFor([&] { return lost; }, 15000));
            }
            // The port outlives the block, so the session lets go of it before the host is
            // destroyed.
            host.session.DetachPort();
        }
        sim.stop();
        // Counts come from the simulator's output under "server". A missing key gives -1, so an
        // absent count fails the checks.
        const auto summary = SimProcess::parseSummary(sim.output(), "server");
        const auto value = [&summary](const char *key) {
            const auto found = summary.find(key);
            return found == summary.end() ? -1 : qint64(found->second);
        };
        // A refused part means no restart and no flash bytes counted. A full run counts one
        // restart and all 2500 bytes.
        EXPECT_EQ(value("restarts"), refused ? 0 : 1);
        EXPECT_EQ(value("flash-bytes"), refused ? 0 : 2500);
    }
}

} // namespace
