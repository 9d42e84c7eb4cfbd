// The connection controller against halvo-sim over loopback TCP and
// pseudo-terminals: connect, log in and test; cancel a connect that hangs;
// reconnect after a server restart or a silent line; stop reconnecting; give
// up after the last attempt. States are checked as the sequence signalled.
#include "EventLoopTest.h"
#include "SimProcess.h"
#include "StuckListener.h"
#include "session/ConnectionController.h"
#include "session/ConnectionPort.h"
#include "session/TelnetConnectionPort.h"

#include <QMetaEnum>

namespace {

using State = TConnectionController::State;

// Runs the controller against a simulator process; every signalled state is recorded as its enum
// name, and every password request is answered.
class ConnectionControllerSimTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        controller = std::make_unique<TConnectionController>();
        // The modem hang-up stays silent for the simulator's guard plus a margin, 100 + 50 = 150
        // ms, and waits up to ModemAnswerMs per reply; the two zeros turn the other close waits
        // off.
        controller->SetCloseTiming({0, 0, {ModemGuardMs + ModemGuardMarginMs, ModemAnswerMs}});
        // Auto-reconnect is on with three attempts; the two times are the pauses, kept short so a
        // reconnect starts within tens of milliseconds.
        controller->SetReconnectPolicy({true, 3, 20, 80});
        // Neither the keep-alive nor the watchdog unless a test wants them.
        controller->Session().SetTelnetTimers(NoTimerMs, NoTimerMs);
        QObject::connect(controller.get(), &TConnectionController::stateChanged, controller.get(),
                         [this](State state, int attempt, const QString &text) {
                             // Reconnecting carries its attempt number, so the third retry is
                             // recorded as Reconnecting 3; other states are the bare enum key.
                             QString name
                                 = QString::fromLatin1(QMetaEnum::fromType<State>().valueToKey(int(state)));
                             if (state == State::Reconnecting)
                                 name += QStringLiteral(" %1").arg(attempt);
                             states << name;
                             lastText = text;
                         });
        QObject::connect(controller.get(), &TConnectionController::passwordNeeded, controller.get(), [this] {
            ++passwordsAsked;
            // The answer is the password the simulator was started with, so each login asks once
            // and passwordsAsked counts logins.
            controller->SendPassword(Password);
        });
    }

    void TearDown() override
    {
        // The controller is destroyed first, so its port is closed before the simulator process is
        // stopped.
        controller.reset();
        sim.stop();
        EventLoopTest::TearDown();
    }

    bool startTelnetSim()
    {
        // startTcp yields 0 when the simulator did not start listening; the record points at its
        // loopback port.
        const quint16 port = sim.startTcp({"--password", Password});
        connection.Name = QStringLiteral("sim");
        connection.ConnectionType = ConnectionType::Telnet;
        connection.IpAddress = QStringLiteral("127.0.0.1");
        connection.TcpPort = port;
        return port != 0;
    }

    bool startSerialSim(ConnectionType type, const QStringList &extra = {})
    {
        const QString device = sim.startSerial(QStringList {"--password", Password} + extra);
        connection.Name = QStringLiteral("sim");
        connection.ConnectionType = type;
        // ComPort does not choose the device: the factory opens every port on the simulator's
        // pseudo-terminal.
        connection.ComPort = 1;
        controller->SetPortFactory([device](const TConnectionData &record) {
            return TConnectionController::MakePort(record, device);
        });
        return !device.isEmpty();
    }

    bool reached(State state) const { return controller->CurrentState() == state; }

    bool connectAndWaitReady()
    {
        controller->Connect(connection);
        return waitFor([this] { return reached(State::Ready); }, ReadyTimeoutMs);
    }

    void restartServer()
    {
        // A system restart request makes the simulated server drop the line, which the restart
        // test then waits to see reconnected.
        controller->Session().SendNdu(
            controller->Session().Gateway().family<TSystemOptionsEventGateway>().SystemRestartReq());
    }

    // One hour is far longer than any test, so a timer set to it never fires.
    static constexpr int NoTimerMs = 3600 * 1000;
    // The simulated modem's guard time, and how much longer the tool keeps
    // silent around the escape.
    static constexpr int ModemGuardMs = 100;
    static constexpr int ModemGuardMarginMs = 50;
    static constexpr int ModemAnswerMs = 1000;
    static constexpr int ReadyTimeoutMs = 15000;
    static constexpr const char *Password = "pw-1234";
    // Testing comes both before and after LoggingIn.
    const QStringList ConnectAndLogIn {"Connecting", "Testing", "LoggingIn", "Testing", "Ready"};
    const QStringList ReconnectAndLogIn {"Reconnecting 1", "Testing", "LoggingIn", "Testing", "Ready"};

    SimProcess sim;
    TConnectionData connection;
    std::unique_ptr<TConnectionController> controller;
    QStringList states;
    QString lastText;
    int passwordsAsked = 0;
};

TEST_F(ConnectionControllerSimTest, TelnetAndSerialConnectLogInAndPassTheTest)
{
    // Both kinds run on one controller, with the simulator restarted and the records cleared
    // between them, so each pass checks only its own sequence.
    for (const ConnectionType type : {ConnectionType::Telnet, ConnectionType::NullModemCable}) {
        SCOPED_TRACE(int(type));
        states.clear();
        passwordsAsked = 0;
        sim.stop();
        ASSERT_TRUE(type == ConnectionType::Telnet ? startTelnetSim() : startSerialSim(type));
        ASSERT_TRUE(connectAndWaitReady()) << states.join(", ").toStdString();
        EXPECT_EQ(states, ConnectAndLogIn);
        EXPECT_EQ(passwordsAsked, 1);
        EXPECT_TRUE(controller->Session().IsOpen());

        controller->Disconnect();
        ASSERT_TRUE(waitFor([this] { return reached(State::Disconnected); }));
        // Disconnect adds exactly Closing then Disconnected after the connect's five states.
        EXPECT_EQ(states.mid(ConnectAndLogIn.size()), (QStringList {"Closing", "Disconnected"}));
        EXPECT_FALSE(controller->Session().IsOpen());
        EXPECT_FALSE(controller->Session().HasLink());
    }
}

TEST_F(ConnectionControllerSimTest, ModemIsDialedThenTheLinkComesUpAndItIsHungUpOnDisconnect)
{
    ASSERT_TRUE(startSerialSim(ConnectionType::Modem,
                               {"--modem", "--modem-guard-ms", QString::number(ModemGuardMs)}));
    std::vector<TModemHangUp::Outcome> outcomes;
    QObject::connect(controller.get(), &TConnectionController::modemHangUpFinished, controller.get(),
                     [&](TModemHangUp::Outcome outcome) { outcomes.push_back(outcome); });
    QByteArray fromModem;
    QByteArray sent;
    // The test plays the dialer: it sends the dial command when asked and reports success once
    // CONNECT has arrived, collecting bytes first because the reply may come split over several
    // reads.
    QObject::connect(controller.get(), &TConnectionController::dialingNeeded, controller.get(),
                     [this](const TConnectionData &) { controller->SendModemBytes("ATDT555\r\n"); });
    QObject::connect(controller.get(), &TConnectionController::modemBytesReceived, controller.get(),
                     [&](const QByteArray &bytes) {
                         fromModem += bytes;
                         if (fromModem.contains("CONNECT"))
                             controller->DialingFinished(true);
                     });
    QObject::connect(&controller->Session(), &TServerSession::bytesSent, controller.get(),
                     [&](const QByteArray &bytes) { sent += bytes; });

    ASSERT_TRUE(connectAndWaitReady()) << states.join(", ").toStdString();
    EXPECT_EQ(states, (QStringList {"Connecting", "Dialing", "Testing", "LoggingIn", "Testing", "Ready"}));
    // The session's bytesSent shows that the dial command went out before any frame.
    EXPECT_TRUE(sent.startsWith("ATDT555\r\n"));

    // Cleared so the checks below see only what the close sends.
    sent.clear();
    controller->Disconnect();
    ASSERT_TRUE(waitFor([this] { return reached(State::Disconnected); }));
    // Frames the link handed over before it went are on the line before the
    // hang-up, never after it; the modem answered both commands.
    EXPECT_TRUE(sent.endsWith("+++ATH\r")) << sent.toHex().toStdString();
    // A single escape means it was not repeated for lack of an answer.
    EXPECT_EQ(sent.count("+++"), 1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], TModemHangUp::Outcome::HungUp);
}

TEST_F(ConnectionControllerSimTest, ATelnetConnectThatHangsIsCancelledByTheUser)
{
    StuckListener listener;
    ASSERT_NE(listener.port(), 0);
    // Short, so the pumped time below can pass the port's own connect time-out.
    constexpr int ShortConnectTimeoutMs = 300;
    controller->SetPortFactory([](const TConnectionData &record) {
        auto port = std::make_unique<TTelnetConnectionPort>(record.IpAddress, record.TcpPort);
        port->SetConnectTimeout(ShortConnectTimeoutMs);
        return port;
    });
    connection.ConnectionType = ConnectionType::Telnet;
    connection.IpAddress = QStringLiteral("127.0.0.1");
    connection.TcpPort = listener.port();

    controller->Connect(connection);
    // A third of the time-out in, the connect is still pending and nothing else has been
    // signalled.
    pump(ShortConnectTimeoutMs / 3);
    EXPECT_EQ(states, QStringList {"Connecting"}) << "still connecting, and the loop keeps running";
    controller->Cancel();
    // Past the time-out: the abandoned connect reports nothing.
    pump(2 * ShortConnectTimeoutMs);
    // Only Disconnected follows the cancel, even after twice the time-out has passed.
    EXPECT_EQ(states, (QStringList {"Connecting", "Disconnected"}));
    EXPECT_EQ(lastText, "Connecting cancelled.");
}

TEST_F(ConnectionControllerSimTest, AServerRestartIsFollowedByAReconnectAndANewLogin)
{
    ASSERT_TRUE(startTelnetSim());
    ASSERT_TRUE(connectAndWaitReady()) << states.join(", ").toStdString();
    states.clear();

    restartServer();
    // Waits by count, since reconnect states arrive asynchronously and five of them make up the
    // full reconnect-and-login sequence.
    ASSERT_TRUE(waitFor([this] { return states.size() >= ReconnectAndLogIn.size(); }, ReadyTimeoutMs))
        << states.join(", ").toStdString();
    EXPECT_EQ(states, ReconnectAndLogIn);
    // The second password request is the login after the reconnect.
    EXPECT_EQ(passwordsAsked, 2);
    EXPECT_TRUE(controller->Session().IsOpen());
}

TEST_F(ConnectionControllerSimTest, ASilentLineIsReconnectedWhenTheWatchdogFires)
{
    ASSERT_TRUE(startTelnetSim());
    // The server says nothing unasked, so with no keep-alive the watchdog fires.
    constexpr int WatchdogMs = 1000;
    controller->Session().SetTelnetTimers(NoTimerMs, WatchdogMs);
    ASSERT_TRUE(connectAndWaitReady()) << states.join(", ").toStdString();
    states.clear();

    ASSERT_TRUE(waitFor([this] { return states.size() >= ReconnectAndLogIn.size(); }, ReadyTimeoutMs))
        << states.join(", ").toStdString();
    // Only the first five states are compared, because the watchdog may fire again on the silent
    // line after the new login.
    EXPECT_EQ(states.mid(0, ReconnectAndLogIn.size()), ReconnectAndLogIn);
    EXPECT_EQ(passwordsAsked, 2);
}

TEST_F(ConnectionControllerSimTest, TheUserStopsReconnecting)
{
    ASSERT_TRUE(startTelnetSim());
    // Long enough a pause that the stop comes before the first attempt.
    controller->SetReconnectPolicy({true, 3, NoTimerMs, NoTimerMs});
    ASSERT_TRUE(connectAndWaitReady()) << states.join(", ").toStdString();
    states.clear();

    sim.stop();
    // Stopping the simulator drops the line; with hour-long pauses, the first attempt is still
    // waiting when the cancel comes.
    ASSERT_TRUE(waitFor([this] { return reached(State::Reconnecting); })) << states.join(", ").toStdString();
    EXPECT_EQ(controller->ReconnectAttempt(), 1);
    // Cancel acts at once: the states are checked without pumping the loop.
    controller->Cancel();
    EXPECT_EQ(states, (QStringList {"Reconnecting 1", "Disconnected"}));
    EXPECT_EQ(lastText, "Reconnecting stopped.");
    EXPECT_FALSE(controller->Session().IsOpen());
}

TEST_F(ConnectionControllerSimTest, AfterTheLastFailedAttemptItIsDisconnectedAndCanConnectAgain)
{
    int gaveUp = 0;
    QObject::connect(controller.get(), &TConnectionController::reconnectFailed, controller.get(),
                     [&] { ++gaveUp; });
    ASSERT_TRUE(startTelnetSim());
    ASSERT_TRUE(connectAndWaitReady()) << states.join(", ").toStdString();
    states.clear();

    // Nobody listens any more: every attempt is refused.
    sim.stop();
    ASSERT_TRUE(waitFor([this] { return reached(State::Disconnected); })) << states.join(", ").toStdString();
    // Each of the policy's three attempts is refused, then comes one Disconnected and one
    // reconnectFailed.
    EXPECT_EQ(states, (QStringList {"Reconnecting 1", "Reconnecting 2", "Reconnecting 3", "Disconnected"}));
    EXPECT_EQ(lastText, "Could not reconnect telnet!");
    EXPECT_EQ(gaveUp, 1);

    // Nothing was ended: the same controller connects to a new server.
    states.clear();
    // A fresh simulator on a new port; the same controller connects with the ordinary
    // first-connect sequence, not a reconnect one.
    ASSERT_TRUE(startTelnetSim());
    ASSERT_TRUE(connectAndWaitReady()) << states.join(", ").toStdString();
    EXPECT_EQ(states, ConnectAndLogIn);
}

} // namespace
