// The real main window against halvo-sim over TCP and over a pseudo-terminal:
// connect, log in (a wrong password first), pass the communication test,
// disconnect, reconnect and shut down.
#include "MainFormSimFixture.h"

namespace {

// Port 0 means the simulator did not start. Both monitors are switched on so that the traffic can
// be checked afterwards.
TEST_F(MainFormSimTest, OverTelnet)
{
    const quint16 port = m_sim.startTcp({"--password", RightPassword});
    ASSERT_NE(port, 0);
    remember(telnetTo(port, "Simulator over TCP"));
    TCommandLineSwitches monitors;
    monitors.SerialMonitor = true;
    monitors.NduMonitor = true;
    start(monitors);
    EXPECT_EQ(m_form->windowTitle(), "Halvo (Simulator over TCP)");
    EXPECT_EQ(m_form->StatusPanelText(0), QString("IP 127.0.0.1:%1 (Telnet)").arg(port));
    // A firmware transfer wants a logged-in line.
    auto *loadFlash = m_form->findChild<QAction *>("actLoadFlash");
    ASSERT_NE(loadFlash, nullptr);
    // Firmware loading stays disabled until the login, and it must be enabled again after a
    // disconnect, reconnect and second login.
    EXPECT_FALSE(loadFlash->isEnabled());
    logIn(0);
    EXPECT_TRUE(loadFlash->isEnabled());
    disconnectAndReconnect();
    EXPECT_TRUE(loadFlash->isEnabled());

    // Both monitors saw the traffic, and neither shows the password.
    ASSERT_NE(m_form->NduMonitor(), nullptr);
    ASSERT_NE(m_form->SerialMonitor(), nullptr);
    // Rows reach the monitors in batches.
    EXPECT_TRUE(waitFor([this] { return m_form->NduMonitor()->model()->rowCount() > 0; }, LoginTimeoutMs));
    const QString ndus = ModelText(*m_form->NduMonitor()->model());
    const QString lines = ModelText(*m_form->SerialMonitor()->model());
    // "telnetconnected" is how ModelText writes a cell reading "Telnet Connected" or similar.
    EXPECT_TRUE(lines.contains("telnetconnected")) << qPrintable(lines.left(400));
    for (const QString &text : {ndus, lines}) {
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(RightPassword));
        // The password must appear in neither monitor, neither as plain text nor spelled in hex.
        EXPECT_FALSE(text.contains(QByteArray(RightPassword).toHex()));
    }
    shutDown();
}

TEST_F(MainFormSimTest, SilentTelnetServerIsReconnectedAndLoggedInAgain)
{
    const quint16 port = m_sim.startTcp({"--password", RightPassword});
    ASSERT_NE(port, 0);
    remember(telnetTo(port, "Quiet simulator"));
    create();
    // No keep-alive, so the server falls silent once the test has passed.
    m_form->Session().SetTelnetTimers(60000, 1000);
    ASSERT_TRUE(runStart());
    logIn(0);
    // Two "Password needed!" lines mean the first login plus one more after the line was set up
    // again.
    ASSERT_TRUE(waitFor([this] { return tracedCount("Password needed!") == 2; }, LoginTimeoutMs))
        << qPrintable(m_form->TraceText());
    // Longer timers before the second login, so the session stays up until shutDown.
    m_form->Session().SetTelnetTimers(60000, 60000);
    // One password was accepted already, so the count must reach two.
    logIn(1);
    EXPECT_TRUE(m_form->IsConnected());
    shutDown();
}

// The simulator restarts (as after a flash burn) and listens again: the
// window reconnects by itself, offers to stop meanwhile, and logs in again.
TEST_F(MainFormSimTest, RestartedTelnetServerIsReconnectedAndLoggedInAgain)
{
    const quint16 port = m_sim.startTcp({"--password", RightPassword});
    ASSERT_NE(port, 0);
    remember(telnetTo(port, "Simulator that restarts"));
    start();
    logIn(0);
    QStringList captions;
    // Every caption the connect action passes through is collected, because "Stop reconnecting"
    // only shows in between.
    QObject::connect(m_form->ConnectAction(), &QAction::changed, m_form.get(),
                     [&] { captions << m_form->ConnectAction()->text(); });
    m_form->Session().SendNdu(
        m_form->Session().Gateway().family<TSystemOptionsEventGateway>().SystemRestartReq());
    ASSERT_TRUE(waitFor([this] { return traced("Reconnecting (attempt 1)..."); }, LoginTimeoutMs))
        << qPrintable(m_form->TraceText());
    logIn(1);
    EXPECT_TRUE(m_form->IsConnected());
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(m_form->ConnectAction()->text(), "Disconnect from Halvo");
    EXPECT_TRUE(captions.contains("Stop reconnecting")) << qPrintable(captions.join('|'));
    EXPECT_EQ(m_form->StatusPanelText(0), QString("IP 127.0.0.1:%1 (Telnet)").arg(port));
    // The reconnect must have succeeded on its own, with no failure traced.
    EXPECT_FALSE(traced("Could not reconnect telnet!"));
    shutDown();
}

// The user stops reconnecting from the menu: disconnected, said so, and
// nothing offered or asked.
TEST_F(MainFormSimTest, ReconnectingIsStoppedFromTheMenu)
{
    const quint16 port = m_sim.startTcp({"--password", RightPassword});
    ASSERT_NE(port, 0);
    remember(telnetTo(port, "Simulator stopped"));
    TMainForm::Timings timings = FastTimings();
    // The first attempt waits until the user acts.
    timings.Reconnect.FirstPauseMs = TestTimings::NoTimerMs;
    timings.Reconnect.MaxPauseMs = TestTimings::NoTimerMs;
    create({}, timings);
    ASSERT_TRUE(runStart());
    logIn(0);
    // Killing the simulator after the login starts reconnecting instead of ending the connection.
    m_sim.stop();
    QAction *action = m_form->ConnectAction();
    ASSERT_TRUE(waitFor([action] { return action->text() == "Stop reconnecting"; }, LoginTimeoutMs));
    EXPECT_TRUE(action->isEnabled());
    EXPECT_FALSE(m_form->IsConnected());
    EXPECT_EQ(m_form->StatusPanelText(6), "Reconnecting (attempt 1)...");
    // Stopping takes effect inside trigger: state, caption and status panels are checked without
    // any wait.
    action->trigger();
    EXPECT_EQ(m_form->Controller().CurrentState(), TConnectionController::State::Disconnected);
    EXPECT_EQ(action->text(), "Connect to Halvo");
    EXPECT_EQ(m_form->StatusPanelText(6), "Reconnecting stopped.");
    EXPECT_EQ(m_form->StatusPanelText(0), "Disconnected");
    EXPECT_FALSE(m_form->Session().HasPort());
    // Queued events run first, so a dialog posted by stopping would be caught.
    QApplication::processEvents();
    EXPECT_TRUE(m_dialogs.isEmpty()) << qPrintable(m_dialogs.join('|'));
    EXPECT_TRUE(m_form->isVisible());
    shutDown();
}

// A Telnet server that never accepts: the start shows that it connects,
// the window keeps running, and Cancel ends the start without a question.
TEST_F(MainFormSimTest, HangingTelnetConnectIsCancelled)
{
    // Nothing is ever accepted on this port, so the start stays in Connecting.
    StuckListener listener;
    ASSERT_NE(listener.port(), 0);
    remember(telnetTo(listener.port(), "Nobody accepting"));
    create();
    std::optional<bool> shown;
    // The start is followed by hand because the test must act while it is still pending.
    QObject::connect(m_form.get(), &TMainForm::startFinished, m_form.get(),
                     [&shown](bool outcome) { shown = outcome; });
    m_form->Start();
    TWaitForm *wait = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            wait = m_form->findChild<TWaitForm *>();
            return wait && wait->isVisible();
        },
        LoginTimeoutMs));
    EXPECT_EQ(wait->Message(), "Please wait...");
    EXPECT_EQ(m_form->Controller().CurrentState(), TConnectionController::State::Connecting);
    EXPECT_EQ(m_form->ConnectAction()->text(), "Connecting...");
    // While connecting, the start has not finished in either direction.
    EXPECT_FALSE(shown.has_value());
    auto *cancel = wait->findChild<QPushButton *>("btnCancel");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    cancel->click();
    // Cancel ends the start as not shown, with no dialog, no open port and no wait form left.
    ASSERT_TRUE(waitFor([&shown] { return shown.has_value(); }, LoginTimeoutMs));
    EXPECT_FALSE(*shown);
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_FALSE(m_form->Session().HasPort());
    EXPECT_TRUE(m_dialogs.isEmpty()) << qPrintable(m_dialogs.join('|'));
    EXPECT_EQ(m_form->findChild<TWaitForm *>(), nullptr);
}

TEST_F(MainFormSimTest, ServerGoingAwayClosesTheConnection)
{
    // --exit-after makes the simulator go away on its own while the password form is still open.
    const quint16 port = m_sim.startTcp({"--password", RightPassword, "--exit-after", "4"});
    ASSERT_NE(port, 0);
    remember(telnetTo(port, "Simulator that exits"));
    create();
    // Keep-alives soon use up the simulator's NDUs, while the password is
    // still asked for.
    m_form->Session().SetTelnetTimers(100, 60000);
    ASSERT_TRUE(runStart());
    ASSERT_TRUE(waitFor([this] { return passwordForm() && passwordForm()->isVisible(); }, LoginTimeoutMs));
    ASSERT_TRUE(waitFor([this] { return !m_form->IsConnected(); }, LoginTimeoutMs));
    // Nothing could carry the password any more.
    EXPECT_FALSE(passwordForm()->isVisible());
    ASSERT_TRUE(
        waitFor([this] { return m_form->ConnectAction()->text() == "Connect to Halvo"; }, LoginTimeoutMs));
    EXPECT_FALSE(m_form->Session().HasPort());
    EXPECT_FALSE(m_form->Session().HasLink());
    shutDown();
}

TEST_F(MainFormSimTest, KilledTelnetServerIsShownAndReconnectingOffered)
{
    const quint16 port = m_sim.startTcp({"--password", RightPassword});
    ASSERT_NE(port, 0);
    remember(telnetTo(port, "Simulator killed"));
    start();
    logIn(0);
    // Set before the kill, so the offer stays open and can be answered below.
    m_leaveReconnectOffer = true;
    // Reconnecting is tried first; nobody answers.
    serverKilledIsShown(QString("IP 127.0.0.1:%1 (Telnet)").arg(port), "Could not reconnect telnet!");
    // Three reconnect attempts are made before the offer is shown.
    EXPECT_TRUE(traced("Reconnecting (attempt 3)...")) << qPrintable(m_form->TraceText());
    EXPECT_TRUE(m_form->isVisible());
    // The offer does not block the window: the menu still works.
    auto *offer = m_form->findChild<QMessageBox *>("ReconnectOffer");
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->isVisible());
    // The offer is not modal, so the connect action stays usable.
    EXPECT_TRUE(m_form->ConnectAction()->isEnabled());
    // Accepting it tries the same connection again; nobody answers.
    offer->done(QMessageBox::Yes);
    const QString retry = QString("Connection not available... Retry?\n"
                                  "Simulator killed: IP 127.0.0.1:%1 (Telnet)")
                              .arg(port);
    ASSERT_TRUE(waitFor([&] { return m_dialogs.contains(retry); }, LoginTimeoutMs))
        << qPrintable(m_dialogs.join('|'));
    ASSERT_TRUE(waitFor([this] { return m_form->ConnectAction()->isEnabled(); }, LoginTimeoutMs));
    EXPECT_FALSE(m_form->IsConnected());
    EXPECT_EQ(m_form->StatusPanelText(0), "Disconnected");
    shutDown();
}

TEST_F(MainFormSimTest, KilledSerialServerIsShown)
{
    const QString device = m_sim.startSerial({"--password", RightPassword});
    ASSERT_FALSE(device.isEmpty());
    // The form is given COM44, and this variable carries the simulator's device path; the number
    // in the name and the port number must match.
    qputenv("HALVO_COM44", device.toLocal8Bit());
    TConnectionData connection;
    connection.Name = m_connectionName = "Serial simulator killed";
    connection.ConnectionType = ConnectionType::NullModemCable;
    connection.ComPort = 44;
    remember(connection);
    TCommandLineSwitches monitor;
    monitor.SerialMonitor = true;
    start(monitor);
    logIn(0);
    // A serial loss has no reason text, so only the description appears in the lost message.
    serverKilledIsShown("COM44 (Null Modem Cable)");
    shutDown();
    qunsetenv("HALVO_COM44");
}

TEST_F(MainFormSimTest, ComPortChangedInTheChooserIsStoredForModems)
{
    TConnectionData modem;
    modem.Name = m_connectionName = "Dial-up";
    modem.ConnectionType = ConnectionType::Modem;
    modem.ComPort = 3;
    modem.PhoneNumber = "555";
    remember(modem);
    create();
    QTimer watch;
    WhenShown<TComForm>(watch, [](TComForm &chooser) {
        // Index 200 in the chooser ends up as ComPort 201, as the checks below expect.
        chooser.findChild<QComboBox *>("cbComport")->setCurrentIndex(200);
        chooser.bbtnOKClick();
    });
    ASSERT_TRUE(m_form->ChooseConnection());
    EXPECT_EQ(m_form->CurrentConnection().ComPort, 201);
    TConnectionConfig stored;
    // The change must also reach the stored connection file, keeping type and phone number.
    ASSERT_TRUE(stored.LoadConnections(m_home.path() + "/Halvo/" + TConnectionConfig::DefaultFileName));
    ASSERT_EQ(stored.ConnectionCount(), 1);
    EXPECT_EQ(stored.GetConnection(0).ConnectionType, ConnectionType::Modem);
    EXPECT_EQ(stored.GetConnection(0).ComPort, 201);
    EXPECT_EQ(stored.GetConnection(0).PhoneNumber, "555");
}

TEST_F(MainFormSimTest, FailedConnectFromTheMenuBuildsNoLink)
{
    const quint16 port = m_sim.startTcp({"--password", RightPassword});
    ASSERT_NE(port, 0);
    remember(telnetTo(port, "Simulator that goes away"));
    start();
    logIn(0);
    QAction *action = m_form->ConnectAction();
    // A first trigger disconnects cleanly while the simulator still runs.
    action->trigger();
    ASSERT_TRUE(waitFor([action] { return action->text() == "Connect to Halvo"; }, LoginTimeoutMs));
    m_sim.stop();
    // Connecting from the menu after the simulator has stopped fails with exactly one retry dialog
    // and builds no link.
    action->trigger();
    ASSERT_TRUE(waitFor([this] { return !m_dialogs.isEmpty(); }, LoginTimeoutMs));
    ASSERT_TRUE(waitFor([action] { return action->isEnabled(); }, LoginTimeoutMs));
    EXPECT_EQ(m_dialogs,
              QStringList {QString("Connection not available... Retry?\n"
                                   "Simulator that goes away: IP 127.0.0.1:%1 (Telnet)")
                               .arg(port)});
    EXPECT_FALSE(m_form->IsConnected());
    EXPECT_FALSE(m_form->Session().HasLink());
    EXPECT_EQ(action->text(), "Connect to Halvo");
    EXPECT_TRUE(action->isEnabled());
    // Cleared so that shutDown starts from an empty dialog list.
    m_dialogs.clear();
    shutDown();
}

TEST_F(MainFormSimTest, OfflineOpensNothing)
{
    TConnectionData offline;
    offline.Name = m_connectionName = "Nowhere";
    offline.ConnectionType = ConnectionType::Offline;
    remember(offline);
    start();
    EXPECT_FALSE(m_form->IsConnected());
    EXPECT_FALSE(m_form->Session().HasLink());
    // With no connection, commands that need the device stay disabled.
    EXPECT_FALSE(m_form->findChild<QAction *>("actSystemInformation")->isEnabled());
    EXPECT_EQ(m_form->StatusPanelText(0), "Offline");
    shutDown();
}

TEST_F(MainFormSimTest, OverSerialLine)
{
    const QString device = m_sim.startSerial({"--password", RightPassword});
    ASSERT_FALSE(device.isEmpty());
    constexpr int ComPort = 42;
    qputenv("HALVO_COM42", device.toLocal8Bit());
    TConnectionData connection;
    connection.Name = m_connectionName = "Simulator over a serial line";
    connection.ConnectionType = ConnectionType::NullModemCable;
    connection.ComPort = ComPort;
    remember(connection);
    // A trace kept without showing the monitor, saved at the end.
    TCommandLineSwitches trace;
    // SerialTrace creates the serial monitor hidden and writes its trace to SerialTrace.txt at
    // shutdown.
    trace.SerialTrace = true;
    start(trace);
    ASSERT_NE(m_form->SerialMonitor(), nullptr);
    EXPECT_FALSE(m_form->SerialMonitor()->isVisible());
    logIn(0);
    // A pseudo-terminal has no modem lines.
    EXPECT_EQ(m_form->StatusPanelText(1), "DCD inactive");
    EXPECT_EQ(m_form->StatusPanelText(2), "CTS inactive");
    EXPECT_EQ(m_form->StatusPanelText(4), "Default Mode");
    disconnectAndReconnect();
    shutDown();
    qunsetenv("HALVO_COM42");
    // The file is read only after shutDown, once the form has been destroyed.
    QFile saved(m_home.path() + "/Halvo/SerialTrace.txt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("COM42 Open")) << text.left(400).constData();
    EXPECT_TRUE(text.contains("TX: DTR High"));
    // The password must not reach the saved trace.
    EXPECT_FALSE(text.contains(RightPassword));
}

TEST_F(MainFormSimTest, HungSerialServerIsShownAndConnectingOffered)
{
    const QString device = m_sim.startSerial({"--password", RightPassword});
    ASSERT_FALSE(device.isEmpty());
    qputenv("HALVO_COM43", device.toLocal8Bit());
    TConnectionData connection;
    connection.Name = m_connectionName = "Serial simulator that hangs";
    connection.ConnectionType = ConnectionType::NullModemCable;
    connection.ComPort = 43;
    remember(connection);
    create();
    TCcfpDefaultModeLayer::Timing timing;
    // A short silence limit, so the hung line is reported within the wait.
    timing.SilenceReportMs = 1000;
    m_form->Session().SetSerialLinkTiming(timing);
    ASSERT_TRUE(runStart());
    logIn(0);
    // Suspending keeps the pseudo-terminal open but silent, unlike stop.
    m_sim.suspend();
    ASSERT_TRUE(
        waitFor([this] { return m_form->ConnectAction()->text() == "Connect to Halvo"; }, LoginTimeoutMs));
    // Shown as a lost connection, with the reason, once.
    EXPECT_EQ(
        m_form->TraceText().count("Connection lost: COM43 (Null Modem Cable) (The server does not answer.)"),
        1)
        << qPrintable(m_form->TraceText());
    EXPECT_TRUE(waitFor(
        [this] {
            return m_dialogs.contains(
                "The connection to \"Serial simulator that hangs\" was lost. Connect again?");
        },
        LoginTimeoutMs))
        << qPrintable(m_dialogs.join('|'));
    EXPECT_FALSE(m_form->IsConnected());
    EXPECT_FALSE(m_form->Session().HasLink());
    // Resumed before shutDown so the simulator can end normally.
    m_sim.resume();
    shutDown();
    qunsetenv("HALVO_COM43");
}

class MainFormModemTest : public MainFormSimTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the dialog watch is active before anything starts.
        MainFormSimTest::SetUp();
        const QString device = m_sim.startSerial(
            {"--modem", "--modem-guard-ms", QString::number(ModemGuardMs), "--password", RightPassword});
        ASSERT_FALSE(device.isEmpty());
        qputenv("HALVO_COM43", device.toLocal8Bit());
        TConnectionData modem;
        modem.Name = m_connectionName = "Simulator behind a modem";
        modem.ConnectionType = ConnectionType::Modem;
        modem.ComPort = 43;
        modem.PhoneNumber = "555";
        remember(modem);
        TCommandLineSwitches trace;
        trace.SerialTrace = true;
        // Created but not started: each test first arranges the dialer and then calls runStart
        // itself.
        create(trace);
    }

    void TearDown() override { qunsetenv("HALVO_COM43"); }

    // Acts on the dialer once the connection attempt shows it.
    void whenDialing(std::function<void(TDialerForm &)> action)
    {
        // Polled like WhenShown, but the dialer is searched among the form's children rather than
        // taken as the active modal window.
        QObject::connect(&m_dialerWatch, &QTimer::timeout, [this, action] {
            auto *dialer = m_form->findChild<TDialerForm *>();
            if (dialer && dialer->isVisible())
                action(*dialer);
        });
        m_dialerWatch.start(20);
    }

    QTimer m_dialerWatch;
};

TEST_F(MainFormModemTest, DialsLogsInAndHangsUp)
{
    bool dialed = false;
    whenDialing([&dialed](TDialerForm &dialer) {
        // std::exchange makes only the first tick dial; later ticks click Proceed once the status
        // shows "CONNECT 115200".
        if (!std::exchange(dialed, true))
            dialer.btnDialNumberClick();
        else if (dialer.StatusLines().contains("CONNECT 115200"))
            dialer.findChild<QPushButton *>("btnProceed")->click();
    });
    ASSERT_TRUE(runStart()) << qPrintable(m_dialogs.join('|'));
    logIn(0);
    shutDown();
    QFile saved(m_home.path() + "/Halvo/SerialTrace.txt");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The modem answered the escape framed by silence and then ATH, before
    // the port closed.
    const qsizetype hangingUp = text.indexOf("Hanging up...");
    const qsizetype escape = text.indexOf("Closing Modem Connection: [+++]");
    const qsizetype hangUp = text.indexOf("Closing Modem Connection: [ATH]");
    // indexOf yields -1 for a missing line: if the escape were missing, hangingUp < -1 would fail.
    ASSERT_GE(hangingUp, 0) << text.right(600).constData();
    EXPECT_LT(hangingUp, escape);
    EXPECT_LT(escape, hangUp);
    // The escape and ATH must both come before the COM port is closed.
    EXPECT_LT(hangUp, text.indexOf("Closing COM"));
    EXPECT_FALSE(text.contains("The modem did not answer")) << text.right(1200).constData();
}

TEST_F(MainFormModemTest, DialerClosedWithoutConnectionEndsTheStart)
{
    // Cancelling the dialer before any connection ends the start as not shown, with one dialog.
    whenDialing([](TDialerForm &dialer) { dialer.findChild<QPushButton *>("btnCancel")->click(); });
    EXPECT_FALSE(runStart());
    EXPECT_EQ(m_dialogs, QStringList {"Could not detect Halvo"});
    EXPECT_FALSE(m_form->isVisible());
}

TEST_F(MainFormSimTest, ClosingTheWelcomeWindowEndsTheStart)
{
    TConnectionData offline;
    offline.Name = m_connectionName = "Nowhere";
    offline.ConnectionType = ConnectionType::Offline;
    remember(offline);
    // Built without create, so SkipWelcome stays false and the welcome window appears.
    m_form = std::make_unique<TMainForm>(TCommandLineSwitches {}, FastTimings());
    QTimer watch;
    WhenShown<QDialog>(watch, [](QDialog &welcome) {
        // Only the window named "StartupForm" is rejected; any other modal window is left alone.
        if (welcome.objectName() == "StartupForm")
            welcome.reject();
    });
    EXPECT_FALSE(runStart());
    EXPECT_FALSE(m_form->isVisible());
}

TEST_F(MainFormSimTest, ConnectionChangedFromTheWelcomeWindowIsStored)
{
    // The stored Telnet connection is replaced in the chooser before anything connects.
    remember(telnetTo(1, "Changed on the way"));
    m_form = std::make_unique<TMainForm>(TCommandLineSwitches {}, FastTimings());
    QTimer watch;
    WhenShown<QDialog>(watch, [](QDialog &window) {
        if (window.objectName() == "StartupForm") {
            window.findChild<QPushButton *>("btnChangeCommunicationsConfiguration")->click();
        } else if (auto *chooser = qobject_cast<TComForm *>(&window)) {
            // The combo box index is taken from the enum value of the connection type.
            chooser->findChild<QComboBox *>("cbConnectionType")
                ->setCurrentIndex(int(ConnectionType::Offline));
            chooser->bbtnOKClick();
        }
    });
    ASSERT_TRUE(runStart()) << qPrintable(m_dialogs.join('|'));
    EXPECT_EQ(m_form->StatusPanelText(0), "Offline");
    TConnectionConfig stored;
    ASSERT_TRUE(stored.LoadConnections(m_home.path() + "/Halvo/" + TConnectionConfig::DefaultFileName));
    // The stored file keeps one connection, now of type Offline.
    ASSERT_EQ(stored.ConnectionCount(), 1);
    EXPECT_EQ(stored.GetConnection(0).ConnectionType, ConnectionType::Offline);
    shutDown();
}

TEST_F(MainFormSimTest, StartEndsWhenTheServerCannotBeReached)
{
    // Starting and then stopping the simulator gives a port that nobody listens on.
    const quint16 port = m_sim.startTcp();
    ASSERT_NE(port, 0);
    m_sim.stop();
    remember(telnetTo(port, "Nobody listening"));
    create();
    // The retry dialog is cancelled by the watch, which ends the start as not shown.
    EXPECT_FALSE(runStart());
    EXPECT_EQ(m_dialogs,
              QStringList {QString("Connection not available... Retry?\n"
                                   "Nobody listening: IP 127.0.0.1:%1 (Telnet)")
                               .arg(port)});
    EXPECT_FALSE(m_form->isVisible());
    bool finished = false;
    QObject::connect(m_form.get(), &TMainForm::shutdownFinished, [&finished] { finished = true; });
    m_form->close();
    // Checked with no wait: closing a window that was never shown finishes its shutdown inside
    // close.
    EXPECT_TRUE(finished);
}

} // namespace
