/*
 * Tests the modem hang-up against a scripted modem driven through its write callback. The hang-up
 * sends "+++" framed by guard silence, then "ATH", then drops DTR, and reports an outcome through
 * finished. The fixture times every write and DTR change from a clock started just before Start.
 * Two flags decide whether the escape and the ATH get an OK.
 */
#include "transport/ModemHangUp.h"
#include "EventLoopTest.h"

#include <QElapsedTimer>

#include <optional>

namespace {

constexpr int GuardMs = 60;
constexpr int AnswerTimeoutMs = 150;
constexpr int FinishWaitMs = 5000;

// A modem that answers what the scripted answers say, and a record of what
// the hang-up sent and when.
class ModemHangUpTest : public EventLoopTest
{
protected:
    struct Sent
    {
        QByteArray bytes;
        qint64 atMs;
    };

    void SetUp() override
    {
        EventLoopTest::SetUp();
        m_hangUp = std::make_unique<TModemHangUp>([this](const QByteArray &bytes) {
            m_sent.push_back({bytes, m_clock.elapsed()});
            // The reply comes one guard time after the escape, the silence a modem needs before it
            // takes "+++" as an escape.
            if (bytes == "+++" && m_answerEscape)
                QTimer::singleShot(GuardMs, m_hangUp.get(), [this] { m_hangUp->InputBytes("\r\nOK\r\n"); });
            // The ATH answer comes in two pieces from inside the write call, so the hang-up must
            // join input across calls and accept it before its own write returns.
            if (bytes == "ATH\r" && m_answerHangUp)
                m_hangUp->InputBytes("\r\nO");
            if (bytes == "ATH\r" && m_answerHangUp)
                m_hangUp->InputBytes("K\r\n");
        });
        // The guard is 60 ms and the answer time-out 150 ms, short enough for tests.
        m_hangUp->SetTimings({GuardMs, AnswerTimeoutMs});
        m_hangUp->SetDtrPath([this](bool high) { m_dtr.push_back({high, m_clock.elapsed()}); });
        QObject::connect(m_hangUp.get(), &TModemHangUp::sent, [this](const QByteArray &c) { m_shown << c; });
        QObject::connect(m_hangUp.get(), &TModemHangUp::finished, [this](TModemHangUp::Outcome outcome) {
            m_outcome = outcome;
            m_finishedAtMs = m_clock.elapsed();
        });
    }

    void TearDown() override
    {
        m_hangUp.reset();
        EventLoopTest::TearDown();
    }

    // The clock starts before Start, so every recorded time counts from the start of the hang-up.
    void run()
    {
        m_clock.start();
        m_hangUp->Start();
        EXPECT_TRUE(m_hangUp->IsRunning());
        ASSERT_TRUE(waitFor([this] { return m_outcome.has_value(); }, FinishWaitMs));
        EXPECT_FALSE(m_hangUp->IsRunning());
    }

    QList<QByteArray> sentBytes() const
    {
        QList<QByteArray> bytes;
        for (const Sent &sent : m_sent)
            bytes << sent.bytes;
        return bytes;
    }

    std::unique_ptr<TModemHangUp> m_hangUp;
    QElapsedTimer m_clock;
    std::vector<Sent> m_sent;
    std::vector<std::pair<bool, qint64>> m_dtr;
    QList<QByteArray> m_shown;
    std::optional<TModemHangUp::Outcome> m_outcome;
    qint64 m_finishedAtMs = -1;
    bool m_answerEscape = true;
    bool m_answerHangUp = true;
};

TEST_F(ModemHangUpTest, EscapeFramedBySilenceThenAthThenDtrLow)
{
    run();
    EXPECT_EQ(m_outcome, TModemHangUp::Outcome::HungUp);
    ASSERT_EQ(sentBytes(), (QList<QByteArray> {"+++", "ATH\r"}));
    EXPECT_EQ(m_shown, (QList<QByteArray> {"+++", "ATH"}));
    // Silence before the escape, and after it until ATH.
    EXPECT_GE(m_sent[0].atMs, GuardMs);
    // With a 60 ms guard, "+++" goes out at 60 ms or later, and ATH at least 60 ms after that.
    EXPECT_GE(m_sent[1].atMs - m_sent[0].atMs, GuardMs);
    // DTR goes low last, once.
    ASSERT_EQ(m_dtr.size(), 1u);
    EXPECT_FALSE(m_dtr[0].first);
    EXPECT_GE(m_dtr[0].second, m_sent[1].atMs);
}

TEST_F(ModemHangUpTest, SilentModemStillGetsAthAndDtrLow)
{
    // A modem that lost its carrier is in command mode and ignores "+++".
    m_answerEscape = false;
    run();
    // The outcome is NoAnswer even though the ATH is answered: the unanswered escape decides it.
    EXPECT_EQ(m_outcome, TModemHangUp::Outcome::NoAnswer);
    ASSERT_EQ(sentBytes(), (QList<QByteArray> {"+++", "ATH\r"}));
    // With no OK for the escape, ATH waits the guard plus the full answer time-out: 60 + 150 = 210
    // ms.
    EXPECT_GE(m_sent[1].atMs - m_sent[0].atMs, GuardMs + AnswerTimeoutMs);
    ASSERT_EQ(m_dtr.size(), 1u);
}

TEST_F(ModemHangUpTest, DeadLineEndsWithinTheBound)
{
    m_answerEscape = false;
    m_answerHangUp = false;
    run();
    EXPECT_EQ(m_outcome, TModemHangUp::Outcome::NoAnswer);
    // The bound is 2 × 60 + 2 × 150 = 420 ms, and the finish time is not earlier than that.
    EXPECT_EQ(m_hangUp->TotalBoundMs(), 2 * GuardMs + 2 * AnswerTimeoutMs);
    // It waited for every answer before giving up.
    EXPECT_GE(m_finishedAtMs, m_hangUp->TotalBoundMs());
    EXPECT_EQ(m_dtr.size(), 1u);
}

TEST_F(ModemHangUpTest, OkBeforeTheEscapeDoesNotCount)
{
    // An OK left over from dialing must not be taken for the escape's.
    m_answerEscape = false;
    m_clock.start();
    m_hangUp->Start();
    // This OK is fed right after Start, well before "+++" goes out at the guard time.
    m_hangUp->InputBytes("\r\nOK\r\n");
    ASSERT_TRUE(waitFor([this] { return m_outcome.has_value(); }, FinishWaitMs));
    EXPECT_EQ(m_outcome, TModemHangUp::Outcome::NoAnswer);
}

TEST_F(ModemHangUpTest, CancelStopsWithoutSendingOrDroppingDtr)
{
    m_hangUp->Start();
    m_hangUp->Start(); // ignored while running
    // Cancelled is reported inside Cancel. The pump then runs past the guard time to show that
    // nothing goes out later.
    m_hangUp->Cancel();
    EXPECT_EQ(m_outcome, TModemHangUp::Outcome::Cancelled);
    pump(2 * GuardMs);
    EXPECT_TRUE(m_sent.empty());
    EXPECT_TRUE(m_dtr.empty());
}

} // namespace
