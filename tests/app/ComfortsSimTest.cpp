// The window's comforts against halvo-sim: the connection editor's test,
// the connection indicator, the recent connections, the status history and
// cancelling a job from the jobs panel.
#include "MainFormSimFixture.h"

#include "app/ViewMenu.h"
#include "jobs/JobReports.h"
#include "jobs/User.h"
#include "session/ConnectionTest.h"
#include "session/RunningJobs.h"
#include "widgets/ConnectionIndicator.h"
#include "widgets/EditConnectionForm.h"
#include "widgets/GridExport.h"
#include "widgets/JobsPanel.h"
#include "widgets/RecentConnectionsMenu.h"

#include <QSignalSpy>
#include <QTableView>

namespace {

} // namespace

// Readable failures.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A Telnet record for the local simulator on the given port.
TConnectionData TelnetRecord(quint16 port)
{
    TConnectionData record;
    record.Name = "Tried";
    record.ConnectionType = ConnectionType::Telnet;
    record.IpAddress = "127.0.0.1";
    record.TcpPort = port;
    return record;
}

// Clicks "Test connection" and waits for the outcome's text.
QString TestConnection(TEditConnectionForm &editor, const std::function<void()> &whileRunning = {},
                       const QString &password = {})
{
    // The password field is filled before the click so the test uses it. An empty password lets
    // the test stop at the server's password prompt.
    auto *field = editor.findChild<QLineEdit *>("edtTestPassword");
    field->setText(password);
    auto *button = editor.findChild<QPushButton *>("bbtnTest");
    auto *result = editor.findChild<QLabel *>("lblTestResult");
    // The spy exists before the click, so a finish that arrives quickly is still counted.
    QSignalSpy finished(&editor.ConnectionTest(), &TConnectionTest::finished);
    button->click();
    // While the test runs, the same button stops it, which the whileRunning callback can use.
    EXPECT_EQ(button->text(), "Stop test");
    // Used once, kept nowhere.
    EXPECT_TRUE(field->text().isEmpty());
    if (whileRunning)
        whileRunning();
    // Exactly one finished signal is expected per call.
    EXPECT_TRUE(waitFor([&finished] { return finished.count() == 1; }, LoginTimeoutMs));
    EXPECT_EQ(button->text(), "Test connection");
    return result->text();
}

TEST(ConnectionEditorTest, TestConnectionShowsTheOutcomeWithoutLeavingTheEditor)
{
    SimProcess sim;
    const quint16 port = sim.startTcp({"--password", RightPassword});
    ASSERT_NE(port, 0);
    // A second simulator, stopped later, leaves a port with no listener, so only the port typed
    // into the field can pass.
    SimProcess other;
    const quint16 otherPort = other.startTcp({"--password", RightPassword});
    ASSERT_NE(otherPort, 0);

    TEditConnectionForm editor({});
    editor.show();
    editor.LoadRecord(TelnetRecord(port));
    // Without a password, a server that answers with a password prompt already counts as passed.
    EXPECT_EQ(TestConnection(editor),
              "Connection test passed: the server answered and asks for the password.");
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(TestConnection(editor, {}, RightPassword), "Connection test passed: the server answered.");
    EXPECT_EQ(TestConnection(editor, {}, "wrong"), "Connection test failed: the password was not accepted.");

    // The fields shown are tried, not the record loaded: the port typed in.
    other.stop();
    editor.LoadRecord(TelnetRecord(otherPort));
    // The loaded record points at the stopped simulator; only the typed port reaches the live one.
    editor.findChild<QLineEdit *>("edtPort")->setText(QString::number(port));
    EXPECT_EQ(TestConnection(editor, {}, RightPassword), "Connection test passed: the server answered.");
    // Nothing was stored by testing.
    EXPECT_EQ(editor.Record().TcpPort, otherPort);
}

TEST(ConnectionEditorTest, AServerThatDoesNotAnswerEndsInTimeOrWhenStopped)
{
    // A listener that never answers, used to reach the timeout.
    StuckListener stuck;
    ASSERT_NE(stuck.port(), 0);
    TEditConnectionForm editor({});
    editor.show();
    editor.LoadRecord(TelnetRecord(stuck.port()));

    // A 200 ms timeout keeps the no-answer case short.
    editor.ConnectionTest().SetTimeout(200);
    EXPECT_EQ(TestConnection(editor), "Connection test failed: no answer in time.");

    // With the default timeout restored, only the stop click in whileRunning can end the test
    // quickly.
    editor.ConnectionTest().SetTimeout(TConnectionTest::DefaultTimeoutMs);
    auto *button = editor.findChild<QPushButton *>("bbtnTest");
    EXPECT_EQ(TestConnection(editor, [button] { button->click(); }), "Connection test cancelled.");

    // Nobody listens: refused at once.
    quint16 closedPort = 0;
    {
        // The simulator stops when this scope ends, leaving a port that now refuses connections.
        SimProcess gone;
        closedPort = gone.startTcp();
        ASSERT_NE(closedPort, 0);
    }
    editor.LoadRecord(TelnetRecord(closedPort));
    // Only the prefix is checked; the wording of the refusal is not fixed here.
    EXPECT_TRUE(TestConnection(editor).startsWith("Connection test failed."));

    // A modem needs the window's dialer.
    TConnectionData modem;
    modem.Name = "Dial-up";
    modem.ConnectionType = ConnectionType::Modem;
    modem.ComPort = 1;
    editor.LoadRecord(modem);
    auto *result = editor.findChild<QLabel *>("lblTestResult");
    // For a modem, the outcome is set at once on the click and no test starts, so no finished
    // signal is awaited.
    button->click();
    EXPECT_EQ(result->text(), "A modem connection can only be tried by connecting.");
    EXPECT_FALSE(editor.ConnectionTest().IsRunning());
}

class ComfortsSimTest : public MainFormSimTest
{
protected:
    // Both connections in the store; the first is the one used last.
    void rememberBoth(const TConnectionData &first, const TConnectionData &second)
    {
        // remember stores the first connection as the one used last; the second is appended by
        // loading and saving the store file directly.
        remember(first);
        const QString storeFile = m_home.path() + "/Halvo/" + TConnectionConfig::DefaultFileName;
        TConnectionConfig store;
        store.LoadConnections(storeFile);
        store.AddConnection(second);
        ASSERT_TRUE(store.SaveConnections(storeFile));
    }

    bool loggedInTo(const QString &name)
    {
        return waitFor(
            [&] {
                // Both the current name and the indicator level must match, so a login still held
                // by the previous connection does not pass.
                return m_form->CurrentConnection().Name == name
                    && m_form->ConnectionIndicator()->CurrentLevel() == TConnectionIndicator::Level::LoggedIn;
            },
            LoginTimeoutMs);
    }
};

TEST_F(ComfortsSimTest, IndicatorRecentConnectionsAndHistoryFollowTheConnections)
{
    SimProcess second;
    const quint16 portA = m_sim.startTcp({"--password", RightPassword});
    const quint16 portB = second.startTcp({"--password", RightPassword});
    ASSERT_NE(portA, 0);
    ASSERT_NE(portB, 0);
    rememberBoth(telnetTo(portA, "Sim A"), telnetTo(portB, "Sim B"));
    create();
    // Before any start, the indicator shows disconnected and the recent list is empty.
    EXPECT_EQ(m_form->ConnectionIndicator()->CurrentLevel(), TConnectionIndicator::Level::Disconnected);
    EXPECT_TRUE(m_form->RecentConnections().isEmpty());
    ASSERT_TRUE(runStart());
    typePassword(RightPassword);
    ASSERT_TRUE(loggedInTo("Sim A")) << qPrintable(m_form->TraceText());
    // A successful login puts the connection at the head of the recent list.
    EXPECT_EQ(m_form->RecentConnections(), QStringList {"Sim A"});

    // One click on a recent connection connects it.
    ASSERT_TRUE(m_form->ConnectRecent("Sim B"));
    typePassword(RightPassword);
    ASSERT_TRUE(loggedInTo("Sim B")) << qPrintable(m_form->TraceText());
    EXPECT_EQ(m_form->RecentConnections(), (QStringList {"Sim B", "Sim A"}));
    TRecentConnectionsMenu *menu = m_form->RecentConnectionsMenu();
    EXPECT_EQ(menu->Names(), (QStringList {"Sim B", "Sim A"}));
    // actRecent2 is the second menu entry, which here is Sim A.
    QAction *backToA = menu->findChild<QAction *>("actRecent2");
    ASSERT_NE(backToA, nullptr);
    backToA->trigger();
    // Right after the trigger, the login to Sim B is already gone.
    EXPECT_NE(m_form->ConnectionIndicator()->CurrentLevel(), TConnectionIndicator::Level::LoggedIn);
    typePassword(RightPassword);
    ASSERT_TRUE(loggedInTo("Sim A")) << qPrintable(m_form->TraceText());
    EXPECT_EQ(m_form->RecentConnections(), (QStringList {"Sim A", "Sim B"}));
    EXPECT_FALSE(m_form->ConnectRecent("Not stored"));

    // Every status message went to the history, stamped in order.
    const std::vector<TStatusHistory::Entry> history = m_form->StatusHistory().Entries();
    const auto connecting = [&](quint16 port) {
        const QString text = QString("Connecting to IP 127.0.0.1:%1 (Telnet)...").arg(port);
        return std::count_if(history.begin(), history.end(),
                             [&](const TStatusHistory::Entry &entry) { return entry.Text == text; });
    };
    // Sim A was connected twice, at start and from the menu; Sim B once.
    EXPECT_EQ(connecting(portA), 2);
    EXPECT_EQ(connecting(portB), 1);
    // Times never decrease from one entry to the next.
    for (std::size_t i = 1; i < history.size(); ++i)
        EXPECT_LE(history[i - 1].Time, history[i].Time);

    // The grids of the pages copy and export.
    auto *users = m_form->findChild<QTableView *>("esgRegistration");
    ASSERT_NE(users, nullptr);
    EXPECT_NE(TGridExport::Of(*users), nullptr);

    shutDown();
    const TSettingsFile settings(m_settingsFile);
    // At shutdown the recent connections are saved newest first under keys "1" and "2".
    EXPECT_EQ(settings.ReadString(TRecentConnections::Section, "1", {}), "Sim A");
    EXPECT_EQ(settings.ReadString(TRecentConnections::Section, "2", {}), "Sim B");
}

TEST_F(ComfortsSimTest, AJobIsCancelledFromTheJobsPanel)
{
    // The first user read is never answered, so the read waits.
    const quint16 port = m_sim.startTcp({"--password", RightPassword, "--answer-fault", "22:2E:silent:1"});
    ASSERT_NE(port, 0);
    remember(telnetTo(port, "Slow users"));
    start();
    typePassword(RightPassword);
    ASSERT_TRUE(loggedInTo("Slow users"));
    TViewMenu *view = m_form->ViewMenu();
    view->JobsAction()->trigger();
    ASSERT_TRUE(view->JobsPanel()->isVisible());

    QString reason;
    bool finished = false;
    // The callback stores the reason when the user read finishes, whatever the outcome.
    OnJobFinished<TUser>(&m_form->Session(), m_form.get(),
                         [&](const TJobResult &result, const TUserReadOutcome &) {
                             finished = true;
                             reason = result.Reason;
                         });
    auto *read = m_form->findChild<QPushButton *>("bbtnRegistration_Read");
    // The Read button becomes enabled once the session is ready for it.
    ASSERT_TRUE(waitFor([read] { return read->isEnabled(); }, LoginTimeoutMs));
    read->click();
    TRunningJobs &jobs = view->Jobs();
    // The row of the user job in the running jobs, or −1 when there is none.
    const auto userRow = [&jobs] {
        for (std::size_t row = 0; row < jobs.Rows().size(); ++row)
            if (jobs.Rows()[row].Kind == TJobKind::User)
                return int(row);
        return -1;
    };
    // Started once the system information read (same confirms) is done.
    ASSERT_TRUE(waitFor([&] { return userRow() >= 0 && !jobs.Rows()[std::size_t(userRow())].Waiting; },
                        LoginTimeoutMs));
    EXPECT_EQ(jobs.index(userRow(), TRunningJobs::JobColumn).data().toString(), "Reading users");
    view->JobsPanel()->View()->selectRow(userRow());
    auto *cancel = view->JobsPanel()->findChild<QPushButton *>("bbtnCancelJob");
    // With the running user job selected, the cancel button must be enabled.
    ASSERT_TRUE(cancel->isEnabled());
    cancel->click();
    ASSERT_TRUE(waitFor([&finished] { return finished; }, LoginTimeoutMs));
    // Cancelled, not given up for want of a confirm.
    EXPECT_TRUE(reason.contains("cancelled")) << qPrintable(reason);
    // A finished job leaves the list, and Read is enabled again.
    EXPECT_EQ(userRow(), -1);
    EXPECT_TRUE(read->isEnabled());
    shutDown();
}

} // namespace
