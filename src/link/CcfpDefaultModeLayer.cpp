/*
 * Runs the CCFP default mode exchange on its own thread. run() resynchronises, then alternates two
 * cycles: a poll cycle, where the server's frames are acknowledged or asked again, and a send
 * cycle of send request, data frame and end of transmission when an NDU waits. Other threads feed
 * it through Enqueue, under m_queueLock, and AppendReceived, under m_receiveLock and signalled by
 * m_dataArrived. Each exchange clears the receive buffer, transmits, and waits until Recognise
 * names the answer or the adaptive timeout passes. Results go back through deliver, which posts
 * one drainDeliveries call to the thread the object lives in, where OnNdu and the notices fire.
 */
#include "CcfpDefaultModeLayer.h"

#include <QMetaObject>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDefaultMode, "halvo.link.defaultmode", QtInfoMsg)

namespace Frame = CcfpDefaultModeFrame;

namespace {

// The whole buffer must equal the expected bytes, so an answer with trailing bytes matches
// nothing: 06 00 is not ACK.
bool matches(std::span<const std::uint8_t> buffer, std::initializer_list<std::uint8_t> expected)
{
    return std::equal(buffer.begin(), buffer.end(), expected.begin(), expected.end());
}

bool isEndOfTransmission(std::span<const std::uint8_t> buffer)
{
    return buffer.size() == 3 && buffer[0] == Frame::Dle && buffer[1] == Frame::Etb;
}

} // namespace

TCcfpDefaultModeLayer::TCcfpDefaultModeLayer(QObject *parent) : TCcfpDefaultModeLayer(Timing {}, parent) { }

TCcfpDefaultModeLayer::TCcfpDefaultModeLayer(const Timing &timing, QObject *parent)
    : QThread(parent),
      m_timing(timing),
      m_pollWait(timing.IdlePollWaitMs),
      m_lastActivity(Clock::now()),
      m_lastAnswer(Clock::now()),
      m_responseTimeout(timing.InitialResponseTimeoutMs)
{
    // The connection is queued, so drainDeliveries runs in the thread the object lives in, and an
    // emit on the link thread does not call receivers there.
    connect(this, &TCcfpDefaultModeLayer::deliveriesPending, this, &TCcfpDefaultModeLayer::drainDeliveries,
            Qt::QueuedConnection);
}

TCcfpDefaultModeLayer::~TCcfpDefaultModeLayer()
{
    m_detached = true;
    Terminate();
    wait();
    // Pairs with the lock at the end of run(), so the thread sanitizer sees
    // the thread's last accesses ordered before the members go (QThread::wait
    // synchronises through Qt's own futexes, which it cannot see).
    std::lock_guard lock(m_queueLock);
}

TCcfpDefaultModeLayer::EnqueueResult TCcfpDefaultModeLayer::Enqueue(TNduBufferPtr ndu, bool switchesMode)
{
    // Null, empty and oversized NDUs are refused, as is any NDU once MaxQueued are waiting.
    if (!ndu || ndu->Length == 0 || ndu->Length > TNduBuffer::MaxLength) {
        qCWarning(lcDefaultMode) << "NDU of length" << (ndu ? ndu->Length : 0) << "refused";
        return EnqueueResult::BadLength;
    }
    {
        std::lock_guard lock(m_queueLock);
        if (m_queue.size() >= MaxQueued) {
            qCWarning(lcDefaultMode) << "send queue full, NDU refused";
            return EnqueueResult::QueueFull;
        }
        // Only the pointer is kept, and sendCycle compares it with the NDU just accepted. At most
        // one mode-switch NDU is tracked, and a later one replaces it.
        if (switchesMode)
            m_modeSwitchNdu = ndu.get();
        m_queue.push_back(std::move(ndu));
    }
    m_queueChanged.notify_one();
    return EnqueueResult::Queued;
}

void TCcfpDefaultModeLayer::AppendReceived(TByteView bytes)
{
    if (bytes.empty())
        return;
    {
        std::lock_guard lock(m_receiveLock);
        m_receiveBuffer.AppendBytes(bytes);
        // The flag is set under the same lock that exchange's wait predicate reads it under, so an
        // arrival is never missed.
        m_dataArrivedFlag = true;
    }
    m_dataArrived.notify_one();
}

void TCcfpDefaultModeLayer::Terminate()
{
    m_terminate = true;
    wakeWaiters();
}

void TCcfpDefaultModeLayer::Finish()
{
    m_finish = true;
    wakeWaiters();
}

void TCcfpDefaultModeLayer::wakeWaiters()
{
    // Take each lock once so a waiter between its test and its wait sees it.
    {
        std::lock_guard lock(m_queueLock);
    }
    m_queueChanged.notify_all();
    {
        std::lock_guard lock(m_receiveLock);
    }
    m_dataArrived.notify_all();
    {
        std::lock_guard lock(m_deliveryLock);
    }
    m_modeSwitchedRun.notify_all();
}

void TCcfpDefaultModeLayer::Release()
{
    {
        // Once this lock is taken, no transmit is inside OnTransmit, since transmit holds the lock
        // across the call; later transmits see m_detached.
        std::lock_guard lock(m_eventLock);
        m_detached = true;
    }
    Terminate();
    // Connected before the test below, so a thread finishing between the two is still caught by
    // isFinished, and a never-started one is deleted at once.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (isFinished() || !isRunning())
        deleteLater();
}

int TCcfpDefaultModeLayer::QueuedCount() const
{
    std::lock_guard lock(m_queueLock);
    return int(m_queue.size());
}

// A recognised answer faster than FastAnswerMs sets the timeout to that answer's time plus
// TimeoutMarginMs; a slower one keeps it. A miss adds MissStepMs while the timeout is below
// MissGrowthLimitMs. Were FastAnswerMs 100 and the margin 50, an answer in 30 ms would give 80 ms.
std::uint32_t TCcfpDefaultModeLayer::AdaptedTimeout(std::uint32_t timeoutMs, bool recognised,
                                                    std::uint32_t elapsedMs, const Timing &timing)
{
    if (recognised)
        return elapsedMs < timing.FastAnswerMs ? elapsedMs + timing.TimeoutMarginMs : timeoutMs;
    return timeoutMs < timing.MissGrowthLimitMs ? timeoutMs + timing.MissStepMs : timeoutMs;
}

TCcfpDefaultModeLayer::ExchangeResult TCcfpDefaultModeLayer::Recognise(ExchangeKind kind,
                                                                       std::span<const std::uint8_t> buffer,
                                                                       TNduBuffer *ndu,
                                                                       std::uint8_t *headerBit)
{
    // A data frame is only parsed once MinReceivedFrameSize bytes are in; an incomplete one is
    // NoAnswer, so the wait goes on.
    const auto dataFrame = [&]() -> ExchangeResult {
        if (buffer.size() < Frame::MinReceivedFrameSize)
            return NoAnswer;
        const Frame::ParseResult parsed = Frame::ParseFrame(buffer);
        switch (parsed.status) {
        case Frame::ParseResult::Incomplete:
            return NoAnswer;
        case Frame::ParseResult::Corrupted:
            return FrameCorrupted;
        case Frame::ParseResult::Received:
            *ndu = parsed.ndu;
            *headerBit = parsed.headerBit;
            return FrameReceived;
        }
        return NoAnswer;
    };

    // Each kind accepts its own answers. Anything else is NoAnswer, so more bytes may still
    // complete an answer before the deadline.
    switch (kind) {
    case Poll:
        if (matches(buffer, {Frame::Nak, 0x03}))
            return Refused;
        return dataFrame();
    case ChecksumError:
    case FrameAcknowledgement:
        // After an acknowledgement or a checksum error, the server either ends its turn or sends
        // the next or repeated frame.
        if (isEndOfTransmission(buffer))
            return EndOfTransmission;
        return dataFrame();
    case SendRequest:
        if (matches(buffer, {Frame::Ack}))
            return GoAhead;
        if (matches(buffer, {Frame::Nak, 0x00}) || matches(buffer, {Frame::Nak, 0x01}))
            return Refused;
        return NoAnswer;
    case Resynchronise:
        return isEndOfTransmission(buffer) ? EndOfTransmission : NoAnswer;
    case DataFrame:
        if (matches(buffer, {0x00, Frame::Ack}))
            return FrameAccepted;
        if (matches(buffer, {Frame::Nak, 0x02}))
            return Refused;
        return NoAnswer;
    }
    return NoAnswer;
}

void TCcfpDefaultModeLayer::run()
{
    pause(m_timing.StartPauseMs);
    markActivity();
    m_lastAnswer = Clock::now();
    resynchronise();

    bool firstPass = true;
    while (!terminating() && !finishing()) {
        // firstPass makes a poll cycle follow every send cycle, so the server gets its turn even
        // while an unsent NDU waits in m_current. Only with nothing current does the thread wait
        // up to m_pollWait for a queued NDU.
        if (!m_current || firstPass) {
            refreshPollWait();
            pollCycle();
            firstPass = false;
            if (!m_current && !terminating())
                m_current = takeFromQueue(m_pollWait);
            continue;
        }
        markActivity();
        const SendOutcome outcome = sendCycle();
        firstPass = true;
        // After a mode switch the thread waits for OnModeSwitched to have run, then ends.
        if (outcome == SendOutcome::ModeSwitch) {
            runModeSwitched();
            break;
        }
    }
    qCDebug(lcDefaultMode) << "link thread ends";
    std::lock_guard lock(m_queueLock);
    m_ended = true;
}

TCcfpDefaultModeLayer::ExchangeResult TCcfpDefaultModeLayer::exchange(ExchangeKind kind)
{
    {
        std::lock_guard lock(m_receiveLock);
        m_receiveBuffer.ClearBuffer();
        m_dataArrivedFlag = false;
    }

    switch (kind) {
    case Poll:
        transmit(Frame::Poll());
        break;
    case ChecksumError:
        pause(m_timing.ChecksumErrorPauseMs);
        transmit(Frame::ChecksumError());
        break;
    case FrameAcknowledgement:
        transmit(Frame::FrameAcknowledgement(m_receivedHeaderBit));
        break;
    case SendRequest:
        transmit(Frame::SendRequest());
        break;
    case Resynchronise:
        transmit(Frame::Resynchronise());
        break;
    case DataFrame:
        transmit(Frame::BuildFrame(std::span(m_current->Data.data(), m_current->Length)));
        break;
    }

    const Clock::time_point start = Clock::now();
    // The deadline is fixed here: bytes that arrive without completing an answer do not extend it.
    const Clock::time_point deadline = start + std::chrono::milliseconds(m_responseTimeout.load());
    ExchangeResult result = NoAnswer;
    auto received = std::make_unique<TNduBuffer>();
    std::uint8_t headerBit = 0;
    // Nothing is at stake in a resynchronisation: finishing ends its wait.
    const auto abandoned = [this, kind] { return terminating() || (kind == Resynchronise && finishing()); };
    {
        std::unique_lock lock(m_receiveLock);
        while (result == NoAnswer && !abandoned()) {
            // A false return means the deadline passed with no arrival, which leaves NoAnswer.
            if (!m_dataArrived.wait_until(lock, deadline, [&] { return m_dataArrivedFlag || abandoned(); }))
                break;
            if (abandoned())
                break;
            m_dataArrivedFlag = false;
            // Recognise sees everything received since the clear, so an answer split over several
            // arrivals is judged whole once complete.
            result = Recognise(kind, m_receiveBuffer.bytes(), received.get(), &headerBit);
        }
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    m_responseTimeout
        = AdaptedTimeout(m_responseTimeout.load(), result != NoAnswer, std::uint32_t(elapsed), m_timing);
    qCDebug(lcDefaultMode) << "exchange" << kind << "->" << result << "in" << elapsed << "ms";
    // An abandoned wait is not counted as server silence.
    if (!abandoned())
        noteAnswer(result);

    if (result == FrameReceived) {
        // The header bit is kept for the FrameAcknowledgement that echoes it in the next exchange.
        m_receivedHeaderBit = headerBit;
        deliver({DeliveryKind::Ndu, std::move(received), Received});
    }
    return result;
}

void TCcfpDefaultModeLayer::noteAnswer(ExchangeResult result)
{
    const Clock::time_point now = Clock::now();
    // Any answer rearms the report; silence is reported once, when SilenceReportMs have passed
    // since the last answer.
    if (result != NoAnswer) {
        m_lastAnswer = now;
        m_silenceReported = false;
        return;
    }
    if (m_silenceReported || now - m_lastAnswer < std::chrono::milliseconds(m_timing.SilenceReportMs))
        return;
    m_silenceReported = true;
    qCInfo(lcDefaultMode) << "no answer from the server for" << m_timing.SilenceReportMs << "ms";
    deliver({DeliveryKind::ServerSilent, {}, Received});
}

void TCcfpDefaultModeLayer::pollCycle()
{
    ExchangeResult r = exchange(Poll);
    // The server had data: each good frame is acknowledged, and each bad or missing answer is met
    // with a checksum error, until the server ends its turn with DLE ETB x.
    if (r == FrameReceived || r == FrameCorrupted) {
        while (r != EndOfTransmission) {
            if (terminating())
                return;
            if (r == FrameReceived) {
                r = exchange(FrameAcknowledgement);
                continue;
            }
            // A corrupted frame, or no or an unexpected answer after one.
            if (++m_checksumErrors >= ChecksumErrorLimit) {
                m_checksumErrors = 0;
                return;
            }
            r = exchange(ChecksumError);
        }
        markActivity();
        return;
    }
    // A NAK 03 to a poll needs no resynchronisation; no answer, or an unexpected one, does.
    if (r == Refused)
        return;
    resynchronise();
}

TCcfpDefaultModeLayer::SendOutcome TCcfpDefaultModeLayer::sendCycle()
{
    // Without a go-ahead the NDU stays in m_current and is tried again after the next poll.
    if (exchange(SendRequest) != GoAhead)
        return SendOutcome::NotSent;
    // Since when the frame has been rejected without a break.
    std::optional<Clock::time_point> rejectedSince;
    bool rejectionReported = false;
    bool accepted = false;
    for (;;) {
        const ExchangeResult r = exchange(DataFrame);
        if (r == FrameAccepted) {
            accepted = true;
            break;
        }
        if (terminating())
            break;
        if (r == Refused) {
            const Clock::time_point now = Clock::now();
            if (!rejectedSince) {
                rejectedSince = now;
                rejectionReported = false;
                m_rejecting = true;
            }
            // FramesRejected is delivered once per unbroken run of refusals lasting
            // RejectionReportMs.
            if (!rejectionReported
                && now - *rejectedSince >= std::chrono::milliseconds(m_timing.RejectionReportMs)) {
                rejectionReported = true;
                qCInfo(lcDefaultMode) << "frame rejected for" << m_timing.RejectionReportMs << "ms";
                deliver({DeliveryKind::FramesRejected, {}, Received});
            }
            pause(m_timing.RejectionPauseMs);
        } else {
            // Any other failure breaks the run of refusals; the frame is sent again without a new
            // send request.
            rejectedSince.reset();
            m_rejecting = false;
            if (r == NoAnswer)
                ++m_unansweredFrames;
        }
        if (terminating())
            break;
        // Finishing abandons the NDU, which stays in m_current.
        if (finishing()) {
            // Given up: the server gets its turn back.
            transmit(Frame::EndOfTransmission());
            break;
        }
    }
    m_rejecting = false;
    if (!accepted)
        return SendOutcome::NotSent;
    bool switchesMode = false;
    {
        // The pointer is read and cleared under m_queueLock, the lock Enqueue writes it under.
        std::lock_guard lock(m_queueLock);
        switchesMode = m_modeSwitchNdu == m_current.get();
        if (switchesMode)
            m_modeSwitchNdu = nullptr;
    }
    deliver({DeliveryKind::Ndu, std::move(m_current), Sent});
    // A mode-switch NDU is not followed by end of transmission; the thread leaves default mode
    // instead.
    if (switchesMode)
        return SendOutcome::ModeSwitch;
    transmit(Frame::EndOfTransmission());
    return SendOutcome::Sent;
}

void TCcfpDefaultModeLayer::resynchronise()
{
    // Repeats DLE ESC until the server answers DLE ETB x; exchange also ends a resynchronisation
    // wait early when finishing.
    while (!terminating() && !finishing() && exchange(Resynchronise) != EndOfTransmission) { }
}

void TCcfpDefaultModeLayer::markActivity()
{
    m_pollWait = 0;
    m_lastActivity = Clock::now();
}

void TCcfpDefaultModeLayer::refreshPollWait()
{
    // After IdleAfterMs without activity, the wait between polls becomes IdlePollWaitMs;
    // markActivity sets it back to zero, so the next poll then follows at once.
    if (Clock::now() - m_lastActivity > std::chrono::milliseconds(m_timing.IdleAfterMs))
        m_pollWait = m_timing.IdlePollWaitMs;
}

TNduBufferPtr TCcfpDefaultModeLayer::takeFromQueue(std::uint16_t waitMs)
{
    std::unique_lock lock(m_queueLock);
    // A notification from Enqueue ends the wait early; with waitMs 0 the queue is only checked.
    // Once finishing, queued NDUs are no longer taken.
    m_queueChanged.wait_for(lock, std::chrono::milliseconds(waitMs),
                            [this] { return !m_queue.empty() || terminating() || finishing(); });
    if (m_queue.empty() || terminating() || finishing())
        return {};
    TNduBufferPtr ndu = std::move(m_queue.front());
    m_queue.pop_front();
    return ndu;
}

void TCcfpDefaultModeLayer::transmit(const Frame::Bytes &bytes)
{
    if (bytes.empty())
        return;
    std::lock_guard lock(m_eventLock);
    if (m_detached || !OnTransmit)
        return;
    try {
        OnTransmit(this, bytes);
    } catch (...) {
        qCWarning(lcDefaultMode) << "exception from the transmit receiver discarded";
    }
}

void TCcfpDefaultModeLayer::deliver(Delivery delivery)
{
    bool post = false;
    {
        std::lock_guard lock(m_deliveryLock);
        m_deliveries.push_back(std::move(delivery));
        // Only the first delivery since the last drain posts a call. The drain clears
        // m_drainPosted under the same lock when it finds the queue empty, so a later delivery
        // posts again.
        post = !m_drainPosted;
        m_drainPosted = true;
    }
    if (post)
        emit deliveriesPending();
}

void TCcfpDefaultModeLayer::drainDeliveries()
{
    for (;;) {
        Delivery delivery;
        {
            std::lock_guard lock(m_deliveryLock);
            if (m_deliveries.empty()) {
                m_drainPosted = false;
                return;
            }
            delivery = std::move(m_deliveries.front());
            m_deliveries.pop_front();
        }
        switch (delivery.kind) {
        // NDUs leave the switch to reach OnNdu below; notices fire and the loop continues.
        case DeliveryKind::Ndu:
            break;
        case DeliveryKind::ServerSilent:
            fireNotice(OnServerSilent, "server-silent");
            continue;
        case DeliveryKind::FramesRejected:
            fireNotice(OnFramesRejected, "frames-rejected");
            continue;
        case DeliveryKind::ModeSwitched:
            fireNotice(OnModeSwitched, "mode-switched");
            {
                std::lock_guard lock(m_deliveryLock);
                m_modeSwitchedDone = true;
            }
            m_modeSwitchedRun.notify_all();
            continue;
        }
        // Without a receiver the NDU is simply released here.
        if (m_detached || !OnNdu)
            continue;
        try {
            OnNdu(this, std::move(delivery.ndu), delivery.direction);
        } catch (...) {
            qCWarning(lcDefaultMode) << "exception from the NDU receiver discarded";
        }
    }
}

void TCcfpDefaultModeLayer::fireNotice(const NoticeEvent &event, const char *name)
{
    if (m_detached || !event)
        return;
    try {
        event(this);
    } catch (...) {
        qCWarning(lcDefaultMode) << "exception from the" << name << "receiver discarded";
    }
}

void TCcfpDefaultModeLayer::runModeSwitched()
{
    deliver({DeliveryKind::ModeSwitched, {}, Received});
    std::unique_lock lock(m_deliveryLock);
    // The link thread waits until OnModeSwitched has run on the receiving thread, or until
    // termination, then stops itself.
    m_modeSwitchedRun.wait(lock, [this] { return m_modeSwitchedDone || terminating(); });
    m_terminate = true;
}

void TCcfpDefaultModeLayer::pause(std::uint32_t ms)
{
    std::unique_lock lock(m_queueLock);
    // This is an interruptible sleep: Enqueue's notifications do not end it; only Terminate,
    // Finish or the time running out do.
    m_queueChanged.wait_for(lock, std::chrono::milliseconds(ms),
                            [this] { return terminating() || finishing(); });
}
