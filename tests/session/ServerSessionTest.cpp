// The session against halvo-sim: jobs run on the session's link, the
// communication test ends through it, jobs never outlive the link, the Telnet
// watchdog and a serial device that goes away.
#include "session/ServerSession.h"
#include "EventLoopTest.h"
#include "SimProcess.h"
#include "jobs/JobHost.h"
#include "jobs/JobNotification.h"
#include "jobs/StartupTest.h"

#include <vector>

namespace {

class ServerSessionTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        m_session = std::make_unique<TServerSession>();
        QObject::connect(m_session.get(), &TServerSession::passwordNeeded, m_session.get(),
                         [this] { m_session->SendPassword("halvo"); });
        QObject::connect(m_session.get(), &TServerSession::communicationTestEnded, m_session.get(),
                         [this](int status) { m_log.push_back(QStringLiteral("test %1").arg(status)); });
        QObject::connect(m_session.get(), &TServerSession::jobNotification, m_session.get(),
                         [this](int number, int code, int value) {
                             m_log.push_back(
                                 QStringLiteral("notify %1 %2 %3").arg(number, 0, 16).arg(code).arg(value));
                         });
        QObject::connect(m_session.get(), &TServerSession::serverSilent, m_session.get(),
                         [this] { m_log.push_back("silent"); });
        QObject::connect(m_session.get(), &TServerSession::connectionLost, m_session.get(),
                         [this] { m_log.push_back("lost"); });
    }

    void TearDown() override
    {
        m_session.reset();
        m_sim.stop();
        EventLoopTest::TearDown();
    }

    bool openTelnet(const QStringList &simArguments = {})
    {
        const quint16 port = m_sim.startTcp(simArguments);
        if (port == 0)
            return false;
        TConnectionData telnet;
        telnet.ConnectionType = ConnectionType::Telnet;
        telnet.IpAddress = "127.0.0.1";
        telnet.TcpPort = port;
        return m_session->Open(telnet) == TServerSession::OpenResult::Opened;
    }

    bool logged(const QString &line) const { return std::count(m_log.begin(), m_log.end(), line) > 0; }

    SimProcess m_sim;
    std::unique_ptr<TServerSession> m_session;
    std::vector<QString> m_log;
};

const QString TestDone = QStringLiteral("notify %1 0 0").arg(JobNotification::WM_STARTUP_TEST_DONE, 0, 16);

TEST_F(ServerSessionTest, CommunicationTestRunsOnTheSessionsJobs)
{
    EXPECT_FALSE(m_session->StartCommunicationTest()) << "no link yet";
    EXPECT_EQ(m_session->Jobs(), nullptr);
    ASSERT_TRUE(openTelnet());
    ASSERT_NE(m_session->Jobs(), nullptr);
    ASSERT_TRUE(m_session->StartCommunicationTest());
    EXPECT_TRUE(m_session->IsCommunicationTestRunning());
    EXPECT_FALSE(m_session->StartCommunicationTest()) << "one test at a time";
    ASSERT_TRUE(waitFor([&] { return logged(TestDone); }));
    // The test's end comes first, then its notification, once each.
    EXPECT_EQ(m_log, (std::vector<QString> {"test 0", TestDone}));
    ASSERT_TRUE(waitFor([&] { return !m_session->IsCommunicationTestRunning(); }));
    // A new test may start once the last one ended.
    EXPECT_TRUE(m_session->StartCommunicationTest());
}

TEST_F(ServerSessionTest, ClosingCancelsAndJoinsTheRunningJobs)
{
    // Never answers: the test would resend for ever.
    ASSERT_TRUE(openTelnet({"--mute-after", "0"}));
    ASSERT_TRUE(m_session->StartCommunicationTest());
    m_session->Close();
    EXPECT_EQ(m_session->Jobs(), nullptr);
    EXPECT_FALSE(m_session->IsCommunicationTestRunning());
    pump(200);
    // Whatever the cancelled test still posted is dropped with the host.
    EXPECT_TRUE(m_log.empty()) << qPrintable(m_log.front());
}

TEST_F(ServerSessionTest, ReceiverMayCloseTheSessionWhenTheTestEnds)
{
    ASSERT_TRUE(openTelnet());
    QObject::connect(m_session.get(), &TServerSession::communicationTestEnded, m_session.get(),
                     [this] { m_session->Close(); });
    ASSERT_TRUE(m_session->StartCommunicationTest());
    ASSERT_TRUE(waitFor([&] { return logged("test 0"); }));
    pump(100);
    EXPECT_FALSE(m_session->IsOpen());
    // The notification went with the closed session's jobs.
    EXPECT_FALSE(logged(TestDone));
}

TEST_F(ServerSessionTest, TelnetWatchdogFiresOnlyAfterSilence)
{
    // Keep-alives every 100 ms keep the answering server talking.
    m_session->SetTelnetTimers(100, 500);
    ASSERT_TRUE(openTelnet());
    pump(1200);
    EXPECT_FALSE(logged("silent"));
    m_session->Close();

    // Asks for the password, then answers nothing.
    m_sim.stop();
    ASSERT_TRUE(openTelnet({"--mute-after", "0"}));
    ASSERT_TRUE(waitFor([&] { return logged("silent"); }, 3000));
    pump(700);
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "silent"), 1) << "fires once";
    EXPECT_TRUE(m_session->IsOpen()) << "the front end decides";
}

TEST_F(ServerSessionTest, SerialDeviceThatGoesAwayIsAConnectionLoss)
{
    // The simulator exits after the first NDU it receives.
    const QString device = m_sim.startSerial({"--exit-after", "1"});
    ASSERT_FALSE(device.isEmpty());
    TConnectionData serial;
    serial.ConnectionType = ConnectionType::NullModemCable;
    ASSERT_EQ(m_session->Open(serial, device), TServerSession::OpenResult::Opened);
    ASSERT_TRUE(m_session->StartCommunicationTest());
    ASSERT_TRUE(waitFor([&] { return logged("lost"); }, 5000));
    EXPECT_FALSE(m_session->IsOpen());
    // A loss reported for a connection already closed stays unreported.
    m_session->Close();
    pump(100);
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "lost"), 1);
}

} // namespace
