/*
 * Runs a loop on the job thread that sends a date and time read and then waits up to the resend
 * period for a status, which the event path sets from the date and time confirm or from a password
 * confirm. A time-out turns into NoAnswer and another read. Answered or all tries used end the job
 * with a success notification carrying the status. The status and all flags are shared with the
 * event path under one lock.
 */
#include "jobs/StartupTest.h"

#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "jobs/JobNotification.h"

TStartupTest::TStartupTest()
    : TJob(TJobKind::StartupTest, JobNotification::WM_STARTUP_TEST_DONE, QStringLiteral("StartupTest"))
{
}

void TStartupTest::SetStatus(std::uint8_t status)
{
    {
        std::lock_guard lock(m_lock);
        m_status = status;
        m_signalled = true;
    }
    // Notified after the lock is released, so the woken test can take the lock at once.
    m_wake.notify_all();
}

std::uint8_t TStartupTest::status() const
{
    std::lock_guard lock(m_lock);
    return m_status;
}

bool TStartupTest::IsAwaitingAnswer() const
{
    std::lock_guard lock(m_lock);
    return m_awaitingAnswer;
}

void TStartupTest::ReceiveEvent(const TSharedEvent &event)
{
    if (event->As<TDateAndTimeReadCfm>()) {
        {
            std::lock_guard lock(m_lock);
            // m_requestSent is never cleared, so only confirms arriving before the very first read
            // are dropped.
            if (!m_requestSent)
                return;
        }
        SetStatus(Answered);
        return;
    }
    const auto *confirm = event->As<TEnterPassWordCfm>();
    if (!confirm)
        return;
    // An unknown password status is the main window's to report; it leaves
    // the test as it is.
    switch (confirm->Status) {
    case TEnterPassWordCfm::Accepted:
        SetStatus(PasswordAccepted);
        break;
    case TEnterPassWordCfm::NotAccepted:
        SetStatus(PasswordRejected);
        break;
    case TEnterPassWordCfm::AllTriesUsed:
        SetStatus(PasswordTriesUsed);
        break;
    default:
        break;
    }
}

std::vector<TConfirmPair> TStartupTest::AwaitedPairs() const
{
    return {{EventCodeOf<TDateAndTimeReadCfm>, TDateAndTimeReadCfm::SubEventCode}};
}

void TStartupTest::sendRequest()
{
    // Before sending: the answer may arrive before SendNdu returns.
    {
        std::lock_guard lock(m_lock);
        m_requestSent = true;
        m_awaitingAnswer = true;
    }
    SendNdu(Gateway().family<TSystemOptionsEventGateway>().DateAndTimeReadReq());
}

void TStartupTest::setAwaitingAnswer(bool awaiting)
{
    std::lock_guard lock(m_lock);
    m_awaitingAnswer = awaiting;
}

int TStartupTest::Execute()
{
    sendRequest();
    for (;;) {
        std::uint8_t status;
        {
            std::unique_lock lock(m_lock);
            // Waits until SetStatus has signalled or the period runs out; a false result while
            // cancelled ends the test without posting anything.
            if (!WaitLocked(lock, std::chrono::milliseconds(m_resendPeriodMs),
                            [this] { return m_signalled; })) {
                if (m_cancelled)
                    return 0;
                m_status = NoAnswer;
            }
            // Cleared so the next wait needs a fresh SetStatus; two statuses set between waits
            // leave only the later one seen.
            m_signalled = false;
            status = m_status;
        }
        ReportProgress(Status(status));
        // Example: the server stays silent for the first period, so NoAnswer is reported and a
        // read resent; its answer then gives Answered, which posts success with value 0.
        switch (status) {
        case Answered:
        case PasswordTriesUsed:
            setAwaitingAnswer(false);
            SetOutcome(Status(status));
            Post(JobNotification::Success, status);
            return 0;
        case NoAnswer:
        case PasswordAccepted:
            sendRequest();
            break;
        // If no password confirm comes within the next period, the time-out turns the status into
        // NoAnswer and a read is sent again.
        case PasswordRejected: // wait for the next try's outcome without sending
            setAwaitingAnswer(false);
            break;
        // A status outside the enum leaves the test waiting for the next one.
        default:
            break;
        }
    }
}
