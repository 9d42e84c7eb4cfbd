// The connection controller's steps against a port the test drives: what it
// does to the port, in which order, and which states it signals.
#include "session/ConnectionController.h"
#include "EventLoopTest.h"
#include "FakeConnectionPort.h"

#include <QMetaEnum>

namespace {

using State = TConnectionController::State;

class ConnectionControllerTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        controller = std::make_unique<TConnectionController>();
        controller->SetCloseTiming({0, 0, 0});
        controller->SetPortFactory([this](const TConnectionData &connection) {
            auto fake = std::make_unique<FakeConnectionPort>(
                log, connection.ConnectionType == ConnectionType::Modem);
            port = fake.get();
            return fake;
        });
        QObject::connect(controller.get(), &TConnectionController::stateChanged, controller.get(),
                         [this](State state, int, const QString &text) {
                             states << QString::fromLatin1(
                                 QMetaEnum::fromType<State>().valueToKey(int(state)));
                             lastText = text;
                         });
        QObject::connect(
            controller.get(), &TConnectionController::connectFailed, controller.get(),
            [this](TConnectionController::ConnectFailure failure) { failures.push_back(failure); });
    }

    void TearDown() override
    {
        controller.reset();
        EventLoopTest::TearDown();
    }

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
        steps.removeAll(QStringLiteral("write ndu"));
        return steps;
    }

    std::unique_ptr<TConnectionController> controller;
    FakeConnectionPort *port = nullptr;
    QStringList log;
    QStringList states;
    QString lastText;
    std::vector<TConnectionController::ConnectFailure> failures;
};

TEST_F(ConnectionControllerTest, CancelWhileOpeningAbandonsTheOpen)
{
    controller->Connect(record(ConnectionType::Telnet));
    EXPECT_EQ(states, QStringList {"Connecting"});
    ASSERT_TRUE(port->opening());
    controller->Cancel();
    EXPECT_EQ(states, (QStringList {"Connecting", "Disconnected"}));
    EXPECT_EQ(lastText, "Connecting cancelled.");
    EXPECT_EQ(log, (QStringList {"open", "cancel open", "close"}));
    EXPECT_TRUE(failures.empty()) << "cancelling is no failure";
    EXPECT_FALSE(controller->Session().HasPort());
}

TEST_F(ConnectionControllerTest, APortThatDoesNotOpenEndsTheAttempt)
{
    controller->Connect(record(ConnectionType::NullModemCable));
    port->finishOpen(false);
    EXPECT_EQ(states, (QStringList {"Connecting", "Disconnected"}));
    EXPECT_EQ(lastText, "Connection not available");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], TConnectionController::ConnectFailure::NotAvailable);
    pump(50);
    EXPECT_EQ(states.size(), 2) << "a first connect is not retried on its own";
}

TEST_F(ConnectionControllerTest, ModemIsDialedByTheFrontEndAndHungUpBeforeTheLinesDrop)
{
    QByteArrayList fromModem;
    int dialingAsked = 0;
    QObject::connect(controller.get(), &TConnectionController::dialingNeeded, controller.get(),
                     [&](const TConnectionData &) { ++dialingAsked; });
    QObject::connect(controller.get(), &TConnectionController::modemBytesReceived, controller.get(),
                     [&](const QByteArray &bytes) { fromModem << bytes; });

    controller->Connect(record(ConnectionType::Modem));
    port->finishOpen(true);
    EXPECT_EQ(states, (QStringList {"Connecting", "Dialing"}));
    EXPECT_EQ(dialingAsked, 1);
    controller->SendModemBytes("ATDT555\r\n");
    port->receive("\r\nNO CARRIER\r\n");
    EXPECT_EQ(fromModem, QByteArrayList {"\r\nNO CARRIER\r\n"});
    EXPECT_FALSE(controller->Session().HasLink()) << "no link while dialing";

    controller->DialingFinished(false);
    EXPECT_EQ(states.last(), "Closing");
    ASSERT_TRUE(waitFor([&] { return states.last() == "Disconnected"; }));
    EXPECT_EQ(lastText, "Could not detect Halvo");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], TConnectionController::ConnectFailure::NotDetected);
    EXPECT_EQ(portSteps(),
              (QStringList {"open", "lines up", "write ATDT555", "write +++HKQ", "lines down", "close"}));
}

TEST_F(ConnectionControllerTest, DisconnectTakesTheLinkDownBeforeTheLinesAndThePort)
{
    controller->Connect(record(ConnectionType::NullModemCable));
    port->finishOpen(true);
    EXPECT_EQ(states, (QStringList {"Connecting", "Testing"}));
    EXPECT_TRUE(controller->Session().HasLink());

    controller->Disconnect();
    EXPECT_FALSE(controller->Session().HasLink()) << "the link goes first";
    ASSERT_TRUE(waitFor([&] { return states.last() == "Disconnected"; }));
    EXPECT_EQ(states, (QStringList {"Connecting", "Testing", "Closing", "Disconnected"}));
    // A cable has no modem to hang up.
    EXPECT_EQ(portSteps(), (QStringList {"open", "lines up", "link", "lines down", "close"}));
}

TEST_F(ConnectionControllerTest, WithoutAutoReconnectALostLineEndsInDisconnected)
{
    int lost = 0;
    QObject::connect(controller.get(), &TConnectionController::connectionLost, controller.get(),
                     [&] { ++lost; });
    controller->SetAutoReconnect(false);
    controller->Connect(record(ConnectionType::Telnet));
    port->finishOpen(true);
    port->drop();
    ASSERT_TRUE(waitFor([&] { return lost > 0; }));
    EXPECT_EQ(states, (QStringList {"Connecting", "Testing", "Disconnected"}));
    EXPECT_EQ(lastText, "Connection lost.");
    pump(50);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(log.count("open"), 1) << "no reconnect attempt";
}

TEST_F(ConnectionControllerTest, ReconnectAttemptsThatFailEndInDisconnected)
{
    int gaveUp = 0;
    QObject::connect(controller.get(), &TConnectionController::reconnectFailed, controller.get(),
                     [&] { ++gaveUp; });
    controller->SetReconnectPolicy({true, 2, 1, 4});
    controller->Connect(record(ConnectionType::Telnet));
    port->finishOpen(true);
    port->drop();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(waitFor([&] { return port->opening(); })) << "attempt " << attempt;
        EXPECT_EQ(controller->ReconnectAttempt(), attempt);
        port->finishOpen(false);
    }
    EXPECT_EQ(states,
              (QStringList {"Connecting", "Testing", "Reconnecting", "Reconnecting", "Disconnected"}));
    EXPECT_EQ(lastText, "Could not reconnect telnet!");
    EXPECT_EQ(gaveUp, 1);
    EXPECT_EQ(controller->ReconnectAttempt(), 0);
}

} // namespace
