/*
 * Runs TCcfpDefaultModeLayer on its own thread against an in-process scripted server, checking the
 * byte sequences it transmits, the order and thread of its callbacks and its pauses. Each test
 * builds a layer with shortened timing and wraps it in a ScriptedPeer, whose script maps each
 * transmitted sequence to the server's answer. It binds OnNdu to record deliveries, starts the
 * thread and waits for an observable condition, then stops the link with stopLink before
 * comparing. The peer records every sequence in order under its lock. The callbacks are expected
 * on the creating thread, where a QCoreApplication made once per process receives what the link
 * thread posts.
 */
#include "link/CcfpDefaultModeLayer.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

using Bytes = std::vector<std::uint8_t>;
using Layer = TCcfpDefaultModeLayer;

namespace {

// The sequences the layer transmits, as the frame tests expect Poll, SendRequest, ChecksumError,
// Resynchronise and EndOfTransmission to build them; NothingToSend is the two-byte answer
// Recognise reads as a poll refusal.
const Bytes Poll {0x05, 0x31};
const Bytes SendRequest {0x05, 0x32};
const Bytes Nak {0x15, 0x02};
const Bytes Resync {0x10, 0x1B};
const Bytes Eot {0x10, 0x17, 0x00};
const Bytes NothingToSend {0x15, 0x03};

// Shrinks the timeouts and pauses to tens of milliseconds so each exchange completes quickly;
// StartPauseMs 0 sends the first resynchronisation at once. The report periods keep their
// defaults, and tests that rely on them set their own.
Layer::Timing fastTiming()
{
    Layer::Timing t;
    t.InitialResponseTimeoutMs = 150;
    t.TimeoutMarginMs = 150;
    t.MissStepMs = 50;
    t.MissGrowthLimitMs = 300;
    t.IdlePollWaitMs = 20;
    t.IdleAfterMs = 100;
    t.ChecksumErrorPauseMs = 30;
    t.RejectionPauseMs = 30;
    t.StartPauseMs = 0;
    return t;
}

// Copies the bytes into the fixed Data array; callers must keep to MaxLength, because std::copy
// does no bounds check.
TNduBufferPtr makeNdu(const Bytes &bytes)
{
    auto ndu = std::make_unique<TNduBuffer>();
    std::copy(bytes.begin(), bytes.end(), ndu->Data.begin());
    ndu->Length = std::uint16_t(bytes.size());
    return ndu;
}

// Ends the link thread and joins it. QThread::wait synchronises through
// Qt's own primitives, which the thread sanitizer cannot see; the queue lock,
// which the thread takes last, orders all it did before what follows here.
// Deliveries it queued before it ended are then handed out, so none is left
// to be discarded with the layer.
void stopLink(Layer &layer)
{
    layer.Terminate();
    layer.wait();
    layer.QueuedCount();
    QCoreApplication::sendPostedEvents(&layer);
}

// Plays the server in-process: answers each sequence the layer transmits,
// on the link thread, through a script the test supplies. Declared after
// the layer and the script's captures; it stops the link thread before the
// script and what it captured go, whichever way the test ends.
class ScriptedPeer
{
public:
    using Script = std::function<Bytes(const Bytes &sequence, int index)>;

    // OnTransmit runs on the link thread. The index is taken under the lock, so sequences() lists
    // transmissions in the order the script saw them. The script runs outside the lock, so a
    // thread calling sequences() is never held up for the length of a script. An empty answer
    // stands for silence and leaves the layer to wait out its response timeout.
    ScriptedPeer(Layer &layer, Script script) : m_layer(layer), m_script(std::move(script))
    {
        layer.OnTransmit = [this](Layer *sender, TByteView bytes) {
            const Bytes sequence(bytes.begin(), bytes.end());
            int index = 0;
            {
                std::lock_guard lock(m_lock);
                index = int(m_sequences.size());
                m_sequences.push_back(sequence);
            }
            const Bytes answer = m_script(sequence, index);
            sender->AppendReceived(answer);
        };
    }

    // Stopping the link here ensures no transmission reaches m_script or its captures after they
    // are gone; being declared after the layer and the captures, the peer is destroyed before
    // them.
    ~ScriptedPeer() { stopLink(m_layer); }
    ScriptedPeer(const ScriptedPeer &) = delete;
    ScriptedPeer &operator=(const ScriptedPeer &) = delete;

    std::vector<Bytes> sequences() const
    {
        std::lock_guard lock(m_lock);
        return m_sequences;
    }

private:
    Layer &m_layer;
    Script m_script;
    // Mutable so that the const sequences() can lock it.
    mutable std::mutex m_lock;
    std::vector<Bytes> m_sequences;
};

// One OnNdu call: the NDU's bytes, whether it was sent or received, and whether the call ran on
// the test's own thread.
struct Delivered
{
    Bytes ndu;
    Layer::Direction direction;
    bool onCreatingThread;
};

class DefaultModeLayerTest : public ::testing::Test
{
protected:
    // Cross-thread deliveries need a QCoreApplication; argc and argv are static because the
    // application keeps references to them for its whole life, and it is made only once however
    // many suites run.
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "link_default_mode_tests";
            static char *argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    void bindNdu(Layer &layer)
    {
        // m_delivered is appended without a lock; the tests check onCreatingThread, so every call
        // is expected on the test thread, the same one that reads the vector.
        layer.OnNdu = [this](Layer *, TNduBufferPtr ndu, Layer::Direction direction) {
            m_delivered.push_back({Bytes(ndu->Data.begin(), ndu->Data.begin() + ndu->Length), direction,
                                   QThread::currentThread() == QCoreApplication::instance()->thread()});
        };
    }

    static int countOf(const std::vector<Bytes> &sequences, const Bytes &wanted)
    {
        return int(std::count(sequences.begin(), sequences.end(), wanted));
    }

    std::vector<Delivered> m_delivered;
};

TEST_F(DefaultModeLayerTest, TypicalTrafficBothWays)
{
    Layer layer(fastTiming());
    bool serverHasNdu = true;
    bool pcNduSent = false;
    // The server holds one frame for the first poll and ends its turn with end of transmission
    // once the frame is acknowledged; it lets the PC send and accepts its frame with {0x00, 0x06}.
    // Any other sequence goes unanswered.
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        if (seq == Resync)
            return Eot;
        if (seq == Poll) {
            if (!serverHasNdu)
                return NothingToSend;
            serverHasNdu = false;
            return {0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x41};
        }
        if (seq == Bytes {0x80, 0x06})
            return Eot;
        if (seq == SendRequest)
            return {0x06};
        if (seq == Bytes {0x00, 0x01, 0x10, 0x10, 0x02, 0x10, 0x1E, 0x13}) {
            pcNduSent = true;
            return {0x00, 0x06};
        }
        return {};
    });
    bindNdu(layer);
    layer.start();
    ASSERT_TRUE(waitFor([&] { return m_delivered.size() == 1; }));
    // Queued from the test thread while the link runs, only after the server's frame is delivered,
    // so the send request comes in a later poll cycle.
    ASSERT_EQ(layer.Enqueue(makeNdu({0x01, 0x10, 0x02})), Layer::EnqueueResult::Queued);
    ASSERT_TRUE(waitFor([&] { return m_delivered.size() == 2; }));
    stopLink(layer);

    EXPECT_EQ(m_delivered[0].ndu, (Bytes {0x20, 0x21, 0x00}));
    EXPECT_EQ(m_delivered[0].direction, Layer::Received);
    EXPECT_EQ(m_delivered[1].ndu, (Bytes {0x01, 0x10, 0x02}));
    EXPECT_EQ(m_delivered[1].direction, Layer::Sent);
    EXPECT_TRUE(m_delivered[0].onCreatingThread && m_delivered[1].onCreatingThread);

    const std::vector<Bytes> seq = peer.sequences();
    ASSERT_GE(seq.size(), 5u);
    // Start-up resynchronisation, then the first poll fetches the frame.
    EXPECT_EQ(seq[0], Resync);
    EXPECT_EQ(seq[1], Poll);
    // The acknowledgement echoes the 0x80 header bit of the frame just received.
    EXPECT_EQ(seq[2], (Bytes {0x80, 0x06}));
    // The NDU goes out after a send request and is followed by end of transmission.
    const Bytes frame {0x00, 0x01, 0x10, 0x10, 0x02, 0x10, 0x1E, 0x13};
    const auto it = std::find(seq.begin(), seq.end(), frame);
    ASSERT_NE(it, seq.end());
    EXPECT_EQ(*(it - 1), SendRequest);
    ASSERT_NE(it + 1, seq.end());
    EXPECT_EQ(*(it + 1), Eot);
    // Accepted at the first try, so the frame goes out exactly once.
    EXPECT_EQ(countOf(seq, frame), 1);
    EXPECT_TRUE(pcNduSent);
}

TEST_F(DefaultModeLayerTest, CorruptedFrameIsAskedForAgainAfterAPause)
{
    Layer layer(fastTiming());
    int framesSent = 0;
    std::chrono::steady_clock::time_point corruptAt, nakAt;
    // The first poll gets a frame whose checksum 0x40 misses the sum 0x41; the checksum error gets
    // the good frame. Both moments are stamped on the link thread and read only after stopLink has
    // joined it.
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        if (seq == Resync || seq == Bytes {0x80, 0x06})
            return Eot;
        if (seq == Poll && framesSent == 0) {
            ++framesSent;
            corruptAt = std::chrono::steady_clock::now();
            return {0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x40};
        }
        if (seq == Nak && framesSent == 1) {
            ++framesSent;
            nakAt = std::chrono::steady_clock::now();
            return {0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x41};
        }
        return NothingToSend;
    });
    bindNdu(layer);
    layer.start();
    // The acknowledgement may reach the peer after the NDU was delivered.
    ASSERT_TRUE(waitFor([&] { return m_delivered.size() == 1 && peer.sequences().size() >= 4; }));
    stopLink(layer);

    EXPECT_EQ(m_delivered[0].ndu, (Bytes {0x20, 0x21, 0x00}));
    const std::vector<Bytes> seq = peer.sequences();
    ASSERT_GE(seq.size(), 4u);
    EXPECT_EQ(seq[1], Poll);
    EXPECT_EQ(seq[2], Nak);
    EXPECT_EQ(seq[3], (Bytes {0x80, 0x06}));
    // The gap between sending the corrupted frame and receiving the checksum error must cover the
    // ChecksumErrorPauseMs pause.
    EXPECT_GE(nakAt - corruptAt, std::chrono::milliseconds(fastTiming().ChecksumErrorPauseMs));
}

TEST_F(DefaultModeLayerTest, ThirdChecksumErrorEndsThePollCycleWithoutResynchronising)
{
    Layer layer(fastTiming());
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        if (seq == Resync)
            return Eot;
        // Every frame arrives corrupted.
        return {0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x40};
    });
    bindNdu(layer);
    layer.start();
    ASSERT_TRUE(waitFor([&] { return peer.sequences().size() >= 8; }));
    stopLink(layer);

    const std::vector<Bytes> seq = peer.sequences();
    // Each poll draws two checksum errors; the third corrupted frame ends the cycle with neither a
    // checksum error nor a resynchronisation, and the next sequence is a fresh poll.
    const std::vector<Bytes> expected {Resync, Poll, Nak, Nak, Poll, Nak, Nak, Poll};
    EXPECT_EQ(std::vector<Bytes>(seq.begin(), seq.begin() + 8), expected);
    EXPECT_TRUE(m_delivered.empty());
}

TEST_F(DefaultModeLayerTest, ChecksumErrorCountIsNotResetByAGoodFrame)
{
    Layer layer(fastTiming());
    // Per poll: one corrupted frame, then the good one, then end of transmission.
    int step = 0;
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        if (seq == Resync || seq == Bytes {0x80, 0x06})
            return Eot;
        if (seq == Poll)
            return {0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x40};
        if (seq == Nak)
            return {0x80, 0x20, 0x21, std::uint8_t(step++), 0x10, 0x1E, std::uint8_t(0x41 + step - 1)};
        return {};
    });
    bindNdu(layer);
    layer.start();
    // Two polls each deliver after one checksum error; the third poll's
    // corrupted frame is the third error and ends the cycle without a request.
    ASSERT_TRUE(waitFor([&] { return countOf(peer.sequences(), Poll) >= 4; }));
    stopLink(layer);
    const std::vector<Bytes> seq = peer.sequences();
    const Bytes ack {0x80, 0x06};
    // The error count runs on across polls: errors one and two each precede a good frame, and the
    // third poll's corrupted frame is the third error, so a poll follows directly.
    const std::vector<Bytes> expected {Resync, Poll, Nak, ack, Poll, Nak, ack, Poll, Poll};
    EXPECT_EQ(std::vector<Bytes>(seq.begin(), seq.begin() + 9), expected);
}

TEST_F(DefaultModeLayerTest, RefusedAndRejectedNduIsOfferedAgain)
{
    Layer layer(fastTiming());
    // PC frames carry header 0x00; the checksum is 0x30 + 0x31 = 0x61.
    const Bytes frame {0x00, 0x30, 0x31, 0x10, 0x1E, 0x61};
    int sendRequests = 0;
    int frames = 0;
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        if (seq == Resync)
            return Eot;
        if (seq == Poll)
            return NothingToSend;
        if (seq == SendRequest)
            return ++sendRequests == 1 ? Bytes {0x15, 0x01} : Bytes {0x06};
        if (seq == frame)
            return ++frames == 1 ? Bytes {0x15, 0x02} : Bytes {0x00, 0x06};
        return {};
    });
    bindNdu(layer);
    // Queued before start, so the first send request follows the first poll.
    ASSERT_EQ(layer.Enqueue(makeNdu({0x30, 0x31})), Layer::EnqueueResult::Queued);
    layer.start();
    ASSERT_TRUE(waitFor([&] { return m_delivered.size() == 1; }));
    stopLink(layer);

    EXPECT_EQ(m_delivered[0].ndu, (Bytes {0x30, 0x31}));
    EXPECT_EQ(m_delivered[0].direction, Layer::Sent);
    const std::vector<Bytes> seq = peer.sequences();
    const auto firstRequest = std::find(seq.begin(), seq.end(), SendRequest);
    ASSERT_NE(firstRequest, seq.end());
    // Refused: the next poll comes first, then the same NDU is offered again;
    // a rejected frame is sent again at once.
    const std::vector<Bytes> expected {SendRequest, Poll, SendRequest, frame, frame, Eot};
    ASSERT_GE(seq.end() - firstRequest, 6);
    EXPECT_EQ(std::vector<Bytes>(firstRequest, firstRequest + 6), expected);
}

TEST_F(DefaultModeLayerTest, UnansweredPollResynchronises)
{
    Layer layer(fastTiming());
    int polls = 0;
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        if (seq == Resync)
            return Eot;
        // polls is counted only for polls; the short-circuit leaves other sequences out.
        if (seq == Poll && ++polls == 2)
            return {}; // the second poll goes unanswered
        return NothingToSend;
    });
    layer.start();
    ASSERT_TRUE(waitFor([&] { return countOf(peer.sequences(), Poll) >= 3; }));
    stopLink(layer);
    const std::vector<Bytes> seq = peer.sequences();
    // After the unanswered poll's timeout the layer resynchronises before polling again.
    const std::vector<Bytes> expected {Resync, Poll, Poll, Resync, Poll};
    EXPECT_EQ(std::vector<Bytes>(seq.begin(), seq.begin() + 5), expected);
}

TEST_F(DefaultModeLayerTest, EnqueueRefusesEmptyNdusAndAFullQueue)
{
    Layer layer(fastTiming());
    // The layer is never started: Enqueue checks on the caller's thread that the length lies from
    // 1 to MaxLength and that fewer than MaxQueued NDUs are waiting.
    EXPECT_EQ(layer.Enqueue(makeNdu({})), Layer::EnqueueResult::BadLength);
    auto tooLong = makeNdu({0x01});
    // Data holds a single byte, so the rejection rests on Length alone.
    tooLong->Length = TNduBuffer::MaxLength + 1;
    EXPECT_EQ(layer.Enqueue(std::move(tooLong)), Layer::EnqueueResult::BadLength);
    EXPECT_EQ(layer.QueuedCount(), 0);
    for (int i = 0; i < Layer::MaxQueued; ++i)
        ASSERT_EQ(layer.Enqueue(makeNdu({0x01, std::uint8_t(i)})), Layer::EnqueueResult::Queued);
    EXPECT_EQ(layer.Enqueue(makeNdu({0x02})), Layer::EnqueueResult::QueueFull);
    EXPECT_EQ(layer.QueuedCount(), Layer::MaxQueued);
}

TEST_F(DefaultModeLayerTest, ModeSwitchNduEndsTheLayerAfterAcceptance)
{
    Layer layer(fastTiming());
    int sendRequests = 0;
    std::vector<std::string> order;
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        if (seq == Resync)
            return Eot;
        if (seq == Poll)
            return NothingToSend;
        if (seq == SendRequest)
            return ++sendRequests == 1 ? Bytes {0x15, 0x00} : Bytes {0x06};
        // Matches any data frame the layer sends, header 0x00 and longer than three bytes, and
        // accepts it.
        if (seq.size() > 3 && seq[0] == 0x00)
            return {0x00, 0x06};
        return {};
    });
    bindNdu(layer);
    layer.OnModeSwitched
        = [&](Layer *) { order.push_back("switched after " + std::to_string(m_delivered.size())); };
    // The second argument marks this NDU as the one whose acceptance ends the layer.
    ASSERT_EQ(layer.Enqueue(makeNdu({0x40, 0x41}), true), Layer::EnqueueResult::Queued);
    ASSERT_EQ(layer.Enqueue(makeNdu({0x50, 0x51})), Layer::EnqueueResult::Queued);
    layer.start();
    // The link thread is expected to end on its own once the marked frame is accepted.
    ASSERT_TRUE(waitFor([&] { return layer.isFinished(); }));
    stopLink(layer);

    // A refused send request did not count as the switch.
    EXPECT_EQ(sendRequests, 2);
    ASSERT_EQ(m_delivered.size(), 1u);
    EXPECT_EQ(m_delivered[0].ndu, (Bytes {0x40, 0x41}));
    EXPECT_EQ(order, std::vector<std::string> {"switched after 1"});
    // Nothing follows the accepted frame, and the second NDU stays queued.
    const std::vector<Bytes> seq = peer.sequences();
    EXPECT_EQ(seq.back(), (Bytes {0x00, 0x40, 0x41, 0x10, 0x1E, 0x81}));
    EXPECT_EQ(layer.QueuedCount(), 1);
}

TEST_F(DefaultModeLayerTest, ReceivedNdusArriveInOrder)
{
    Layer layer(fastTiming());
    constexpr int Count = 200;
    int next = 0;
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        if (seq == Resync)
            return Eot;
        // An acknowledgement continues the server's turn, so after a poll all 200 frames can
        // arrive one after another. Any 0x10 is doubled: n = 0x10 gives {0x80, 0x20, 0x10, 0x10,
        // 0x00, 0x10, 0x1E, 0x30}. The checksum would reach 0x10 only at n = 0xF0, beyond Count.
        if ((seq == Poll || seq == Bytes {0x80, 0x06}) && next < Count) {
            const std::uint8_t n = std::uint8_t(next++);
            Bytes frame {0x80, 0x20, n};
            if (n == 0x10)
                frame.push_back(0x10);
            frame.insert(frame.end(), {0x00, 0x10, 0x1E, std::uint8_t(0x20 + n)});
            if (std::uint8_t(0x20 + n) == 0x10)
                frame.push_back(0x10);
            return frame;
        }
        // Once all frames are sent, a poll is refused and an acknowledgement ends the
        // transmission.
        return seq == Poll ? NothingToSend : Eot;
    });
    bindNdu(layer);
    layer.start();
    ASSERT_TRUE(waitFor([&] { return m_delivered.size() == Count; }));
    stopLink(layer);
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(m_delivered[i].ndu, (Bytes {0x20, std::uint8_t(i), 0x00}));
}

TEST_F(DefaultModeLayerTest, FinishEndsTheExchangeInProgressAndNothingMore)
{
    // The checksum is 0x20 + 0x23 + 0x01 = 0x44.
    const Bytes firstFrame {0x80, 0x20, 0x23, 0x01, 0x00, 0x00, 0x10, 0x1E, 0x44};
    const Bytes secondFrame {0x00, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x41};
    const struct
    {
        const char *name;
        // Frames the server holds when the finishing poll goes out.
        std::vector<Bytes> held;
        std::vector<Bytes> expected;
    } cases[] = {
        {"nothing held", {}, {Resync, Poll}},
        // The frame is acknowledged and the server's end of transmission
        // awaited: it keeps nothing for the next connection.
        {"one frame", {firstFrame}, {Resync, Poll, {0x80, 0x06}}},
        {"two frames", {firstFrame, secondFrame}, {Resync, Poll, {0x80, 0x06}, {0x00, 0x06}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_delivered.clear();
        Layer layer(fastTiming());
        std::deque<Bytes> held(c.held.begin(), c.held.end());
        ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
            if (seq == Resync)
                return Eot;
            if (seq == Poll) {
                // Closing starts while the server answers the poll.
                layer.Finish();
                if (held.empty())
                    return NothingToSend;
            }
            // Each acknowledgement removes the frame it acknowledges and draws the next one, or
            // end of transmission when none is left; the expected lists show the layer sends no
            // further poll.
            if (seq == Poll || seq == Bytes {0x80, 0x06} || seq == Bytes {0x00, 0x06}) {
                if (seq != Poll)
                    held.pop_front();
                if (held.empty())
                    return Eot;
                return held.front();
            }
            return {};
        });
        bindNdu(layer);
        layer.start();
        // No stopLink here: the peer's destructor stops the link at the end of each pass, before
        // the layer it refers to.
        ASSERT_TRUE(waitFor([&] { return layer.HasEnded(); }));
        EXPECT_EQ(peer.sequences(), c.expected);
        EXPECT_TRUE(held.empty());
        // What arrived is still handed on.
        ASSERT_TRUE(waitFor([&] { return m_delivered.size() == c.held.size(); }));
    }
}

TEST_F(DefaultModeLayerTest, FinishGivesUpARejectedFrameWithEndOfTransmission)
{
    Layer layer(fastTiming());
    const Bytes frame {0x00, 0x30, 0x31, 0x10, 0x1E, 0x61};
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        if (seq == Resync)
            return Eot;
        if (seq == Poll)
            return NothingToSend;
        if (seq == SendRequest)
            return {0x06};
        // Finishing while the server rejects the frame: the layer answers with end of transmission
        // instead of sending it again, delivers nothing and no longer reports rejection.
        if (seq == frame) {
            layer.Finish();
            return Nak;
        }
        return {};
    });
    bindNdu(layer);
    ASSERT_EQ(layer.Enqueue(makeNdu({0x30, 0x31})), Layer::EnqueueResult::Queued);
    ASSERT_EQ(layer.Enqueue(makeNdu({0x40})), Layer::EnqueueResult::Queued);
    layer.start();
    ASSERT_TRUE(waitFor([&] { return layer.HasEnded(); }));
    stopLink(layer);
    // The turn goes back to the server; the next NDU is not offered.
    const std::vector<Bytes> expected {Resync, Poll, SendRequest, frame, Eot};
    EXPECT_EQ(peer.sequences(), expected);
    EXPECT_TRUE(m_delivered.empty());
    EXPECT_FALSE(layer.IsRejectingFrames());
}

TEST_F(DefaultModeLayerTest, FinishEndsAnUnansweredResynchronisationAtOnce)
{
    Layer::Timing timing = fastTiming();
    // Far beyond the wait below: only finishing can end the exchange.
    timing.InitialResponseTimeoutMs = 60000;
    Layer layer(timing);
    // Written on the link thread and polled here, so it must be atomic.
    std::atomic<bool> resynchronising {false};
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        // Notes whether the latest sequence was a resynchronisation; the empty answer leaves it
        // unanswered.
        resynchronising = seq == Resync;
        return {};
    });
    layer.start();
    ASSERT_TRUE(waitFor([&] { return resynchronising.load(); }));
    layer.Finish();
    EXPECT_TRUE(waitFor([&] { return layer.HasEnded(); }));
    // The resynchronisation alone was sent: finishing ended the wait without a retry or a poll.
    EXPECT_EQ(peer.sequences(), std::vector<Bytes> {Resync});
}

TEST_F(DefaultModeLayerTest, RejectedFrameIsResentAfterAPauseAndReportedOnceWhenRejectionsPersist)
{
    Layer::Timing timing = fastTiming();
    timing.RejectionPauseMs = 30;
    timing.RejectionReportMs = 200;
    Layer layer(timing);
    const Bytes frame {0x00, 0x30, 0x31, 0x10, 0x1E, 0x61};
    std::atomic<bool> accept {false};
    std::mutex timesLock;
    // Each transmission of the frame is timestamped under timesLock to check the gaps between
    // retries.
    std::vector<std::chrono::steady_clock::time_point> frameTimes;
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        if (seq == Resync)
            return Eot;
        if (seq == Poll)
            return NothingToSend;
        if (seq == SendRequest)
            return {0x06};
        if (seq == frame) {
            std::lock_guard lock(timesLock);
            frameTimes.push_back(std::chrono::steady_clock::now());
            // While accept is false every copy is rejected; the test thread flips it once the
            // report is checked.
            return accept ? Bytes {0x00, 0x06} : Nak;
        }
        return {};
    });
    bindNdu(layer);
    int reports = 0;
    bool reportedOnCreatingThread = false;
    layer.OnFramesRejected = [&](Layer *) {
        // reports is a plain int; the callback is expected on the test thread, where it is also
        // read.
        ++reports;
        reportedOnCreatingThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    ASSERT_EQ(layer.Enqueue(makeNdu({0x30, 0x31})), Layer::EnqueueResult::Queued);
    layer.start();
    ASSERT_TRUE(waitFor([&] { return reports == 1; }));
    EXPECT_TRUE(reportedOnCreatingThread);
    EXPECT_TRUE(layer.IsRejectingFrames());
    // Still rejected for another report period: still one report.
    const auto reportedAt = std::chrono::steady_clock::now();
    // Waits twice the report period while rejections continue; a repeated report would show up as
    // a second count.
    ASSERT_TRUE(waitFor([&] {
        return std::chrono::steady_clock::now() - reportedAt
            > std::chrono::milliseconds(2 * timing.RejectionReportMs);
    }));
    EXPECT_EQ(reports, 1);
    accept = true;
    ASSERT_TRUE(waitFor([&] { return m_delivered.size() == 1; }));
    stopLink(layer);
    EXPECT_EQ(m_delivered[0].direction, Layer::Sent);
    EXPECT_FALSE(layer.IsRejectingFrames());
    std::lock_guard lock(timesLock);
    ASSERT_GE(frameTimes.size(), 3u);
    for (std::size_t i = 1; i < frameTimes.size(); ++i)
        EXPECT_GE(frameTimes[i] - frameTimes[i - 1], std::chrono::milliseconds(timing.RejectionPauseMs));
}

TEST_F(DefaultModeLayerTest, FrameAcceptedBeforeTheRejectionTimeIsNotReported)
{
    Layer::Timing timing = fastTiming();
    timing.RejectionPauseMs = 10;
    timing.RejectionReportMs = 60000;
    Layer layer(timing);
    const Bytes frame {0x00, 0x30, 0x31, 0x10, 0x1E, 0x61};
    int frames = 0;
    ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
        if (seq == Resync)
            return Eot;
        if (seq == Poll)
            return NothingToSend;
        if (seq == SendRequest)
            return {0x06};
        if (seq == frame)
            return ++frames < 4 ? Nak : Bytes {0x00, 0x06};
        return {};
    });
    bindNdu(layer);
    int reports = 0;
    layer.OnFramesRejected = [&](Layer *) { ++reports; };
    ASSERT_EQ(layer.Enqueue(makeNdu({0x30, 0x31})), Layer::EnqueueResult::Queued);
    layer.start();
    ASSERT_TRUE(waitFor([&] { return m_delivered.size() == 1; }));
    stopLink(layer);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(reports, 0);
}

TEST_F(DefaultModeLayerTest, SilenceIsReportedOnceItLastsAndNotWhenAnswersResumeBefore)
{
    const struct
    {
        const char *name;
        // Resynchronisations left unanswered before the server answers again.
        int unanswered;
        int reports;
    } cases[] = {
        {"answers resume in time", 2, 0},
        {"silent past the limit", 1000000, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Layer::Timing timing = fastTiming();
        timing.InitialResponseTimeoutMs = 40;
        timing.MissStepMs = 0;
        timing.SilenceReportMs = 400;
        Layer layer(timing);
        std::atomic<int> resyncs {0};
        std::atomic<int> polls {0};
        ScriptedPeer peer(layer, [&](const Bytes &seq, int) -> Bytes {
            if (seq == Resync)
                return ++resyncs > c.unanswered ? Eot : Bytes {};
            if (seq == Poll)
                ++polls;
            return NothingToSend;
        });
        int reports = 0;
        layer.OnServerSilent = [&](Layer *) { ++reports; };
        layer.start();
        // With no report expected, the link must be polling again and three report periods must
        // pass, giving a report every chance to appear.
        if (c.reports == 0) {
            // Polling long past the limit after a short silence.
            const auto start = std::chrono::steady_clock::now();
            ASSERT_TRUE(waitFor([&] {
                return polls > 0
                    && std::chrono::steady_clock::now() - start
                    > std::chrono::milliseconds(3 * timing.SilenceReportMs);
            }));
        } else {
            ASSERT_TRUE(waitFor([&] { return reports == 1; }));
            // Once per silence, however long it lasts.
            const int seen = resyncs;
            ASSERT_TRUE(waitFor([&] { return resyncs > seen + 12; }));
        }
        stopLink(layer);
        EXPECT_EQ(reports, c.reports);
    }
}

TEST_F(DefaultModeLayerTest, ReleaseDetachesAndDeletesOnceEnded)
{
    // Allocated with new because Release takes over the deletion; QPointer becomes null only when
    // the layer is actually destroyed.
    auto *layer = new Layer(fastTiming());
    QPointer<Layer> watch(layer);
    // Counted on the link thread, read here.
    std::atomic<int> transmits {0};
    // Every sequence is answered with end of transmission, which Recognise does not accept after a
    // poll, so the layer keeps transmitting; transmits is atomic because it is counted on the link
    // thread.
    layer->OnTransmit = [&](Layer *sender, TByteView) {
        ++transmits;
        const Bytes eot = Eot;
        sender->AppendReceived(eot);
    };
    layer->start();
    ASSERT_TRUE(waitFor([&] { return transmits > 2; }));
    layer->Release();
    ASSERT_TRUE(waitFor([&] { return watch.isNull(); }));
}

} // namespace
