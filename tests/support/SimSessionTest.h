#pragma once

#include "EventLoopTest.h"
#include "SimProcess.h"
#include "TestTimings.h"
#include "jobs/JobHost.h"
#include "session/ServerSession.h"

#include <QStringList>

#include <memory>
#include <vector>

// halvo-sim on loopback TCP and, in this process, a server session
// connected to it over Telnet, as the tool runs it.
class SimSessionTest : public EventLoopTest
{
protected:
    struct Notification
    {
        int number = 0;
        int code = 0;
        int value = 0;
    };

    void TearDown() override
    {
        // The session cancels and joins its jobs before the link goes.
        session.reset();
        sim.stop();
        EventLoopTest::TearDown();
    }

    // Starts the simulator with the arguments and opens the session on it.
    bool connectToSim(const QStringList &simArguments)
    {
        const quint16 port = sim.startTcp(simArguments);
        if (port == 0)
            return false;
        session = std::make_unique<TServerSession>();
        // Neither the keep-alive nor the watchdog may add requests of their own.
        session->SetTelnetTimers(NoTimerMs, NoTimerMs);
        QObject::connect(
            session.get(), &TServerSession::nduTxRx, session.get(),
            [this](const QByteArray &ndu, bool sent) { (sent ? this->sent : received).append(ndu); });
        QObject::connect(session.get(), &TServerSession::jobNotification, session.get(),
                         [this](int number, int code, int value) {
                             notifications.push_back({number, code, value});
                         });
        TConnectionData connection;
        connection.Name = QStringLiteral("sim");
        connection.ConnectionType = ConnectionType::Telnet;
        connection.IpAddress = QStringLiteral("127.0.0.1");
        connection.TcpPort = port;
        return session->Open(connection) == TServerSession::OpenResult::Opened;
    }

    // Connects and logs in: the server serves nothing else before.
    bool connectAndLogIn(const QStringList &simArguments)
    {
        loggedIn = false;
        if (!connectToSim(QStringList {"--password", LoginPassword} + simArguments))
            return false;
        QObject::connect(session.get(), &TServerSession::passwordNeeded, session.get(),
                         [this] { session->SendPassword(LoginPassword); });
        QObject::connect(session.get(), &TServerSession::loginResult, session.get(),
                         [this](TServerSession::LoginOutcome outcome, int) {
                             loggedIn = outcome == TServerSession::LoginOutcome::Accepted;
                         });
        return waitFor([this] { return loggedIn; });
    }

    // NDUs of one (event, sub-event) seen so far.
    static int countOf(const QList<QByteArray> &ndus, std::uint8_t event, std::uint8_t subEvent)
    {
        return int(std::count_if(ndus.begin(), ndus.end(), [&](const QByteArray &ndu) {
            return ndu.size() >= 2 && std::uint8_t(ndu[0]) == event && std::uint8_t(ndu[1]) == subEvent;
        }));
    }

    static constexpr int NoTimerMs = TestTimings::NoTimerMs;
    static constexpr const char *LoginPassword = "pw-1234";

    SimProcess sim;
    std::unique_ptr<TServerSession> session;
    QList<QByteArray> sent;
    QList<QByteArray> received;
    std::vector<Notification> notifications;
    bool loggedIn = false;
};
