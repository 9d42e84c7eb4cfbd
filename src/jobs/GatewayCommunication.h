#pragma once

#include "events/DecodedEvent.h"
#include "jobs/Job.h"

#include <deque>
#include <functional>

// Base of the jobs that run request/confirm exchanges. The job arms the pair
// of the confirm it waits for before it sends the request; the user-interface
// thread offers it every received NDU and it keeps each one that matches in
// its own queue, so a confirm arriving before SendNdu returns, or a series
// sent back to back, is never lost. Every wait ends after ConfirmTimeoutMs;
// there is no resend.
class TGatewayCommunication : public TJob
{
    Q_OBJECT

public:
    static constexpr int ConfirmTimeoutMs = 6000;
    // More confirms than this waiting in one series means the server floods;
    // the surplus is dropped.
    static constexpr std::size_t MaxQueuedConfirms = 8192;

    // Extra check on a matching confirm, for confirms that carry a key (PPID,
    // RFP number, shelf); runs on the user-interface thread.
    using TConfirmFilter = std::function<bool(const TDecodedEvent &)>;

    using TJob::TJob;

    // Keeps the event when it is the awaited confirm.
    void ReceiveEvent(const TSharedEvent &event) final;

    // Tests shorten the wait.
    void setConfirmTimeout(int milliseconds) { m_confirmTimeoutMs = milliseconds; }

protected:
    // Awaits one confirm: the first match disarms the pair. Anything taken
    // or queued before is dropped, so a late confirm of an earlier step is
    // never mistaken for this one.
    void ExpectConfirm(std::uint8_t event, std::uint8_t subEvent, TConfirmFilter filter = {});
    // Awaits a series: every match is queued until ClearExpectation.
    void ExpectSeries(std::uint8_t event, std::uint8_t subEvent, TConfirmFilter filter = {});
    void ClearExpectation();
    TConfirmPair Expected() const;

    // The next queued confirm, or nothing after ConfirmTimeoutMs or when the
    // job is cancelled. A timeout disarms the pair, so a confirm that comes
    // later is not taken by the next wait.
    TSharedEvent WaitForConfirm();

    // One step: arm, send, wait, decode. Throws EJobStepFailed when no
    // confirm comes in time or it decodes with an error.
    TSharedEvent Exchange(TEventNduPtr request, std::uint8_t confirmSubEvent, TConfirmFilter filter = {});
    // The same, arming a series; the further confirms come from NextConfirm.
    TSharedEvent ExchangeSeries(TEventNduPtr request, std::uint8_t confirmSubEvent,
                                TConfirmFilter filter = {});
    // The next confirm of the armed series, decoded; throws as Exchange does.
    TSharedEvent NextConfirm();

    // The skip convention: after one failed step the remaining steps send
    // nothing and return nothing; Failed() tells the final code.
    TSharedEvent ExchangeOrSkip(TEventNduPtr request, std::uint8_t confirmSubEvent,
                                TConfirmFilter filter = {});
    bool Failed() const { return m_failed; }
    // The stop convention: runs one read sequence; a failed step ends only
    // that sequence. Returns whether it completed.
    bool RunSequence(const std::function<void()> &sequence);

private:
    void arm(std::uint8_t event, std::uint8_t subEvent, TConfirmFilter filter, bool series);
    TSharedEvent checkTaken(TSharedEvent confirm, TConfirmPair expected);
    TSharedEvent exchange(TEventNduPtr request, std::uint8_t confirmSubEvent, TConfirmFilter filter,
                          bool series);

    // Under m_lock.
    TConfirmPair m_awaited;
    TConfirmFilter m_filter;
    bool m_series = false;
    std::deque<TSharedEvent> m_confirms;

    // Job thread only.
    int m_confirmTimeoutMs = ConfirmTimeoutMs;
    bool m_failed = false;
};
