/*
 * Runs TStartupTest against a fake link that answers each request according to its send index
 * counted from the start of the current case. The checks cover the status in the done
 * notification, which is read while the job still exists, the typed outcome after the job has
 * ended, the number of requests sent, and how far apart the first two sends are. Destroying the
 * host mid-test must produce no notification.
 */
#include "JobTestSupport.h"

#include "jobs/JobNotification.h"
#include "jobs/JobReports.h"
#include "jobs/StartupTest.h"

#include <QElapsedTimer>

#include <atomic>
#include <map>
#include <optional>

namespace {

using JobNotification::WM_STARTUP_TEST_DONE;

// The job reads the decoded confirm, so the time must be one the server sends.
const TEventNdu DateAndTimeReadCfm = MakeNdu(0x24, 0x2E, {'2', '0', '2', '6', '-', '1', '2', '-', '1', '2',
                                                          ' ', '2', '2', ':', '0', '0', ':', '0', '0', 0});
// The status byte decides the job's reaction; the cases use 0, 1, 2 and 3.
TEventNdu PasswordCfm(std::uint8_t status)
{
    return MakeNdu(0x20, 0x23, {status});
}

class StartupTestTest : public JobHostTest
{
protected:
    void SetUp() override
    {
        JobHostTest::SetUp();
        clock.start();
        link.onSend = [this](const TEventNdu &request, int index) {
            {
                // timesLock guards sendTimes, which both this callback and gapBetweenFirstSends
                // touch.
                std::lock_guard lock(timesLock);
                sendTimes.push_back(clock.elapsed());
            }
            // Each send, including resends, must be the same request with no data.
            EXPECT_EQ(request.Event(), 0x24);
            EXPECT_EQ(request.SubEvent(), 0x2D);
            EXPECT_EQ(request.DataLength(), 0);
            // Subtracting baseIndex makes index 0 the first send of the current case.
            const auto answer = answers.find(index - baseIndex);
            if (answer != answers.end()) {
                for (const TEventNdu &ndu : answer->second)
                    offerLater(ndu);
            }
        };
    }

    qint64 gapBetweenFirstSends()
    {
        std::lock_guard lock(timesLock);
        // Returns -1 when fewer than two sends were seen.
        return sendTimes.size() < 2 ? -1 : sendTimes[1] - sendTimes[0];
    }

    // NDUs the fake server offers after the request of that index.
    std::map<int, std::vector<TEventNdu>> answers;
    // Sends before the current case.
    std::atomic<int> baseIndex {0};
    QElapsedTimer clock;
    std::mutex timesLock;
    std::vector<qint64> sendTimes;
};

TEST_F(StartupTestTest, StatusesFollowTheAnswersAndThePasswordOutcomes)
{
    struct Case
    {
        const char *name;
        std::map<int, std::vector<TEventNdu>> answers;
        int resendPeriodMs;
        std::uint8_t status;
        int sends;
    };
    const Case cases[] = {
        {"answered at once", {{0, {DateAndTimeReadCfm}}}, 3000, TStartupTest::Answered, 1},
        // Resends every period while nothing comes.
        {"answered on the third send", {{2, {DateAndTimeReadCfm}}}, 100, TStartupTest::Answered, 3},
        {"all tries used", {{0, {PasswordCfm(3)}}}, 3000, TStartupTest::PasswordTriesUsed, 1},
        // Accepted: resends at once, long before the period is over.
        {"accepted", {{0, {PasswordCfm(1)}}, {1, {DateAndTimeReadCfm}}}, 5000, TStartupTest::Answered, 2},
        // Rejected: waits a whole period without sending, then resends.
        {"rejected", {{0, {PasswordCfm(0)}}, {1, {DateAndTimeReadCfm}}}, 300, TStartupTest::Answered, 2},
        // An unknown password status leaves the test waiting.
        {"unknown status",
         {{0, {PasswordCfm(2)}}, {1, {DateAndTimeReadCfm}}},
         300,
         TStartupTest::Answered,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notifications.clear();
        answers = c.answers;
        const int sentBefore = link.sentCount();
        // baseIndex is set before the job starts, so the case's answers line up with its own
        // sends.
        baseIndex = sentBefore;
        {
            std::lock_guard lock(timesLock);
            sendTimes.clear();
        }
        auto test = std::make_unique<TStartupTest>();
        test->setResendPeriod(c.resendPeriodMs);
        int statusAtNotification = -1;
        // The status is read in the notification handler to check that the job can still be
        // reached there.
        const QMetaObject::Connection reader
            = QObject::connect(host.get(), &TJobHost::notification, host.get(), [&](int number, int, int) {
                  if (auto *job = qobject_cast<TStartupTest *>(host->Job(TJobKind::StartupTest));
                      job && number == WM_STARTUP_TEST_DONE)
                      statusAtNotification = job->status();
              });
        std::optional<TStartupTest::Status> outcome;
        QObject context;
        OnJobFinished<TStartupTest>(host.get(), &context,
                                    [&](const TJobResult &result, TStartupTest::Status status) {
                                        EXPECT_TRUE(result.Succeeded);
                                        outcome = status;
                                    });
        ASSERT_EQ(host->Start(std::move(test)), TJobHost::StartResult::Started);
        ASSERT_TRUE(waitForNotifications(1, 3000));
        EXPECT_EQ(notifications[0], (Notification {WM_STARTUP_TEST_DONE, 0, c.status}));
        // The job is still there when its notification is handled.
        EXPECT_EQ(statusAtNotification, c.status);
        ASSERT_TRUE(waitFor([&] { return !host->IsActive(TJobKind::StartupTest); }));
        QObject::disconnect(reader);
        // The typed outcome says the same once the job is gone.
        EXPECT_EQ(outcome, std::optional(TStartupTest::Status(c.status)));
        EXPECT_EQ(link.sentCount() - sentBefore, c.sends);
        // Only the two-send Answered cases check timing. "accepted" must resend within the period,
        // while the others wait at least the whole period: for "rejected", the gap must be 300 ms
        // or more.
        if (c.status == TStartupTest::Answered && c.sends == 2) {
            const qint64 gap = gapBetweenFirstSends();
            if (std::string(c.name) == "accepted")
                EXPECT_LT(gap, c.resendPeriodMs);
            else
                EXPECT_GE(gap, c.resendPeriodMs);
        }
    }
}

TEST_F(StartupTestTest, TeardownEndsARunningTestWithoutANotification)
{
    // The host is destroyed while the job is waiting after its single send. The 20 ms pump lets
    // leftover queued events run, and they must produce neither a notification nor another send.
    host->Start(std::make_unique<TStartupTest>());
    ASSERT_TRUE(waitFor([&] { return link.sentCount() == 1; }));
    host.reset();
    pump(20);
    EXPECT_TRUE(notifications.empty());
    EXPECT_EQ(link.sentCount(), 1);
}

} // namespace
