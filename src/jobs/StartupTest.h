#pragma once

#include "jobs/Job.h"

#include <cstdint>

// The communication test run right after connecting: repeats the date and
// time read request until the server answers it, or until the password
// handling ends the test. Posts WM_STARTUP_TEST_DONE (code 0, value = the
// status) when it ends; the status tells the outcome.
class TStartupTest : public TJob
{
    Q_OBJECT

public:
    enum Status : std::uint8_t {
        Answered = 0,
        NoAnswer = 1,
        PasswordAccepted = 2,
        PasswordRejected = 3,
        PasswordTriesUsed = 4,
    };

    static constexpr TJobKind Kind = TJobKind::StartupTest;
    // Each status the test acts on while it runs, and the one it ends with.
    using Progress = Status;
    using Outcome = Status;

    static constexpr int ResendPeriodMs = 3000;

    TStartupTest();

    // The user-interface thread: stores the status and wakes the test.
    void SetStatus(std::uint8_t status);
    std::uint8_t status() const;
    // Whether a read of the test is out and neither answered nor given up
    // (a refused password makes the test wait without one). While it is,
    // nobody else needs to ask the server for the time.
    bool IsAwaitingAnswer() const;
    // Turns the date and time confirm and the password confirms into
    // statuses. A date and time confirm that comes before the test sent its
    // first read answers someone else's and is not taken.
    void ReceiveEvent(const TSharedEvent &event) override;
    std::vector<TConfirmPair> AwaitedPairs() const override;

    // Tests shorten the period.
    void setResendPeriod(int milliseconds) { m_resendPeriodMs = milliseconds; }

protected:
    int Execute() override;

private:
    void sendRequest();
    void setAwaitingAnswer(bool awaiting);

    // Under m_lock: the status and the one-count semaphore SetStatus releases.
    std::uint8_t m_status = Answered;
    bool m_signalled = false;
    bool m_requestSent = false;
    bool m_awaitingAnswer = false;

    int m_resendPeriodMs = ResendPeriodMs;
};
