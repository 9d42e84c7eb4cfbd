#pragma once

#include "EventLoopTest.h"
#include "PortOnSession.h"
#include "SimProcess.h"
#include "TestTimings.h"
#include "jobs/JobHost.h"
#include "session/ServerSession.h"
#include "session/TelnetConnectionPort.h"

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
        // The session cancels and joins its jobs before the link goes, and
        // lets go of the port before it closes.
        session.reset();
        port.reset();
        sim.stop();
        EventLoopTest::TearDown();
    }

    // Starts the simulator with the arguments and opens the session on it.
    bool connectToSim(const QStringList &simArguments)
    {
        const quint16 tcpPort = sim.startTcp(simArguments);
        if (tcpPort == 0)
            return false;
        // A session from before lets go of its port first.
        session.reset();
        port = std::make_unique<TTelnetConnectionPort>(QStringLiteral("127.0.0.1"), tcpPort);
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
        return openOnSession(*session, *port);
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
    // Declared before the session, which must let go of it first.
    std::unique_ptr<TTelnetConnectionPort> port;
    std::unique_ptr<TServerSession> session;
    QList<QByteArray> sent;
    QList<QByteArray> received;
    std::vector<Notification> notifications;
    bool loggedIn = false;
};
