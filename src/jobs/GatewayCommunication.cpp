/*
 * Matches confirms to the request a job is waiting on. The job thread arms an (event, sub-event)
 * pair and optional filter under m_lock, sends, then waits on m_wake; the user-interface thread's
 * ReceiveEvent queues each matching event and wakes it. A single expectation disarms on its first
 * match, a series stays armed until ClearExpectation or a timeout. checkTaken turns a missing or
 * mismatched confirm into EJobStepFailed, and ExchangeOrSkip and RunSequence build the skip and
 * stop conventions on that exception.
 */
#include "jobs/GatewayCommunication.h"

#include "events/EventMessagesGateway.h"

void TGatewayCommunication::ReceiveEvent(const TSharedEvent &event)
{
    {
        std::lock_guard lock(m_lock);
        // A default pair means nothing is armed, the state ClearExpectation, a timeout and a
        // single match leave behind.
        if (m_awaited == TConfirmPair {} || event->Event != m_awaited.Event
            || event->SubEvent != m_awaited.SubEvent)
            return;
        // The filter runs with m_lock held, so it must not call back into this object's locking
        // methods.
        if (m_filter && !m_filter(*event))
            return;
        // Past the cap the confirm is dropped and the waiter is not woken for it.
        if (m_confirms.size() >= MaxQueuedConfirms) {
            qCWarning(lcJobs) << objectName() << "drops a confirm beyond" << MaxQueuedConfirms;
            return;
        }
        m_confirms.push_back(event);
        // A single expectation disarms at once, so a duplicate of the same confirm is not queued
        // as well.
        if (!m_series)
            m_awaited = {};
    }
    // Notified after the lock is released, so the woken job thread need not wait for the lock
    // again.
    m_wake.notify_all();
}

void TGatewayCommunication::arm(std::uint8_t event, std::uint8_t subEvent, TConfirmFilter filter, bool series)
{
    std::lock_guard lock(m_lock);
    m_awaited = {event, subEvent};
    m_filter = std::move(filter);
    m_series = series;
    // Emptying the queue here drops confirms left over from an earlier step.
    m_confirms.clear();
}

void TGatewayCommunication::ExpectConfirm(std::uint8_t event, std::uint8_t subEvent, TConfirmFilter filter)
{
    arm(event, subEvent, std::move(filter), false);
}

void TGatewayCommunication::ExpectSeries(std::uint8_t event, std::uint8_t subEvent, TConfirmFilter filter)
{
    arm(event, subEvent, std::move(filter), true);
}

void TGatewayCommunication::ClearExpectation()
{
    std::lock_guard lock(m_lock);
    m_awaited = {};
    m_filter = {};
    m_series = false;
    m_confirms.clear();
}

TConfirmPair TGatewayCommunication::Expected() const
{
    std::lock_guard lock(m_lock);
    return m_awaited;
}

TSharedEvent TGatewayCommunication::WaitForConfirm()
{
    std::unique_lock lock(m_lock);
    // WaitLocked also returns on cancel; a confirm already queued is still taken then, otherwise
    // null is returned.
    if (!WaitLocked(lock, std::chrono::milliseconds(m_confirmTimeoutMs),
                    [this] { return !m_confirms.empty(); })) {
        // Disarmed, so a confirm arriving after the timeout is not queued for the next wait.
        m_awaited = {};
        m_filter = {};
        m_series = false;
        return nullptr;
    }
    TSharedEvent confirm = std::move(m_confirms.front());
    m_confirms.pop_front();
    return confirm;
}

TSharedEvent TGatewayCommunication::checkTaken(TSharedEvent confirm, TConfirmPair expected)
{
    // Null means the wait was cancelled or timed out; the message tells which.
    if (!confirm)
        throw EJobStepFailed(IsCancelled() ? "cancelled" : "no confirm in time");
    // The text comes from the confirm's own decode error; a pair that differs from the one
    // expected fails here too.
    if (confirm->Error || confirm->Event != expected.Event || confirm->SubEvent != expected.SubEvent)
        throw EJobStepFailed("confirm does not decode: " + confirm->ErrorText.toStdString());
    return confirm;
}

TSharedEvent TGatewayCommunication::Exchange(TEventNduPtr request, std::uint8_t confirmSubEvent,
                                             TConfirmFilter filter)
{
    return exchange(std::move(request), confirmSubEvent, std::move(filter), false);
}

TSharedEvent TGatewayCommunication::ExchangeSeries(TEventNduPtr request, std::uint8_t confirmSubEvent,
                                                   TConfirmFilter filter)
{
    return exchange(std::move(request), confirmSubEvent, std::move(filter), true);
}

TSharedEvent TGatewayCommunication::exchange(TEventNduPtr request, std::uint8_t confirmSubEvent,
                                             TConfirmFilter filter, bool series)
{
    // The confirm is expected under the request's own event code; the pair is read before the
    // request is moved away.
    const TConfirmPair expected {request->Event(), confirmSubEvent};
    // Armed before sending, so a confirm that arrives before SendNdu returns is already kept.
    arm(expected.Event, expected.SubEvent, std::move(filter), series);
    SendNdu(std::move(request));
    return checkTaken(WaitForConfirm(), expected);
}

TSharedEvent TGatewayCommunication::NextConfirm()
{
    // A series ended by a timeout is disarmed, so the next call fails here as "no series armed"
    // instead of waiting again.
    const TConfirmPair expected = Expected();
    if (expected == TConfirmPair {})
        throw EJobStepFailed("no series armed");
    return checkTaken(WaitForConfirm(), expected);
}

TSharedEvent TGatewayCommunication::ExchangeOrSkip(TEventNduPtr request, std::uint8_t confirmSubEvent,
                                                   TConfirmFilter filter)
{
    // After one failure no further request is sent; callers test Failed() for the final result.
    if (m_failed)
        return nullptr;
    try {
        return Exchange(std::move(request), confirmSubEvent, std::move(filter));
    } catch (const EJobStepFailed &failure) {
        qCInfo(lcJobs) << objectName() << "skips the remaining steps:" << failure.what();
        m_failed = true;
        return nullptr;
    }
}

bool TGatewayCommunication::RunSequence(const std::function<void()> &sequence)
{
    try {
        sequence();
        return true;
    } catch (const EJobStepFailed &failure) {
        qCInfo(lcJobs) << objectName() << "stops a read sequence:" << failure.what();
        // Leaves nothing armed and nothing queued for the next sequence.
        ClearExpectation();
        return false;
    }
}
