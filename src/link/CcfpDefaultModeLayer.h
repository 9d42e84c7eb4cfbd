#pragma once

#include "foundation/ByteView.h"
#include "foundation/DynamicByteBuffer.h"
#include "link/CcfpDefaultModeFrame.h"
#include "link/NduBuffer.h"

#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcDefaultMode)

// Master side of CCFP default mode, running on its own thread (the link
// thread). The owner feeds it the received bytes (AppendReceived), hands it
// NDUs to send (Enqueue) and gets back the bytes to transmit (OnTransmit, on
// the link thread) and every NDU received or sent (OnNdu, on the thread that
// created the layer, in order).
//
// Created idle: bind the events, then start(). Events are read by the link
// thread, so they are bound before start() and never changed afterwards;
// Release() detaches them all at once.
class TCcfpDefaultModeLayer : public QThread
{
    Q_OBJECT

public:
    // The protocol's times. Tests shorten them; the tool uses the defaults.
    struct Timing
    {
        std::uint32_t InitialResponseTimeoutMs = 3000;
        // An answer faster than this sets the timeout to its time plus the margin.
        std::uint32_t FastAnswerMs = 50;
        std::uint32_t TimeoutMarginMs = 1000;
        // A miss below the limit adds one step.
        std::uint32_t MissStepMs = 500;
        std::uint32_t MissGrowthLimitMs = 3000;
        std::uint16_t IdlePollWaitMs = 700;
        std::uint32_t IdleAfterMs = 2500;
        std::uint32_t ChecksumErrorPauseMs = 200;
        // A rejected frame goes out again after this pause, not at once: a
        // server that rejects everything is not flooded.
        std::uint32_t RejectionPauseMs = 200;
        std::uint32_t StartPauseMs = 500;
        // No answer at all for this long: OnServerSilent (the Telnet
        // watchdog's figure).
        std::uint32_t SilenceReportMs = 20000;
        // The same frame rejected for this long: OnFramesRejected (the jobs'
        // wait for a confirm).
        std::uint32_t RejectionReportMs = 6000;
    };

    enum ExchangeKind { Poll, ChecksumError, FrameAcknowledgement, SendRequest, Resynchronise, DataFrame };

    enum ExchangeResult : std::uint8_t {
        NoAnswer = 0,
        FrameReceived = 1,
        FrameCorrupted = 2,
        FrameAccepted = 3,
        GoAhead = 4,
        Refused = 5,
        EndOfTransmission = 6,
    };

    enum Direction : std::uint8_t { Sent = 0, Received = 1 };

    enum class EnqueueResult {
        Queued,
        // Length 0 (it would produce no frame and could never be accepted)
        // or beyond TNduBuffer::MaxLength.
        BadLength,
        // MaxQueued NDUs are already waiting.
        QueueFull,
    };

    static constexpr int MaxQueued = 1000;
    static constexpr std::uint8_t ChecksumErrorLimit = 3;

    using TransmitEvent = std::function<void(TCcfpDefaultModeLayer *sender, TByteView bytes)>;
    using NduEvent
        = std::function<void(TCcfpDefaultModeLayer *sender, TNduBufferPtr ndu, Direction direction)>;
    using ModeSwitchedEvent = std::function<void(TCcfpDefaultModeLayer *sender)>;
    using NoticeEvent = std::function<void(TCcfpDefaultModeLayer *sender)>;

    explicit TCcfpDefaultModeLayer(QObject *parent = nullptr);
    TCcfpDefaultModeLayer(const Timing &timing, QObject *parent = nullptr);
    // Asks the thread to end and joins it; every wait of the thread ends
    // when it is asked to, so this returns after the current step.
    ~TCcfpDefaultModeLayer() override;

    TransmitEvent OnTransmit;
    NduEvent OnNdu;
    ModeSwitchedEvent OnModeSwitched;
    // On the creating thread, once per episode: the server has not answered
    // for SilenceReportMs; the current data frame has been rejected for
    // RejectionReportMs. The link goes on trying either way.
    NoticeEvent OnServerSilent;
    NoticeEvent OnFramesRejected;

    // Any thread. Ownership passes to the layer; a refused NDU is released.
    // With switchesMode the NDU becomes the mode-switch NDU: once the server
    // has accepted it the layer reports it sent, fires OnModeSwitched and ends.
    EnqueueResult Enqueue(TNduBufferPtr ndu, bool switchesMode = false);
    // The owner's thread, with each chunk of received bytes.
    void AppendReceived(TByteView bytes);
    // Any thread: the thread finishes its current step and ends.
    void Terminate();
    // Any thread: the thread finishes the exchange in progress, so the server
    // is left with nothing unacknowledged, and ends. A received frame is
    // acknowledged and the server's end of transmission awaited; a frame of
    // the PC that is not accepted at once is given up with End of
    // transmission. Nothing new is polled or sent. The owner bounds the wait
    // (HasEnded) and calls Terminate when it runs out.
    void Finish();
    // Any thread: run() has returned.
    bool HasEnded() const { return m_ended.load(); }
    // The creating thread: detaches every event, asks the thread to end and
    // deletes the layer once it has ended. The caller must not touch it again.
    void Release();

    int QueuedCount() const;
    std::uint32_t ResponseTimeout() const { return m_responseTimeout.load(); }
    // Data frames sent again because no answer came: each may have reached
    // the server already, whose acceptance was lost. Link-quality figure.
    std::uint64_t UnansweredFrames() const { return m_unansweredFrames.load(); }
    // Any thread: the server rejected the last data frame sent (15 02).
    bool IsRejectingFrames() const { return m_rejecting.load(); }

    // The timeout after one exchange: recognised says whether an answer came,
    // elapsedMs how long the exchange took.
    static std::uint32_t AdaptedTimeout(std::uint32_t timeoutMs, bool recognised, std::uint32_t elapsedMs,
                                        const Timing &timing);

    // What the whole receive buffer answers to an exchange of the given kind;
    // NoAnswer while nothing is recognised yet. A received data frame's NDU
    // lands in *ndu and its header bit in *headerBit.
    static ExchangeResult Recognise(ExchangeKind kind, std::span<const std::uint8_t> buffer, TNduBuffer *ndu,
                                    std::uint8_t *headerBit);

signals:
    // The link thread has queued deliveries; connected on the creating
    // thread to drainDeliveries, so the queued call is set up there and the
    // link thread only posts it.
    void deliveriesPending();

protected:
    void run() override;

private:
    using Clock = std::chrono::steady_clock;

    enum class SendOutcome { NotSent, Sent, ModeSwitch };

    enum class DeliveryKind { Ndu, ModeSwitched, ServerSilent, FramesRejected };

    struct Delivery
    {
        DeliveryKind kind = DeliveryKind::Ndu;
        TNduBufferPtr ndu;
        Direction direction = Received;
    };

    ExchangeResult exchange(ExchangeKind kind);
    void pollCycle();
    SendOutcome sendCycle();
    void resynchronise();
    void markActivity();
    void refreshPollWait();
    TNduBufferPtr takeFromQueue(std::uint16_t waitMs);

    void transmit(const CcfpDefaultModeFrame::Bytes &bytes);
    void deliver(Delivery delivery);
    void drainDeliveries();
    void runModeSwitched();
    void fireNotice(const NoticeEvent &event, const char *name);
    void wakeWaiters();
    void noteAnswer(ExchangeResult result);
    bool terminating() const { return m_terminate.load(); }
    bool finishing() const { return m_finish.load(); }
    void pause(std::uint32_t ms);

    const Timing m_timing;

    // Queue lock: the send queue and the mode-switch mark.
    mutable std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::deque<TNduBufferPtr> m_queue;
    const TNduBuffer *m_modeSwitchNdu = nullptr;

    // Receive lock: the bytes received since the last sequence was sent.
    std::mutex m_receiveLock;
    std::condition_variable m_dataArrived;
    TDynamicByteBuffer m_receiveBuffer;
    bool m_dataArrivedFlag = false;

    // Delivery lock: NDUs on their way to the creating thread, in order.
    std::mutex m_deliveryLock;
    std::condition_variable m_modeSwitchedRun;
    std::deque<Delivery> m_deliveries;
    bool m_drainPosted = false;
    bool m_modeSwitchedDone = false;

    // Event lock: held while OnTransmit runs so Release() can detach safely.
    std::mutex m_eventLock;
    std::atomic<bool> m_detached {false};
    std::atomic<bool> m_terminate {false};
    std::atomic<bool> m_finish {false};
    std::atomic<bool> m_ended {false};
    std::atomic<bool> m_rejecting {false};

    // Link thread only.
    TNduBufferPtr m_current;
    std::uint16_t m_pollWait;
    Clock::time_point m_lastActivity;
    std::uint8_t m_checksumErrors = 0;
    std::uint8_t m_receivedHeaderBit = 0;
    Clock::time_point m_lastAnswer;
    bool m_silenceReported = false;
    std::atomic<std::uint32_t> m_responseTimeout;
    std::atomic<std::uint64_t> m_unansweredFrames {0};
};
