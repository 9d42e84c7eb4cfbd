#include "jobs/GatewayCommunication.h"

#include "events/EventMessagesGateway.h"

void TGatewayCommunication::ReceiveNdu(const TEventNdu &record)
{
    {
        std::lock_guard lock(m_lock);
        if (m_awaited == TConfirmPair {} || record.Event() != m_awaited.Event
            || record.SubEvent() != m_awaited.SubEvent)
            return;
        if (m_filter && !m_filter(record))
            return;
        if (m_confirms.size() >= MaxQueuedConfirms) {
            qCWarning(lcJobs) << objectName() << "drops a confirm beyond" << MaxQueuedConfirms;
            return;
        }
        m_confirms.push_back(std::make_unique<TEventNdu>(record));
        if (!m_series)
            m_awaited = {};
    }
    m_wake.notify_all();
}

void TGatewayCommunication::arm(std::uint8_t event, std::uint8_t subEvent, TConfirmFilter filter, bool series)
{
    std::lock_guard lock(m_lock);
    m_awaited = {event, subEvent};
    m_filter = std::move(filter);
    m_series = series;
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

TEventNduPtr TGatewayCommunication::WaitForConfirm()
{
    std::unique_lock lock(m_lock);
    if (!WaitLocked(lock, std::chrono::milliseconds(m_confirmTimeoutMs),
                    [this] { return !m_confirms.empty(); })) {
        m_awaited = {};
        m_filter = {};
        m_series = false;
        return nullptr;
    }
    TEventNduPtr confirm = std::move(m_confirms.front());
    m_confirms.pop_front();
    return confirm;
}

TDecodedEventPtr TGatewayCommunication::decodeTaken(TEventNduPtr confirm, TConfirmPair expected)
{
    if (!confirm)
        throw EJobStepFailed(IsCancelled() ? "cancelled" : "no confirm in time");
    TDecodedEventPtr decoded = Gateway().DecodeNdu(*confirm);
    if (decoded->Error || decoded->Event != expected.Event || decoded->SubEvent != expected.SubEvent)
        throw EJobStepFailed("confirm does not decode: " + decoded->ErrorText.toStdString());
    return decoded;
}

TDecodedEventPtr TGatewayCommunication::Exchange(TEventNduPtr request, std::uint8_t confirmSubEvent,
                                                 TConfirmFilter filter)
{
    return exchange(std::move(request), confirmSubEvent, std::move(filter), false);
}

TDecodedEventPtr TGatewayCommunication::ExchangeSeries(TEventNduPtr request, std::uint8_t confirmSubEvent,
                                                       TConfirmFilter filter)
{
    return exchange(std::move(request), confirmSubEvent, std::move(filter), true);
}

TDecodedEventPtr TGatewayCommunication::exchange(TEventNduPtr request, std::uint8_t confirmSubEvent,
                                                 TConfirmFilter filter, bool series)
{
    const TConfirmPair expected {request->Event(), confirmSubEvent};
    arm(expected.Event, expected.SubEvent, std::move(filter), series);
    SendNdu(std::move(request));
    return decodeTaken(WaitForConfirm(), expected);
}

TDecodedEventPtr TGatewayCommunication::NextConfirm()
{
    const TConfirmPair expected = Expected();
    if (expected == TConfirmPair {})
        throw EJobStepFailed("no series armed");
    return decodeTaken(WaitForConfirm(), expected);
}

TDecodedEventPtr TGatewayCommunication::ExchangeOrSkip(TEventNduPtr request, std::uint8_t confirmSubEvent,
                                                       TConfirmFilter filter)
{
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
        ClearExpectation();
        return false;
    }
}
