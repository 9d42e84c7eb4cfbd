// The connection controller's steps against a port the test drives: what it
// does to the port, in which order, and which states it signals.
#include "session/ConnectionController.h"
#include "EventLoopTest.h"
#include "FakeConnectionPort.h"

#include <QMetaEnum>
#include <QPointer>

namespace {

using State = TConnectionController::State;

// Drives the controller with a fake port that appends each action to log; states are recorded as
// bare enum names without attempt numbers, and each connectFailed is stored with its reason.
class ConnectionControllerTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        controller = std::make_unique<TConnectionController>();
        // The modem's guard times short, the other waits none.
        controller->SetCloseTiming({0, 0, {ShortGuardMs, ShortAnswerMs}});
        // Each connect makes a new fake port, which acts as a modem only for modem records; port
        // always tracks the newest.
        controller->SetPortFactory([this](const TConnectionData &connection) {
            auto fake = std::make_unique<FakeConnectionPort>(
                log, connection.ConnectionType == ConnectionType::Modem);
            // The QPointer becomes null once the fake port is deleted, so tests that may outlive
            // it check it first.
            port = fake.get();
            return fake;
        });
        QObject::connect(controller.get(), &TConnectionController::stateChanged, controller.get(),
                         [this](State state, int, const QString &text) {
                             states << QString::fromLatin1(
                                 QMetaEnum::fromType<State>().valueToKey(int(state)));
                             lastText = text;
                         });
        QObject::connect(controller.get(), &TConnectionController::connectFailed, controller.get(),
                         [this](TConnectionController::ConnectFailure failure, const QString &reason) {
                             failures.push_back(failure);
                             failureReason = reason;
                         });
    }

    void TearDown() override
    {
        controller.reset();
        EventLoopTest::TearDown();
    }

    static constexpr int ShortGuardMs = 5;
    static constexpr int ShortAnswerMs = 100;

    // ComPort only completes the record; the factory here reads just ConnectionType.
    static TConnectionData record(ConnectionType type)
    {
        TConnectionData connection;
        connection.Name = QStringLiteral("test");
        connection.ConnectionType = type;
        connection.ComPort = 1;
        return connection;
    }

    // The port's log without the link's NDUs.
    QStringList portSteps() const
    {
        QStringList steps = log;
        // removeAll drops every occurrence, leaving only the open, line, write and close steps in
        // their order.
        steps.removeAll(QStringLiteral("write ndu"));
        return steps;
    }

    std::unique_ptr<TConnectionController> controller;
    // The port the controller made last; a dropped one is deleted later.
    QPointer<FakeConnectionPort> port;
    QStringList log;
    QStringList states;
    QString lastText;
    std::vector<TConnectionController::ConnectFailure> failures;
    QString failureReason;
};

TEST_F(ConnectionControllerTest, CancelWhileOpeningAbandonsTheOpen)
{
    controller->Connect(record(ConnectionType::Telnet));
    // Connect signals Connecting synchronously and leaves the fake open pending until the test
    // finishes it.
    EXPECT_EQ(states, QStringList {"Connecting"});
    ASSERT_TRUE(port->opening());
    controller->Cancel();
    // Cancel is synchronous: the pending open is cancelled and the port closed before it returns,
    // and the session keeps no port.
    EXPECT_EQ(states, (QStringList {"Connecting", "Disconnected"}));
    EXPECT_EQ(lastText, "Connecting cancelled.");
    EXPECT_EQ(log, (QStringList {"open", "cancel open", "close"}));
    EXPECT_TRUE(failures.empty()) << "cancelling is no failure";
    EXPECT_FALSE(controller->Session().HasPort());
}

TEST_F(ConnectionControllerTest, APortThatDoesNotOpenEndsTheAttempt)
{
    controller->Connect(record(ConnectionType::NullModemCable));
    // A failed open ends the attempt at once as NotAvailable, with the port's reason text passed
    // through unchanged.
    port->finishOpen(false, "No such serial device: /dev/ttyUSB7");
    EXPECT_EQ(states, (QStringList {"Connecting", "Disconnected"}));
    EXPECT_EQ(lastText, "Connection not available");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], TConnectionController::ConnectFailure::NotAvailable);
    EXPECT_EQ(failureReason, "No such serial device: /dev/ttyUSB7") << "the port's reason reaches the report";
    // Pumping 50 ms shows that nothing further is scheduled after a failed first connect.
    pump(50);
    EXPECT_EQ(states.size(), 2) << "a first connect is not retried on its own";
}

TEST_F(ConnectionControllerTest, AFailedDialIsLeftToTheDialerAndEndsNotDetected)
{
    QByteArrayList fromModem;
    int dialingAsked = 0;
    QObject::connect(controller.get(), &TConnectionController::dialingNeeded, controller.get(),
                     [&](const TConnectionData &) { ++dialingAsked; });
    QObject::connect(controller.get(), &TConnectionController::modemBytesReceived, controller.get(),
                     [&](const QByteArray &bytes) { fromModem << bytes; });

    controller->Connect(record(ConnectionType::Modem));
    port->finishOpen(true);
    // A modem record stops in Dialing after the open and leaves the dial to whoever handles
    // dialingNeeded.
    EXPECT_EQ(states, (QStringList {"Connecting", "Dialing"}));
    EXPECT_EQ(dialingAsked, 1);
    controller->SendModemBytes("ATDT555\r\n");
    // While dialing, modem output reaches modemBytesReceived exactly as received, and the session
    // has no link.
    port->receive("\r\nNO CARRIER\r\n");
    EXPECT_EQ(fromModem, QByteArrayList {"\r\nNO CARRIER\r\n"});
    EXPECT_FALSE(controller->Session().HasLink()) << "no link while dialing";

    // A failed dial starts the close at once: Closing is signalled synchronously, Disconnected
    // only after the close finishes.
    controller->DialingFinished(false);
    EXPECT_EQ(states.last(), "Closing");
    ASSERT_TRUE(waitFor([&] { return states.last() == "Disconnected"; }));
    EXPECT_EQ(lastText, "Could not detect Halvo");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], TConnectionController::ConnectFailure::NotDetected);
    // No call is up: nothing is sent to the modem after the dialer's own.
    EXPECT_EQ(portSteps(), (QStringList {"open", "lines up", "write ATDT555", "lines down", "close"}));
}

TEST_F(ConnectionControllerTest, ADialedModemIsHungUpBeforeTheLinesDrop)
{
    QByteArrayList commands;
    std::vector<TModemHangUp::Outcome> outcomes;
    QObject::connect(controller.get(), &TConnectionController::modemCommandSent, controller.get(),
                     [&](const QByteArray &command) { commands << command; });
    QObject::connect(controller.get(), &TConnectionController::modemHangUpFinished, controller.get(),
                     [&](TModemHangUp::Outcome outcome) { outcomes.push_back(outcome); });
    controller->Connect(record(ConnectionType::Modem));
    port->finishOpen(true);
    controller->DialingFinished(true);
    // A successful dial brings the link up and goes straight to Testing.
    EXPECT_EQ(states.last(), "Testing");

    // The modem answers each command; the line stays up until the ATH's OK.
    QObject::connect(controller.get(), &TConnectionController::modemCommandSent, controller.get(),
                     [&](const QByteArray &) {
                         EXPECT_FALSE(log.contains("lines down")) << "the lines stay up while hanging up";
                         // The reply is posted on a 1 ms timer so it reaches the port after the
                         // command's write, as a real modem's would.
                         QTimer::singleShot(1, controller.get(), [&] { port->receive("\r\nOK\r\n"); });
                     });
    // Both handlers on modemCommandSent run for each command: the first records it, the second
    // answers it.
    controller->Disconnect();
    ASSERT_TRUE(waitFor([&] { return states.last() == "Disconnected"; }));
    // The escape comes before ATH, and the lines drop only after ATH is answered.
    EXPECT_EQ(commands, (QByteArrayList {"+++", "ATH"}));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], TModemHangUp::Outcome::HungUp);
    EXPECT_EQ(portSteps(),
              (QStringList {"open", "lines up", "link", "write +++", "write ATH", "lines down", "close"}));
}

TEST_F(ConnectionControllerTest, AModemThatDoesNotAnswerIsStillClosed)
{
    std::vector<TModemHangUp::Outcome> outcomes;
    QObject::connect(controller.get(), &TConnectionController::modemHangUpFinished, controller.get(),
                     [&](TModemHangUp::Outcome outcome) { outcomes.push_back(outcome); });
    controller->Connect(record(ConnectionType::Modem));
    port->finishOpen(true);
    controller->DialingFinished(true);
    // With no replies, each command's wait runs out, yet the same steps complete and the outcome
    // is NoAnswer.
    controller->Disconnect();
    ASSERT_TRUE(waitFor([&] { return states.last() == "Disconnected"; }));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], TModemHangUp::Outcome::NoAnswer);
    EXPECT_EQ(portSteps(),
              (QStringList {"open", "lines up", "link", "write +++", "write ATH", "lines down", "close"}));
}

TEST_F(ConnectionControllerTest, ALineLostWhileHangingUpEndsTheHangUp)
{
    std::vector<TModemHangUp::Outcome> outcomes;
    QObject::connect(controller.get(), &TConnectionController::modemHangUpFinished, controller.get(),
                     [&](TModemHangUp::Outcome outcome) { outcomes.push_back(outcome); });
    controller->Connect(record(ConnectionType::Modem));
    port->finishOpen(true);
    controller->DialingFinished(true);
    controller->Disconnect();
    // Waits until the hang-up has begun, or already ended, before pulling the port away under it.
    ASSERT_TRUE(waitFor([&] { return !outcomes.empty() || log.contains("write +++"); }));
    // Connecting anew drops the port under the hang-up.
    controller->Connect(record(ConnectionType::Telnet));
    // The hang-up reports Cancelled synchronously, inside the new Connect.
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], TModemHangUp::Outcome::Cancelled);
    // Three answer times give any leftover ATH ample time to have been written had the hang-up
    // continued.
    pump(3 * ShortAnswerMs);
    EXPECT_FALSE(log.contains("write ATH")) << "nothing more goes to the dropped port";
    // The last state is the new connect's Connecting, not a Disconnected from the abandoned
    // hang-up.
    EXPECT_EQ(states.last(), "Connecting");
}

TEST_F(ConnectionControllerTest, DisconnectTakesTheLinkDownBeforeTheLinesAndThePort)
{
    // The session tells what happens to the lines, both ways.
    QStringList lines;
    TServerSession &session = controller->Session();
    // outputLineSet reports DTR and RTS, which the tool drives; modemLineChanged is filtered to
    // DCD only.
    QObject::connect(&session, &TServerSession::outputLineSet, &session,
                     [&](TServerSession::OutputLine line, bool high) {
                         lines << QStringLiteral("%1 %2").arg(
                             line == TServerSession::OutputLine::DTR ? "DTR" : "RTS", high ? "high" : "low");
                     });
    QObject::connect(&session, &TServerSession::modemLineChanged, &session,
                     [&](TServerSession::ModemLine line, bool high) {
                         if (line == TServerSession::ModemLine::DCD)
                             lines << QStringLiteral("DCD %1").arg(high ? "high" : "low");
                     });
    controller->Connect(record(ConnectionType::NullModemCable));
    port->finishOpen(true);
    // Raising DCD on the fake shows in the session's line state; CTS was never raised and stays
    // low.
    port->raiseDcd();
    EXPECT_TRUE(session.ModemLineState(TServerSession::ModemLine::DCD));
    EXPECT_FALSE(session.ModemLineState(TServerSession::ModemLine::CTS));
    EXPECT_EQ(states, (QStringList {"Connecting", "Testing"}));
    EXPECT_TRUE(controller->Session().HasLink());

    controller->Disconnect();
    // Checked before the loop runs, so the link must be taken down synchronously inside
    // Disconnect.
    EXPECT_FALSE(controller->Session().HasLink()) << "the link goes first";
    ASSERT_TRUE(waitFor([&] { return states.last() == "Disconnected"; }));
    EXPECT_EQ(states, (QStringList {"Connecting", "Testing", "Closing", "Disconnected"}));
    // A cable has no modem to hang up.
    EXPECT_EQ(portSteps(), (QStringList {"open", "lines up", "link", "lines down", "close"}));
    // DTR and RTS go high at open and low at close; DCD is reported going high but not low, though
    // its state reads low once the port is gone.
    EXPECT_EQ(lines, (QStringList {"DTR high", "RTS high", "DCD high", "DTR low", "RTS low"}));
    EXPECT_FALSE(session.ModemLineState(TServerSession::ModemLine::DCD)) << "no port, no lines";
}

TEST_F(ConnectionControllerTest, WithoutAutoReconnectALostLineEndsInDisconnected)
{
    int lost = 0;
    QObject::connect(controller.get(), &TConnectionController::connectionLost, controller.get(),
                     [&](TConnectionController::LineLoss loss) {
                         EXPECT_EQ(loss, TConnectionController::LineLoss::Dropped);
                         ++lost;
                     });
    // With auto-reconnect off, a dropped line goes straight to Disconnected without Closing.
    controller->SetAutoReconnect(false);
    controller->Connect(record(ConnectionType::Telnet));
    port->finishOpen(true);
    port->drop();
    ASSERT_TRUE(waitFor([&] { return lost > 0; }));
    EXPECT_EQ(states, (QStringList {"Connecting", "Testing", "Disconnected"}));
    EXPECT_EQ(lastText, "Connection lost.");
    // 50 ms more shows that connectionLost fires once and no second open follows.
    pump(50);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(log.count("open"), 1) << "no reconnect attempt";
}

TEST_F(ConnectionControllerTest, ReconnectAttemptsThatFailEndInDisconnected)
{
    int gaveUp = 0;
    QObject::connect(controller.get(), &TConnectionController::reconnectFailed, controller.get(),
                     [&] { ++gaveUp; });
    // Two attempts with pauses of 1 and 4 ms, so both run within the waits below.
    controller->SetReconnectPolicy({true, 2, 1, 4});
    controller->Connect(record(ConnectionType::Telnet));
    port->finishOpen(true);
    port->drop();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Each attempt makes a new fake and the old one may already be deleted, so port is checked
        // for null before asking whether it is opening.
        ASSERT_TRUE(waitFor([&] { return port && port->opening(); })) << "attempt " << attempt;
        EXPECT_EQ(controller->ReconnectAttempt(), attempt);
        // Failing each open uses up the attempts: two Reconnecting states, then Disconnected.
        port->finishOpen(false);
    }
    EXPECT_EQ(states,
              (QStringList {"Connecting", "Testing", "Reconnecting", "Reconnecting", "Disconnected"}));
    EXPECT_EQ(lastText, "Could not reconnect telnet!");
    EXPECT_EQ(gaveUp, 1);
    // The attempt counter returns to 0 once the controller gives up.
    EXPECT_EQ(controller->ReconnectAttempt(), 0);
}

} // namespace
