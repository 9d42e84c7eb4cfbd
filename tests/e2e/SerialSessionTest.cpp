// A server session over a pseudo-terminal to halvo-sim: what the serial link
// reports to the front ends when the server hangs or rejects every frame.
#include "EventLoopTest.h"
#include "PortOnSession.h"
#include "SimProcess.h"
#include "session/SerialConnectionPort.h"
#include "session/ServerSession.h"

#include <memory>

namespace {

class SerialSessionTest : public EventLoopTest
{
protected:
    static constexpr int SilenceMs = 1500;
    static constexpr int RejectionMs = 1000;

    void TearDown() override
    {
        session.reset();
        port.reset();
        sim.stop();
        EventLoopTest::TearDown();
    }

    bool open(const QStringList &simArguments)
    {
        const QString device = sim.startSerial(QStringList {"--password", Password} + simArguments);
        if (device.isEmpty())
            return false;
        // A session from before lets go of its port first.
        session.reset();
        port = std::make_unique<TSerialConnectionPort>(1, false, device);
        session = std::make_unique<TServerSession>();
        TCcfpDefaultModeLayer::Timing timing;
        timing.SilenceReportMs = SilenceMs;
        timing.RejectionReportMs = RejectionMs;
        session->SetSerialLinkTiming(timing);
        QObject::connect(session.get(), &TServerSession::nduTxRx, session.get(),
                         [this](const QByteArray &, bool sent) { (sent ? sentCount : receivedCount)++; });
        QObject::connect(session.get(), &TServerSession::serverSilent, session.get(), [this] { ++silent; });
        QObject::connect(session.get(), &TServerSession::framesRejected, session.get(),
                         [this] { ++rejected; });
        QObject::connect(session.get(), &TServerSession::connectionLost, session.get(), [this] { ++lost; });
        QObject::connect(session.get(), &TServerSession::passwordNeeded, session.get(),
                         [this] { session->SendPassword(Password); });
        QObject::connect(session.get(), &TServerSession::loginResult, session.get(),
                         [this](TServerSession::LoginOutcome outcome, int) {
                             loggedIn = outcome == TServerSession::LoginOutcome::Accepted;
                         });
        return openOnSession(*session, *port);
    }

    static constexpr const char *Password = "pw-1234";

    SimProcess sim;
    // Declared before the session, which must let go of it first.
    std::unique_ptr<TSerialConnectionPort> port;
    std::unique_ptr<TServerSession> session;
    int sentCount = 0;
    int receivedCount = 0;
    int silent = 0;
    int rejected = 0;
    int lost = 0;
    bool loggedIn = false;
};

TEST_F(SerialSessionTest, HungServerIsReportedSilentUnlessItAnswersAgainInTime)
{
    const struct
    {
        const char *name;
        // How long the simulator stays stopped; 0: for good.
        int stoppedMs;
        int reports;
    } cases[] = {
        {"back before the silence time", SilenceMs / 4, 0},
        {"hung", 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        silent = lost = 0;
        loggedIn = false;
        ASSERT_TRUE(open({}));
        ASSERT_TRUE(waitFor([this] { return loggedIn; }));
        sim.suspend();
        if (c.stoppedMs > 0) {
            pump(c.stoppedMs);
            sim.resume();
            // The link talks to the server again and stays quiet about it.
            const int before = receivedCount;
            session->SendNdu(session->Gateway().family<TSystemOptionsEventGateway>().DateAndTimeReadReq());
            ASSERT_TRUE(waitFor([&] { return receivedCount > before; }));
            pump(2 * SilenceMs);
        } else {
            ASSERT_TRUE(waitFor([this] { return silent > 0; }, 4 * SilenceMs));
            // Once per silence, and the port is still open.
            pump(SilenceMs);
            EXPECT_TRUE(session->IsOpen());
        }
        EXPECT_EQ(silent, c.reports);
        EXPECT_EQ(lost, 0);
        session.reset();
        sim.stop();
    }
}

TEST_F(SerialSessionTest, ServerRejectingEveryFrameIsReported)
{
    ASSERT_TRUE(open({"--reject-frames"}));
    // The password indication arrives; every frame the tool sends is rejected.
    ASSERT_TRUE(waitFor([this] { return receivedCount > 0; }));
    ASSERT_TRUE(waitFor([this] { return rejected > 0; }, 4 * RejectionMs + 5000));
    EXPECT_TRUE(session->ServerRejectsFrames());
    EXPECT_EQ(sentCount, 0);
    EXPECT_FALSE(loggedIn);
    session.reset();
    sim.stop();
    // Resent after a pause each time, not flooded.
    const auto summary = SimProcess::parseSummary(sim.output(), QStringLiteral("serial"));
    ASSERT_EQ(summary.count("rejected"), 1u);
    EXPECT_GT(summary.at("rejected"), 1u);
    EXPECT_LT(summary.at("rejected"), 100u);
}

} // namespace
