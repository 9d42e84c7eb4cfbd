// The pages through the real main window against halvo-sim: the Debug and
// File menus drive the trace and the log collection, and the MSF page
// follows the login and keeps its settings across a restart.
#include "MainFormSimFixture.h"
#include "data/RegistrationData.h"
#include "jobs/JobHost.h"
#include "pages/ConfigurationReportMenu.h"
#include "pages/SystemLogMenu.h"
#include "pages/UserDataBackupMenu.h"
#include "pages/UsersPage.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Runs the real main window against halvo-sim, one simulator per test, and drives pages through
// their menus, buttons and widgets. startLoggedIn starts the simulator on TCP with RightPassword,
// remembers a connection to its port, starts the window, types that same password and waits for
// the communication test, so a test begins logged in. child finds a named widget and records a
// failure naming it when it is missing, but still returns null. Tests wait on visible outcomes
// with waitFor and check that no dialog appeared; most end with shutDown.
class MainFormPagesSimTest : public MainFormSimTest
{
protected:
    void startLoggedIn()
    {
        // Port 0 means the simulator did not start listening.
        const quint16 port = m_sim.startTcp({"--password", RightPassword});
        ASSERT_NE(port, 0);
        remember(telnetTo(port, "Simulator"));
        start();
        // Only the password the simulator was started with gives a login, so the communication
        // test can pass afterwards.
        typePassword(RightPassword);
        communicationTestPasses();
    }

    template<class Widget> Widget *child(const char *name) const
    {
        auto *widget = m_form->findChild<Widget *>(name);
        // EXPECT, not ASSERT: callers that go on to use the widget check it for null themselves.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QString traceBox() const { return child<QPlainTextEdit>("reTrace")->toPlainText(); }
};

TEST_F(MainFormPagesSimTest, DebugMenuSetsTheTraceLevelAndTheServerTraces)
{
    startLoggedIn();
    auto *levelTwo = child<QAction>("actTraceLevel2");
    ASSERT_NE(levelTwo, nullptr);
    EXPECT_FALSE(levelTwo->isChecked());
    levelTwo->trigger();
    // The write is confirmed and read back; the menu shows the server's level.
    ASSERT_TRUE(waitFor([levelTwo] { return levelTwo->isChecked(); }, LoginTimeoutMs));
    EXPECT_FALSE(child<QAction>("actTraceLevel0")->isChecked());
    // The simulator sends a trace text per second while the level is up.
    const QString before = traceBox();
    // Only a size compare is needed, since received trace texts are added to the box.
    ASSERT_TRUE(waitFor([&] { return traceBox().size() > before.size(); }, LoginTimeoutMs));
    EXPECT_TRUE(m_dialogs.isEmpty()) << qPrintable(m_dialogs.join('|'));

    // Returning to level 0 goes through the same write and read back, so the wait ends once the
    // server reports level 0.
    child<QAction>("actTraceLevel0")->trigger();
    ASSERT_TRUE(waitFor([this] { return child<QAction>("actTraceLevel0")->isChecked(); }, LoginTimeoutMs));
    shutDown();
}

TEST_F(MainFormPagesSimTest, FileMenuCollectsTheServersFilesIntoTheChosenFolder)
{
    startLoggedIn();
    auto *menu = m_form->findChild<TSystemLogMenu *>();
    ASSERT_NE(menu, nullptr);
    QTemporaryDir folder;
    // The chooser returns the temporary folder, so no folder dialog opens; the folder outlives the
    // collection.
    menu->SetFolderChooser([&folder] { return folder.path(); });
    auto *get = child<QAction>("actGetSystemAndTraceFiles");
    ASSERT_NE(get, nullptr);
    ASSERT_TRUE(get->isEnabled());
    get->trigger();
    // Collection is already under way when trigger returns.
    EXPECT_TRUE(menu->IsCollecting());
    // The collection shows on the trace page.
    EXPECT_EQ(child<QTabWidget>("PageControl")->currentWidget()->objectName(), "tsTrace");
    // The end of collecting is what marks both files as fully written.
    ASSERT_TRUE(waitFor([menu] { return !menu->IsCollecting(); }, LoginTimeoutMs));

    // The simulator's two files, whole.
    EXPECT_EQ(QFileInfo(folder.filePath("system.log")).size(), 2500);
    QFile calls(folder.filePath("calls.log"));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_EQ(calls.readAll(), "call 1\ncall 2\n");
    EXPECT_TRUE(m_dialogs.isEmpty()) << qPrintable(m_dialogs.join('|'));
    shutDown();
}

TEST_F(MainFormPagesSimTest, MsfButtonsFollowTheLoginAndSettingsSurviveARestart)
{
    const quint16 port = m_sim.startTcp({"--password", RightPassword});
    ASSERT_NE(port, 0);
    remember(telnetTo(port, "Simulator"));
    start();
    auto *setup = child<QPushButton>("bbtnMsfSetupReq");
    ASSERT_NE(setup, nullptr);
    // Before any login the MSF request cannot be sent.
    EXPECT_FALSE(setup->isEnabled());
    typePassword(RightPassword);
    communicationTestPasses();
    EXPECT_TRUE(setup->isEnabled());

    child<QLineEdit>("edtMsfLocalNumber")->setText("201");
    child<QPlainTextEdit>("reMsfDisplayText")->setPlainText("Visit at nine");
    // The number and text typed above go out with this request.
    setup->click();
    auto *log = child<QPlainTextEdit>("reMsfRelease");
    // Not a text call: the handset shows the message and the call ends.
    ASSERT_TRUE(waitFor([log] { return log->toPlainText().contains("Released DN 201"); }, LoginTimeoutMs))
        << qPrintable(log->toPlainText());

    // Disconnected, the buttons wait for the next login.
    QAction *connection = m_form->ConnectAction();
    connection->trigger();
    // The action's text changes back to this caption once the link is down, which is what the wait
    // watches for.
    ASSERT_TRUE(waitFor([connection] { return connection->text() == "Connect to Halvo"; }, LoginTimeoutMs));
    EXPECT_FALSE(setup->isEnabled());
    shutDown();

    // A new window reads what the last one saved.
    create();
    // Here create runs without a login, so these values come from what the previous window saved
    // at shutDown, and the button stays disabled.
    EXPECT_EQ(child<QLineEdit>("edtMsfLocalNumber")->text(), "201");
    EXPECT_EQ(child<QPlainTextEdit>("reMsfDisplayText")->toPlainText(), "Visit at nine");
    EXPECT_FALSE(child<QPushButton>("bbtnMsfSetupReq")->isEnabled());
}

TEST_F(MainFormPagesSimTest, UsersPageReadsEveryUserThroughTheJob)
{
    startLoggedIn();
    auto *page = m_form->findChild<TUsersPage *>();
    ASSERT_NE(page, nullptr);
    auto *read = child<QPushButton>("bbtnRegistration_Read");
    read->click();
    // The button stays disabled while the read job runs; its return to enabled marks the job's
    // end.
    EXPECT_FALSE(read->isEnabled());
    ASSERT_TRUE(waitFor([read] { return read->isEnabled(); }, LoginTimeoutMs));
    // The simulator's default users: PPIDs 1 to 5 of 100.
    QList<int> shown;
    // Rows map to PPIDs; only registered entries are kept, and the sort removes any dependence on
    // row order.
    for (int row = 0; row < page->Grid()->model()->rowCount(); ++row)
        if (page->Table().GetEntry(page->PpidOfRow(row)).IsRegistered())
            shown << page->PpidOfRow(row);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, QList<int>({1, 2, 3, 4, 5}));
    EXPECT_FALSE(page->Table().GetEntry(1).User.Ipei.toQString().isEmpty());
    EXPECT_TRUE(m_dialogs.isEmpty()) << qPrintable(m_dialogs.join('|'));
    shutDown();
}

TEST_F(MainFormPagesSimTest, RestoreReplacesTheRegistrationsOnlyAfterTheUserAgrees)
{
    startLoggedIn();
    auto *menu = m_form->findChild<TUserDataBackupMenu *>();
    ASSERT_NE(menu, nullptr);
    QTemporaryDir folder;
    const QString file = folder.filePath("site.udb");
    // A backup made first gives the restore a real file to read.
    ASSERT_TRUE(menu->StartBackup(file));
    ASSERT_TRUE(
        waitFor([this] { return m_form->StatusPanelText(6) == "User Data Backup Success"; }, LoginTimeoutMs))
        << qPrintable(m_form->StatusPanelText(6));

    // Answered at once, before the test's own dialog watch sees the box.
    const auto answer = [this, menu, &file](QMessageBox::StandardButton button) {
        // AskRestore shows the question box; the lambda answers it in the same call.
        menu->AskRestore(file);
        // The box answered before may still wait for its deletion.
        QMessageBox *box = nullptr;
        for (QMessageBox *shown : m_form->findChildren<QMessageBox *>("RestoreRegistrationsBox"))
            if (shown->isVisible())
                box = shown;
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains("site.udb")) << qPrintable(box->text());
        // The default button is No, so confirming the box without choosing does not restore.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        box->button(button)->click();
    };
    answer(QMessageBox::No);
    // After No, no restore starts: the status never shows the wait text and no backup job is
    // active.
    EXPECT_NE(m_form->StatusPanelText(6), "Restoring user data. Please wait...");
    EXPECT_FALSE(m_form->Session().Jobs()->IsActive(TJobKind::UserDataBackup));

    answer(QMessageBox::Yes);
    ASSERT_TRUE(
        waitFor([this] { return m_form->StatusPanelText(6) == "User Data Restore Success"; }, LoginTimeoutMs))
        << qPrintable(m_form->StatusPanelText(6));
    EXPECT_TRUE(m_dialogs.isEmpty()) << qPrintable(m_dialogs.join('|'));
    shutDown();
}

TEST_F(MainFormPagesSimTest, ConfigurationReportIsReadAndWrittenFromTheMenu)
{
    startLoggedIn();
    auto *menu = m_form->findChild<TConfigurationReportMenu *>();
    ASSERT_NE(menu, nullptr);
    QTemporaryDir folder;
    const QString file = folder.filePath("site.txt");
    // The chooser calls back at once with the temporary path instead of opening a dialog.
    menu->SetFileChooser([&file](std::function<void(const QString &)> chosen) { chosen(file); });
    menu->SaveAsText();
    // The report reads the whole configuration, so this wait is up to 60000 ms and prints the
    // dialogs seen if it runs out.
    ASSERT_TRUE(waitFor([this] { return m_form->StatusPanelText(6).startsWith("Done ("); }, 60000))
        << qPrintable(m_form->StatusPanelText(6)) << qPrintable(m_dialogs.join('|'));
    QFile report(file);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_TRUE(text.contains("System Configuration Data")) << text.left(300).constData();
    // The written report uses CR LF line ends.
    EXPECT_TRUE(text.contains("\r\n"));
    EXPECT_TRUE(m_dialogs.isEmpty()) << qPrintable(m_dialogs.join('|'));
    shutDown();
}

} // namespace
