/*
 * Exercises TGatewayCommunication jobs run by a TJobHost against a fake link. ScriptJob runs each
 * test's body as the job and exposes the exchange steps, while link.onSend and relay->later let
 * the test offer confirms from the user-interface thread at chosen moments. Gate holds the job
 * thread until the test opens it, so a confirm can be timed to land before a send returns or
 * between two steps. The tests pin down which confirm each wait takes, and how failures, timeouts,
 * cancellation and teardown end a job. They also cover how the host queues or ignores starts, and
 * that notifications reach the host thread in order.
 */
#include "JobTestSupport.h"
#include "TestTimings.h"

#include "jobs/JobNotification.h"

#include <QElapsedTimer>
#include <QThread>

#include "events/RequestError.h"
#include "events/SharedEventDataGateway.h"

#include <atomic>
#include <condition_variable>
#include <new>
#include <stdexcept>

namespace {

using namespace JobNotification;

// Control family codes: the password request and its confirm, whose one data
// byte the tests use as a key or a value.
constexpr std::uint8_t Control = 0x20;
constexpr std::uint8_t Request = 0x25;
constexpr std::uint8_t Confirm = 0x23;
// One short confirm wait shared by the timeout cases, so they end quickly.
constexpr int ShortTimeoutMs = TestTimings::ConfirmTimeoutMs;

TEventNduPtr NewRequest()
{
    return TEccfpBaseEvent::NewNdu(Control, Request, 0);
}

// Reads the status byte of a decoded password confirm; std::get throws bad_variant_access if the
// payload holds another type.
int ValueOf(const TDecodedEvent &event)
{
    return std::get<TEnterPassWordCfm>(event.Payload).Status;
}

// A job running the test's body; exposes the steps.
class ScriptJob : public TGatewayCommunication
{
public:
    using Body = std::function<int(ScriptJob &)>;

    // By default the job declares the Control/Confirm pair as awaited.
    // JobsAwaitingTheSameConfirmRunOneAfterTheOther shows the host holding back a second job that
    // declares the same pair.
    ScriptJob(TJobKind kind, int number, Body body, std::vector<TConfirmPair> awaited = {{Control, Confirm}})
        : TGatewayCommunication(kind, number, QStringLiteral("Script")),
          m_body(std::move(body)),
          m_awaited(std::move(awaited))
    {
    }

    std::vector<TConfirmPair> AwaitedPairs() const override { return m_awaited; }

    using TGatewayCommunication::Exchange;
    using TGatewayCommunication::ExchangeOrSkip;
    using TGatewayCommunication::ExchangeSeries;
    using TGatewayCommunication::ExpectSeries;
    using TGatewayCommunication::Failed;
    using TGatewayCommunication::NextConfirm;
    using TGatewayCommunication::RunSequence;
    using TGatewayCommunication::WaitForConfirm;
    void post(int code, int value = 0) { Post(code, value); }

protected:
    // Execute only calls the body, so anything the body throws leaves through Execute, which the
    // failure-reason tests rely on.
    int Execute() override { return m_body(*this); }

private:
    Body m_body;
    std::vector<TConfirmPair> m_awaited;
};

// A gate the job thread waits at until the test opens it.
class Gate
{
public:
    // Sets the flag under the lock and notifies after releasing it. The flag never resets, so
    // every pass after open returns at once.
    void open()
    {
        {
            std::lock_guard lock(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Waits until the gate is opened or the timeout passes; false means it timed out.
    bool pass(int timeoutMs = 5000)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

class GatewayCommunicationTest : public JobHostTest
{
protected:
    // Every job built here carries WM_USER_READ, so tests tell its notifications apart by code and
    // value.
    std::unique_ptr<ScriptJob> job(ScriptJob::Body body, TJobKind kind = TJobKind::User,
                                   int timeoutMs = ShortTimeoutMs)
    {
        auto made = std::make_unique<ScriptJob>(kind, WM_USER_READ, std::move(body));
        made->setConfirmTimeout(timeoutMs);
        return made;
    }
};

TEST_F(GatewayCommunicationTest, ConfirmArrivingBeforeSendReturnsIsTaken)
{
    // The confirm is offered on the user-interface thread while the job is
    // still inside SendNdu.
    Gate offered;
    // The job thread stays inside the send until the user-interface thread has handed the confirm
    // to the host. The confirm therefore reaches the host before the send returns, and Exchange
    // must still return it.
    link.onSend = [&](const TEventNdu &, int) {
        relay->later([&] {
            host->Receive(MakeNdu(Control, Confirm, {7}));
            offered.open();
        });
        ASSERT_TRUE(offered.pass());
    };
    host->Start(job([](ScriptJob &self) {
        self.post(Success, ValueOf(*self.Exchange(NewRequest(), Confirm)));
        return 0;
    }));
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_EQ(notifications[0], (Notification {WM_USER_READ, Success, 7}));
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(GatewayCommunicationTest, SeriesSentInOneBurstIsFullyReceived)
{
    constexpr int Shelves = 8;
    link.onSend = [&](const TEventNdu &, int) {
        // All eight confirms reach the host in one queued call after the single request.
        relay->later([&] {
            for (int shelf = 1; shelf <= Shelves; ++shelf)
                host->Receive(MakeNdu(Control, Confirm, {std::uint8_t(shelf)}));
        });
    };
    host->Start(job([](ScriptJob &self) {
        int expected = 1;
        // ExchangeSeries returns the first confirm and NextConfirm each following one. expected
        // ends at 9, so the posted value is 8, and inOrder holds only if every confirm came in the
        // order offered.
        bool inOrder = ValueOf(*self.ExchangeSeries(NewRequest(), Confirm)) == expected;
        while (++expected <= Shelves)
            inOrder = inOrder && ValueOf(*self.NextConfirm()) == expected;
        self.post(inOrder ? Success : Failure, expected - 1);
        return 0;
    }));
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_EQ(notifications[0], (Notification {WM_USER_READ, Success, Shelves}));
    EXPECT_EQ(link.sentCount(), 1);
}

TEST_F(GatewayCommunicationTest, LateOrRepeatedConfirmIsNotTakenByTheNextWait)
{
    struct Case
    {
        const char *name;
        // What the fake server answers to the first request.
        std::vector<std::uint8_t> firstAnswers;
        // Offered while the job is between the two steps.
        bool lateAnswer;
        int firstOutcome;
    };
    // In "late" the first request gets no answer, so the first step fails on timeout, and a
    // confirm with value 1 arrives between the steps. In "twice" the first request is answered
    // twice with 1. Either way the second wait must take the 2 answered to the second request, not
    // the stray 1.
    const Case cases[] = {
        {"late", {}, true, Failure},
        {"twice", {1, 1}, false, Success},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notifications.clear();
        Gate betweenSteps;
        Gate resume;
        link.onSend = [&](const TEventNdu &, int index) {
            const std::vector<std::uint8_t> answers
                = index == 0 ? c.firstAnswers : std::vector<std::uint8_t> {2};
            relay->later([this, answers] {
                for (std::uint8_t answer : answers)
                    host->Receive(MakeNdu(Control, Confirm, {answer}));
            });
        };
        const int sentBefore = link.sentCount();
        host->Start(job([&](ScriptJob &self) {
            // RunSequence reports whether the step succeeded instead of ending the body, so the
            // body goes on to the second step after a failure.
            const bool first = self.RunSequence([&] { self.Exchange(NewRequest(), Confirm); });
            self.post(first ? Success : Failure);
            betweenSteps.open();
            resume.pass();
            self.post(Success, ValueOf(*self.Exchange(NewRequest(), Confirm)));
            return 0;
        }));
        ASSERT_TRUE(waitFor([&] { return notifications.size() == 1; }));
        ASSERT_TRUE(betweenSteps.pass());
        if (c.lateAnswer)
            host->Receive(MakeNdu(Control, Confirm, {1}));
        // Gives the late confirm time to reach the host before the job enters its second wait.
        pump(20);
        resume.open();
        ASSERT_TRUE(waitForNotifications(2));
        EXPECT_EQ(notifications[0].code, c.firstOutcome);
        EXPECT_EQ(notifications[1], (Notification {WM_USER_READ, Success, 2}));
        EXPECT_EQ(link.sentCount() - sentBefore, 2);
        // The next case's start would be ignored while this user job is still active.
        ASSERT_TRUE(waitFor([&] { return !host->IsActive(TJobKind::User); }));
    }
}

TEST_F(GatewayCommunicationTest, UnansweredFirstRequestFailsAfterTheTimeoutAndSendsNothingMore)
{
    QElapsedTimer clock;
    clock.start();
    // Only the first request goes out: after its confirm wait runs out the job ends with Failure
    // and value 0, and the body's Success is never posted.
    host->Start(job([](ScriptJob &self) {
        for (int i = 0; i < 3; ++i)
            self.Exchange(NewRequest(), Confirm);
        self.post(Success);
        return 0;
    }));
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_GE(clock.elapsed(), ShortTimeoutMs);
    EXPECT_EQ(notifications[0], (Notification {WM_USER_READ, Failure, 0}));
    ASSERT_TRUE(waitFor([&] { return !host->IsActive(TJobKind::User); }));
    EXPECT_EQ(link.sentCount(), 1);
}

TEST_F(GatewayCommunicationTest, SkipConventionSendsNothingAfterTheFirstFailure)
{
    host->Start(job([](ScriptJob &self) {
        // ExchangeOrSkip does not end the body on failure: after the first timeout the other two
        // calls send nothing, and the body posts Failure itself because Failed() is true.
        for (int i = 0; i < 3; ++i)
            self.ExchangeOrSkip(NewRequest(), Confirm);
        self.post(self.Failed() ? Failure : Success);
        return 0;
    }));
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_EQ(notifications[0].code, Failure);
    EXPECT_EQ(link.sentCount(), 1);
}

TEST_F(GatewayCommunicationTest, SecondStartOfARunningClassIsIgnored)
{
    Gate finish;
    auto body = [&](ScriptJob &self) {
        finish.pass();
        self.post(Success);
        return 0;
    };
    // A second job of the same kind, started while the first waits at the gate, is ignored and its
    // body never runs, so only one notification arrives.
    EXPECT_EQ(host->Start(job(body)), TJobHost::StartResult::Started);
    EXPECT_EQ(host->Start(job(body)), TJobHost::StartResult::Ignored);
    finish.open();
    ASSERT_TRUE(waitFor([&] { return !host->IsActive(TJobKind::User); }));
    pump(50);
    EXPECT_EQ(notifications.size(), 1u);
    // Once it has ended the class can start again.
    EXPECT_EQ(host->Start(job(body)), TJobHost::StartResult::Started);
    ASSERT_TRUE(waitForNotifications(2));
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(GatewayCommunicationTest, JobsAwaitingTheSameConfirmRunOneAfterTheOther)
{
    link.onSend = [&](const TEventNdu &, int index) {
        offerLater(MakeNdu(Control, Confirm, {std::uint8_t(10 + index)}));
    };
    auto body = [](ScriptJob &self) {
        self.post(Success, ValueOf(*self.Exchange(NewRequest(), Confirm)));
        return 0;
    };
    std::vector<int> waiting;
    // jobWaiting reports the kind of each job the host holds back.
    QObject::connect(host.get(), &TJobHost::jobWaiting, host.get(),
                     [&](int kind) { waiting.push_back(kind); });
    auto first = job(body, TJobKind::User);
    // This job is of another kind but awaits the same Control/Confirm pair, so it is queued as
    // Waiting and runs after the first. The values 10 and 11 come from send indices 0 and 1, which
    // shows the order.
    auto second = std::make_unique<ScriptJob>(TJobKind::PpStatistic, WM_PP_STATISTIC, body);
    EXPECT_EQ(host->Start(std::move(first)), TJobHost::StartResult::Started);
    EXPECT_EQ(host->Start(std::move(second)), TJobHost::StartResult::Waiting);
    EXPECT_TRUE(host->IsWaiting(TJobKind::PpStatistic));
    EXPECT_EQ(waiting, std::vector<int> {int(TJobKind::PpStatistic)});
    ASSERT_TRUE(waitForNotifications(2));
    EXPECT_EQ(notifications[0], (Notification {WM_USER_READ, Success, 10}));
    EXPECT_EQ(notifications[1], (Notification {WM_PP_STATISTIC, Success, 11}));
}

TEST_F(GatewayCommunicationTest, KeyFilterSkipsConfirmsForAnotherKeyAndAFailingOfferHarmsNoOther)
{
    // The filter of the job offered first throws; the second job still gets
    // the confirm, and its own filter picks the one with its key.
    link.onSend = [&](const TEventNdu &, int) {
        offerLater(MakeNdu(Control, Confirm, {2}));
        offerLater(MakeNdu(Control, Confirm, {3}));
    };
    Gate armed;
    // This job declares no awaited pairs but registers a series filter that throws on every
    // confirm; it is still waiting when the test cancels it.
    auto throwing = std::make_unique<ScriptJob>(
        TJobKind::InstallationSummary, WM_INSTALLATION_SUMMARY_DONE,
        [&](ScriptJob &self) {
            self.ExpectSeries(Control, Confirm,
                              [](const TDecodedEvent &) -> bool { throw std::runtime_error("bad"); });
            armed.open();
            self.WaitForConfirm();
            return 0;
        },
        std::vector<TConfirmPair> {});
    host->Start(std::move(throwing));
    ASSERT_TRUE(armed.pass());
    host->Start(job(
        [](ScriptJob &self) {
            // The key filter skips the confirm with 2 and takes the one with 3; 2000 ms leaves
            // room for both offers.
            auto confirm = self.Exchange(NewRequest(), Confirm,
                                         [](const TDecodedEvent &event) { return ValueOf(event) == 3; });
            self.post(Success, ValueOf(*confirm));
            return 0;
        },
        TJobKind::User, 2000));
    ASSERT_TRUE(waitFor([&] {
        return std::find_if(notifications.begin(), notifications.end(),
                            [](const Notification &n) { return n.number == WM_USER_READ; })
            != notifications.end();
    }));
    EXPECT_NE(std::find(notifications.begin(), notifications.end(), Notification {WM_USER_READ, Success, 3}),
              notifications.end());
    host->Cancel(TJobKind::InstallationSummary);
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(GatewayCommunicationTest, NotificationsArriveInPostingOrderOnTheHostThread)
{
    constexpr int Progress = 200;
    std::vector<bool> onHostThread;
    // The slot runs with the host as context and records whether each call came on the host's
    // thread; every entry must be true.
    QObject::connect(host.get(), &TJobHost::notification, host.get(), [&](int, int, int) {
        onHostThread.push_back(QThread::currentThread() == host->thread());
    });
    host->Start(job([](ScriptJob &self) {
        for (int ppid = 1; ppid <= Progress; ++ppid)
            self.post(EntryStored, ppid);
        self.post(Success);
        return 0;
    }));
    ASSERT_TRUE(waitForNotifications(Progress + 1));
    // 200 EntryStored notifications with values 1 to 200 must arrive in posting order, then
    // Success.
    for (int i = 0; i < Progress; ++i)
        ASSERT_EQ(notifications[i], (Notification {WM_USER_READ, EntryStored, i + 1}));
    EXPECT_EQ(notifications.back().code, Success);
    EXPECT_TRUE(std::all_of(onHostThread.begin(), onHostThread.end(), [](bool b) { return b; }));
}

TEST_F(GatewayCommunicationTest, TeardownCancelsAWaitingJobWhichSendsNothingMore)
{
    std::atomic<bool> cancelledSeen {false};
    host->Start(job(
        [&](ScriptJob &self) {
            // This wait uses the full default confirm time, long enough for the test to destroy
            // the host while the job is still in it.
            self.RunSequence([&] { self.Exchange(NewRequest(), Confirm); });
            cancelledSeen = self.IsCancelled();
            // Whatever a cancelled job still tries to send does not leave.
            self.RunSequence([&] { self.Exchange(NewRequest(), Confirm); });
            self.post(Failure);
            return 0;
        },
        TJobKind::User, TGatewayCommunication::ConfirmTimeoutMs));
    ASSERT_TRUE(waitFor([&] { return link.sentCount() == 1; }));
    // Destroying the host cancels the waiting job. cancelledSeen is already true once reset
    // returns, so teardown waits for the body to get past its first step.
    host.reset();
    EXPECT_TRUE(cancelledSeen);
    EXPECT_EQ(link.sentCount(), 1);
    pump(50);
    // Not even the Failure the body posts after cancellation is delivered.
    EXPECT_TRUE(notifications.empty());
}

TEST_F(GatewayCommunicationTest, EveryWayOutOfABodyPostsTheFailureWithItsReason)
{
    struct Case
    {
        std::function<void()> fault;
        QString reason;
    };
    // Each kind of exception becomes Failure with value 0 plus a reason. The reason is the
    // exception's own text, "out of memory" for bad_alloc, or "unknown error" for a thrown value
    // that is not an exception.
    const Case cases[] = {
        {[] { throw ERequestError("Password too long!"); }, "Password too long!"},
        {[] { throw EConvertError("'x' is not a valid integer value."); },
         "'x' is not a valid integer value."},
        {[] { throw std::bad_alloc(); }, "out of memory"},
        {[] { throw std::logic_error("broken"); }, "broken"},
        {[] { throw 42; }, "unknown error"},
    };
    std::vector<QString> reasons;
    // jobFailed must come before the Failure notification it explains, so at each signal the
    // notifications received equal the reasons already recorded.
    QObject::connect(host.get(), &TJobHost::jobFailed, host.get(), [&](int kind, const QString &reason) {
        EXPECT_EQ(kind, int(TJobKind::User));
        // Before the notification it explains.
        EXPECT_EQ(notifications.size(), reasons.size());
        reasons.push_back(reason);
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        const std::size_t before = notifications.size();
        host->Start(job([&c](ScriptJob &) -> int {
            c.fault();
            return 0;
        }));
        ASSERT_TRUE(waitForNotifications(before + 1));
        EXPECT_EQ(notifications.back(), (Notification {WM_USER_READ, Failure, 0}));
        EXPECT_EQ(reasons.back(), c.reason);
        ASSERT_TRUE(waitForJobsToEnd());
        // Exactly one notification per failing job, even after the job has ended.
        EXPECT_EQ(notifications.size(), before + 1);
    }
    // A body that finishes posts what it posts, with no reason.
    host->Start(job([](ScriptJob &self) {
        self.post(Failure, 3);
        return 0;
    }));
    ASSERT_TRUE(waitForJobsToEnd());
    EXPECT_EQ(notifications.back(), (Notification {WM_USER_READ, Failure, 3}));
    // A Failure the body posts itself emits no jobFailed, so only the five exception cases left a
    // reason.
    EXPECT_EQ(reasons.size(), std::size(cases));
}

TEST_F(GatewayCommunicationTest, RequestThatCannotBeSentFailsItsStepAtOnce)
{
    // Every send throws. The step fails at once with "send failed: " followed by the exception
    // text, well before the 60-second confirm wait, and the second request is never sent.
    link.onSend = [](const TEventNdu &, int) { throw std::runtime_error("the port failed a write"); };
    QString reason;
    QObject::connect(host.get(), &TJobHost::jobFailed, host.get(),
                     [&](int, const QString &why) { reason = why; });
    // The confirm wait is far longer than the notification wait: the step
    // fails without it.
    host->Start(job(
        [](ScriptJob &self) {
            self.Exchange(NewRequest(), Confirm);
            self.Exchange(NewRequest(), Confirm);
            self.post(Success);
            return 0;
        },
        TJobKind::User, 60000));
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_EQ(notifications[0], (Notification {WM_USER_READ, Failure, 0}));
    EXPECT_EQ(reason, "send failed: the port failed a write");
    EXPECT_EQ(link.sentCount(), 1);
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST(JobNotificationTest, FinalCodes)
{
    // Success and Failure are final for any job number and FlashCancelled ends a flash load.
    // FlashProgress, RestoreProgress and EntryStored are not final.
    EXPECT_TRUE(IsFinal(WM_RFP_CONFIG, Success));
    EXPECT_TRUE(IsFinal(WM_USER_READ, Failure));
    EXPECT_TRUE(IsFinal(WM_FLASH_LOADER, FlashCancelled));
    EXPECT_FALSE(IsFinal(WM_FLASH_LOADER, FlashProgress));
    EXPECT_FALSE(IsFinal(WM_USER_DATA_BACKUP, RestoreProgress));
    EXPECT_FALSE(IsFinal(WM_RFP_STATISTIC, EntryStored));
}

} // namespace
