// The session against halvo-sim: jobs run on the session's link, the
// communication test ends through it, jobs never outlive the link, the Telnet
// watchdog and a serial device that goes away.
#include "session/ServerSession.h"
#include "EventLoopTest.h"
#include "PortOnSession.h"
#include "SimProcess.h"
#include "events/MessageFamily.h"
#include "jobs/JobHost.h"
#include "jobs/JobNotification.h"
#include "jobs/StartupTest.h"
#include "session/SerialConnectionPort.h"
#include "session/TelnetConnectionPort.h"
#include "transport/TpaProComImpl.h"

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

// A serial port whose device stops taking writes when told.
class FailingPort : public TTpaProComImpl
{
public:
    explicit FailingPort(std::atomic<bool> &fail) : m_fail(fail) { }

protected:
    qint64 writeDevice(const QByteArray &bytes) override
    {
        return m_fail ? -1 : TTpaProComImpl::writeDevice(bytes);
    }

private:
    std::atomic<bool> &m_fail;
};

class FailingSerialConnectionPort : public TSerialConnectionPort
{
public:
    using TSerialConnectionPort::TSerialConnectionPort;
    std::atomic<bool> failWrites {false};

protected:
    std::unique_ptr<TTpaProComImpl> NewSerial() const override
    {
        return std::make_unique<FailingPort>(const_cast<std::atomic<bool> &>(failWrites));
    }
};

// A job of its own class awaiting the communication test's confirm; its body
// fails when told.
class ProbeJob : public TJob
{
public:
    explicit ProbeJob(bool fail)
        : TJob(TJobKind::SystemConfig, JobNotification::WM_SYSTEM_CONFIG_DONE, "Probe"), m_fail(fail)
    {
    }
    void ReceiveEvent(const TSharedEvent &) override { }
    std::vector<TConfirmPair> AwaitedPairs() const override
    {
        return {{EventCodeOf<TDateAndTimeReadCfm>, TDateAndTimeReadCfm::SubEventCode}};
    }

protected:
    int Execute() override
    {
        if (m_fail)
            throw std::runtime_error("probe broke");
        Post(JobNotification::Success);
        return 0;
    }

private:
    bool m_fail;
};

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
                             m_jobLog.push_back(m_log.back());
                         });
        QObject::connect(m_session.get(), &TServerSession::serverSilent, m_session.get(),
                         [this] { m_log.push_back("silent"); });
        QObject::connect(m_session.get(), &TServerSession::connectionLost, m_session.get(),
                         [this] { m_log.push_back("lost"); });
        QObject::connect(m_session.get(), &TServerSession::jobWaiting, m_session.get(),
                         [this](int kind) { m_jobLog.push_back(QStringLiteral("waiting %1").arg(kind)); });
        QObject::connect(m_session.get(), &TServerSession::jobEnded, m_session.get(),
                         [this](int kind) { m_jobLog.push_back(QStringLiteral("ended %1").arg(kind)); });
        QObject::connect(m_session.get(), &TServerSession::jobFailed, m_session.get(),
                         [this](int kind, const QString &reason) {
                             m_jobLog.push_back(QStringLiteral("failed %1 %2").arg(kind).arg(reason));
                         });
    }

    std::vector<QString> jobLines() const
    {
        std::vector<QString> lines;
        std::copy_if(m_jobLog.begin(), m_jobLog.end(), std::back_inserter(lines), [](const QString &line) {
            return line.startsWith("waiting") || line.startsWith("ended") || line.startsWith("failed");
        });
        return lines;
    }

    void TearDown() override
    {
        m_session.reset();
        m_port.reset();
        m_sim.stop();
        EventLoopTest::TearDown();
    }

    bool openTelnet(const QStringList &simArguments = {})
    {
        const quint16 port = m_sim.startTcp(simArguments);
        if (port == 0)
            return false;
        return openOn(std::make_unique<TTelnetConnectionPort>("127.0.0.1", port));
    }

    // The simulator on a pseudo-terminal, the session on a serial port to it
    // whose writes fail when told.
    FailingSerialConnectionPort *openSerial(const QStringList &simArguments = {})
    {
        const QString device = m_sim.startSerial(simArguments);
        if (device.isEmpty())
            return nullptr;
        auto port = std::make_unique<FailingSerialConnectionPort>(1, false, device);
        FailingSerialConnectionPort *serial = port.get();
        return openOn(std::move(port)) ? serial : nullptr;
    }

    bool openOn(std::unique_ptr<TConnectionPort> port)
    {
        closePort();
        m_port = std::move(port);
        return openOnSession(*m_session, *m_port);
    }

    // As the connection controller closes: the session lets go first.
    void closePort()
    {
        m_session->DetachPort();
        if (m_port)
            m_port->Close();
    }

    bool logged(const QString &line) const { return std::count(m_log.begin(), m_log.end(), line) > 0; }
    bool jobLogged(const QString &line) const
    {
        return std::count(m_jobLog.begin(), m_jobLog.end(), line) > 0;
    }

    SimProcess m_sim;
    // Declared before the session, which must let go of it first.
    std::unique_ptr<TConnectionPort> m_port;
    std::unique_ptr<TServerSession> m_session;
    std::vector<QString> m_log;
    // The job host's relays, with the notifications among them.
    std::vector<QString> m_jobLog;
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
    closePort();
    EXPECT_EQ(m_session->Jobs(), nullptr);
    EXPECT_FALSE(m_session->IsCommunicationTestRunning());
    pump(200);
    // Whatever the cancelled test still posted is dropped with the host.
    EXPECT_TRUE(m_log.empty()) << qPrintable(m_log.front());
}

// A window waits for a job's result to end its waiting shows: the jobs the
// closed link took with it are told as failed, after the close returned.
TEST_F(ServerSessionTest, JobsCutOffByTheCloseAreToldAsFailedAfterwards)
{
    ASSERT_TRUE(openTelnet({"--mute-after", "0"}));
    std::vector<QString> finished;
    QObject::connect(m_session.get(), &TServerSession::jobFinished, m_session.get(),
                     [&finished](int kind, const TJobResult &result) {
                         finished.push_back(QStringLiteral("%1 %2 %3 %4")
                                                .arg(kind)
                                                .arg(result.Succeeded)
                                                .arg(result.ConnectionClosed)
                                                .arg(result.Reason));
                     });
    ASSERT_TRUE(m_session->StartCommunicationTest());
    // Waits behind the test, which is never answered.
    m_session->Jobs()->Start(std::make_unique<ProbeJob>(false));
    closePort();
    EXPECT_TRUE(finished.empty());
    ASSERT_TRUE(waitFor([&] { return finished.size() == 2; }));
    const int test = int(TJobKind::StartupTest);
    const int probe = int(TJobKind::SystemConfig);
    EXPECT_EQ(finished,
              (std::vector<QString> {QStringLiteral("%1 0 1 the connection was closed").arg(test),
                                     QStringLiteral("%1 0 1 the connection was closed").arg(probe)}));
    EXPECT_TRUE(jobLogged(QStringLiteral("ended %1").arg(test)));
    EXPECT_TRUE(jobLogged(QStringLiteral("ended %1").arg(probe)));
    // Still no notification: a window's numbered handlers hear nothing.
    EXPECT_TRUE(m_log.empty()) << qPrintable(m_log.front());
}

TEST_F(ServerSessionTest, ReceiverMayCloseTheSessionWhenTheTestEnds)
{
    ASSERT_TRUE(openTelnet());
    QObject::connect(m_session.get(), &TServerSession::communicationTestEnded, m_session.get(),
                     [this] { closePort(); });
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
    closePort();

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
    ASSERT_NE(openSerial({"--exit-after", "1"}), nullptr);
    ASSERT_TRUE(m_session->StartCommunicationTest());
    ASSERT_TRUE(waitFor([&] { return logged("lost"); }, 5000));
    EXPECT_FALSE(m_session->IsOpen());
    // A loss reported for a connection already closed stays unreported.
    closePort();
    pump(100);
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "lost"), 1);
}

TEST_F(ServerSessionTest, JobHostsQueueEndAndFailureAreRelayed)
{
    ASSERT_TRUE(openTelnet());
    const int test = int(TJobKind::StartupTest);
    const int probe = int(TJobKind::SystemConfig);
    ASSERT_TRUE(m_session->StartCommunicationTest());
    // Awaits the test's confirm: queued behind it, run after it.
    m_session->Jobs()->Start(std::make_unique<ProbeJob>(false));
    ASSERT_TRUE(waitFor([&] { return jobLogged(QStringLiteral("ended %1").arg(probe)); }));
    EXPECT_EQ(
        jobLines(),
        (std::vector<QString> {QStringLiteral("waiting %1").arg(probe), QStringLiteral("ended %1").arg(test),
                               QStringLiteral("ended %1").arg(probe)}));

    m_jobLog.clear();
    m_session->Jobs()->Start(std::make_unique<ProbeJob>(true));
    ASSERT_TRUE(waitFor([&] { return jobLogged(QStringLiteral("ended %1").arg(probe)); }));
    const QString failed = QStringLiteral("notify %1 1 0").arg(JobNotification::WM_SYSTEM_CONFIG_DONE, 0, 16);
    EXPECT_EQ(m_jobLog,
              (std::vector<QString> {QStringLiteral("failed %1 probe broke").arg(probe), failed,
                                     QStringLiteral("ended %1").arg(probe)}));
}

TEST_F(ServerSessionTest, FailedWriteFromTheLinkThreadIsAConnectionLoss)
{
    FailingSerialConnectionPort *serial = openSerial();
    ASSERT_NE(serial, nullptr);
    ASSERT_TRUE(m_session->StartCommunicationTest());
    ASSERT_TRUE(waitFor([&] { return logged("test 0"); }));
    EXPECT_FALSE(logged("lost"));

    // The link thread keeps polling; its writes are handed to the port, which
    // now fails them after Write has returned.
    serial->failWrites = true;
    ASSERT_TRUE(waitFor([&] { return logged("lost"); }));
    pump(200);
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "lost"), 1) << "once for the connection";

    // A job started now learns at its first send, not after a confirm wait.
    ASSERT_TRUE(m_session->StartCommunicationTest());
    ASSERT_TRUE(waitFor([&] { return logged("test 1"); }));
    EXPECT_TRUE(jobLogged(QStringLiteral("failed %1 send failed: the port failed a write or went away")
                              .arg(int(TJobKind::StartupTest))));
}

} // namespace
