#include "SimSessionTest.h"

#include "jobs/JobNotification.h"
#include "jobs/StartupTest.h"

namespace {

constexpr std::uint8_t Control = 0x20;
constexpr std::uint8_t CfmOnIlLegalRequest = 0x49;
constexpr std::uint8_t SystemOptions = 0x24;
constexpr std::uint8_t DateAndTimeReadReq = 0x2D;
constexpr std::uint8_t DateAndTimeReadCfm = 0x2E;

// The communication test run by the session against the simulator's login:
// the statuses the password confirms set, and how the test ends.
class CommunicationTestTest : public SimSessionTest
{
protected:
    // Connects, answers each password request and refusal with the next
    // password of the list (the last one again once the list is used up),
    // and starts the communication test.
    bool start(const QStringList &simArguments, QList<QByteArray> passwords)
    {
        if (!connectToSim(QStringList {"--password", LoginPassword} + simArguments))
            return false;
        const auto answer = [this, passwords] {
            session->SendPassword(passwords[std::min<qsizetype>(tries++, passwords.size() - 1)]);
        };
        QObject::connect(session.get(), &TServerSession::passwordNeeded, session.get(), answer);
        QObject::connect(session.get(), &TServerSession::loginResult, session.get(),
                         [this, answer](TServerSession::LoginOutcome outcome, int) {
                             // The test has been offered the confirm before this signal.
                             statuses.push_back(testStatus());
                             if (outcome == TServerSession::LoginOutcome::NotAccepted)
                                 answer();
                         });
        QObject::connect(session.get(), &TServerSession::communicationTestEnded, session.get(),
                         [this](int status) { finalStatus = status; });
        return session->StartCommunicationTest();
    }

    int testStatus() const
    {
        const auto *test = static_cast<const TStartupTest *>(session->Jobs()->Job(TJobKind::StartupTest));
        return test ? test->status() : -1;
    }

    int tries = 0;
    std::vector<int> statuses;
    int finalStatus = -1;
};

} // namespace

TEST_F(CommunicationTestTest, StatusesAgainstTheSimulatorsLogin)
{
    struct Case
    {
        const char *name;
        QList<QByteArray> passwords;
        std::vector<int> statuses;
        int finalStatus;
    };
    const Case cases[] = {
        {"right password", {LoginPassword}, {TStartupTest::PasswordAccepted}, TStartupTest::Answered},
        {"wrong, then right",
         {"wrong", LoginPassword},
         {TStartupTest::PasswordRejected, TStartupTest::PasswordAccepted},
         TStartupTest::Answered},
        {"wrong every time",
         {"wrong"},
         {TStartupTest::PasswordRejected, TStartupTest::PasswordRejected, TStartupTest::PasswordTriesUsed},
         TStartupTest::PasswordTriesUsed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tries = 0;
        statuses.clear();
        finalStatus = -1;
        notifications.clear();
        sent.clear();
        received.clear();
        // The server refuses the date and time read while the password is
        // pending, so the test is still running when the password is
        // answered; with no right password it is never answered.
        ASSERT_TRUE(start({}, c.passwords));
        ASSERT_TRUE(waitFor([&] { return !session->IsCommunicationTestRunning(); }, 10000));
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(finalStatus, c.finalStatus);
        ASSERT_FALSE(notifications.empty());
        EXPECT_EQ(notifications.back().number, JobNotification::WM_STARTUP_TEST_DONE);
        EXPECT_EQ(notifications.back().code, JobNotification::Success);
        EXPECT_EQ(notifications.back().value, c.finalStatus);
        if (c.finalStatus == TStartupTest::Answered) {
            // A read refused while the login was pending is sent again once
            // the password is accepted. (Whether the first read reaches the
            // server before the password is the threads' timing.)
            EXPECT_GE(countOf(sent, SystemOptions, DateAndTimeReadReq),
                      countOf(received, Control, CfmOnIlLegalRequest) + 1);
        } else {
            // Never answered while the login is pending. (Whether a read
            // reaches the server, and is refused, before the tries are used
            // up is the threads' timing.)
            EXPECT_EQ(countOf(received, SystemOptions, DateAndTimeReadCfm), 0);
        }
        session.reset();
        sim.stop();
    }
}

// A server that answers nothing: the request goes out again every resend
// period with the status NoAnswer, until the test is cancelled.
TEST_F(CommunicationTestTest, SilentServerIsAskedAgainUntilCancelled)
{
    ASSERT_TRUE(start({"--mute-after", "0"}, {LoginPassword}));
    ASSERT_TRUE(waitFor([&] { return countOf(sent, SystemOptions, DateAndTimeReadReq) >= 2; },
                        TStartupTest::ResendPeriodMs + 3000));
    EXPECT_EQ(testStatus(), TStartupTest::NoAnswer);
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(session->IsCommunicationTestRunning());

    session->Jobs()->Cancel(TJobKind::StartupTest);
    ASSERT_TRUE(waitFor([&] { return !session->IsCommunicationTestRunning(); }, 3000));
    // A cancelled test reports no outcome.
    EXPECT_EQ(finalStatus, -1);
    EXPECT_TRUE(notifications.empty());
}

// While the password is pending the server refuses every read; over Telnet
// the keep-alive adds none of its own while the test waits for the answer to
// its read, and a password confirm never asked for changes nothing.
TEST_F(CommunicationTestTest, OneReadAtATimeWhileTheLoginIsPending)
{
    ASSERT_TRUE(connectToSim({"--password", LoginPassword, "--stale-confirms"}));
    constexpr int KeepAliveMs = 100;
    session->SetTelnetTimers(KeepAliveMs, NoTimerMs);
    int logins = 0;
    QObject::connect(session.get(), &TServerSession::loginResult, session.get(),
                     [&logins](TServerSession::LoginOutcome, int) { ++logins; });
    bool refusalsExpected = true;
    QObject::connect(session.get(), &TServerSession::eventReceived, session.get(),
                     [&](const std::shared_ptr<const TDecodedEvent> &event, const QByteArray &) {
                         if (event->As<TCfmOnIlLegalRequest>())
                             refusalsExpected = refusalsExpected && session->IsRefusalBeforeLogin(*event);
                     });
    ASSERT_TRUE(session->StartCommunicationTest());
    // Many keep-alive periods, less than one resend period of the test.
    ASSERT_TRUE(waitFor([&] { return countOf(received, Control, CfmOnIlLegalRequest) >= 1; }));
    pump(TStartupTest::ResendPeriodMs / 2);
    EXPECT_EQ(countOf(sent, SystemOptions, DateAndTimeReadReq), 1);
    EXPECT_TRUE(refusalsExpected);
    // The stale accepted confirm and date and time confirm neither log in
    // nor answer the test.
    EXPECT_EQ(logins, 0);
    EXPECT_TRUE(session->IsLoginPending());
    EXPECT_TRUE(session->IsCommunicationTestRunning());
}
