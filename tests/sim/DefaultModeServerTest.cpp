/*
 * Checks DefaultModeServer, the byte-level link in front of the NDUs. The tool polls, the server
 * answers with a frame, an acceptance or a refusal, and frames from the tool reach the received
 * callback. Frames start with a header byte, double any 0x10 (the check byte included) and end
 * with 10 1E and a check byte equal to the byte sum of the NDU: 20 + 21 + 00 gives 41. The
 * fixture's make wires both callbacks into vectors, and exchange joins everything answered to one
 * input.
 */
#include "DefaultModeServer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int v : values)
        result.append(char(v));
    return result;
}

class DefaultModeServerTest : public ::testing::Test
{
protected:
    // Faults default to none. The returned server's callbacks capture this fixture.
    DefaultModeServer make(const DefaultModeServer::Faults &faults = DefaultModeServer::Faults())
    {
        return DefaultModeServer([this](const QByteArray &b) { answers.push_back(b); },
                                 [this](const QByteArray &ndu) { received.push_back(ndu); }, faults);
    }

    // Feeds one sequence and returns what the server answered to it.
    QByteArray exchange(DefaultModeServer &server, const QByteArray &sequence)
    {
        answers.clear();
        server.input(sequence);
        QByteArray all;
        for (const QByteArray &a : answers)
            all += a;
        return all;
    }

    std::vector<QByteArray> answers;
    std::vector<QByteArray> received;
};

TEST_F(DefaultModeServerTest, PlaysTheTypicalTraffic)
{
    DefaultModeServer server = make();
    // Idle.
    EXPECT_EQ(exchange(server, bytes({0x05, 0x31})), bytes({0x15, 0x03}));
    // The server has one NDU.
    server.queueNdu(bytes({0x20, 0x21, 0x00}));
    // The first frame carries header 80. The tool's 80 06 acknowledges it, and with nothing left
    // the server answers 10 17 00.
    EXPECT_EQ(exchange(server, bytes({0x05, 0x31})), bytes({0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x41}));
    EXPECT_EQ(exchange(server, bytes({0x80, 0x06})), bytes({0x10, 0x17, 0x00}));
    EXPECT_EQ(server.pendingNdus(), 0);
    // The PC sends 01 10 02.
    EXPECT_EQ(exchange(server, bytes({0x05, 0x31})), bytes({0x15, 0x03}));
    // 05 32 announces a frame from the tool, and 06 lets it send. The data byte 0x10 arrives
    // doubled and is delivered single; the check is 01 + 10 + 02 = 13.
    EXPECT_EQ(exchange(server, bytes({0x05, 0x32})), bytes({0x06}));
    EXPECT_EQ(exchange(server, bytes({0x00, 0x01, 0x10, 0x10, 0x02, 0x10, 0x1E, 0x13})), bytes({0x00, 0x06}));
    // The tool's own 10 17 00 gets no answer.
    EXPECT_EQ(exchange(server, bytes({0x10, 0x17, 0x00})), QByteArray());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], bytes({0x01, 0x10, 0x02}));
    // Resynchronise.
    EXPECT_EQ(exchange(server, bytes({0x10, 0x1B})), bytes({0x10, 0x17, 0x00}));
    EXPECT_EQ(server.counters().framesReceived, 1u);
    EXPECT_EQ(server.counters().framesSent, 1u);
}

TEST_F(DefaultModeServerTest, ResendsUntilAcknowledgedAndRejectsBadFrames)
{
    DefaultModeServer server = make();
    server.queueNdu(bytes({0x08, 0x08}));
    server.queueNdu(bytes({0x20, 0x21, 0x00}));
    // 08 + 08 = 10, so the check byte itself is sent doubled.
    const QByteArray first = bytes({0x80, 0x08, 0x08, 0x10, 0x1E, 0x10, 0x10});
    EXPECT_EQ(exchange(server, bytes({0x05, 0x31})), first);
    // 15 02 from the tool refuses the frame, and the server sends it again unchanged.
    EXPECT_EQ(exchange(server, bytes({0x15, 0x02})), first);
    // Not acknowledged before a resynchronisation: offered again on the next poll.
    EXPECT_EQ(exchange(server, bytes({0x10, 0x1B})), bytes({0x10, 0x17, 0x00}));
    EXPECT_EQ(exchange(server, bytes({0x05, 0x31})), first);
    // The acknowledgement brings the next frame, with the other header bit.
    EXPECT_EQ(exchange(server, bytes({0x80, 0x06})), bytes({0x00, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x41}));
    EXPECT_EQ(exchange(server, bytes({0x00, 0x06})), bytes({0x10, 0x17, 0x00}));

    EXPECT_EQ(exchange(server, bytes({0x05, 0x32})), bytes({0x06}));
    // The check byte 04 does not match 01 + 02, so the frame is refused with 15 02 and not
    // delivered.
    EXPECT_EQ(exchange(server, bytes({0x00, 0x01, 0x02, 0x10, 0x1E, 0x04})), bytes({0x15, 0x02}));
    // The same frame again, intact, counts once; a repeat of it is counted.
    EXPECT_EQ(exchange(server, bytes({0x00, 0x01, 0x02, 0x10, 0x1E, 0x03})), bytes({0x00, 0x06}));
    // Both intact copies reach received; framesRepeated counts the second.
    EXPECT_EQ(exchange(server, bytes({0x00, 0x01, 0x02, 0x10, 0x1E, 0x03})), bytes({0x00, 0x06}));
    EXPECT_EQ(received.size(), 2u);
    EXPECT_EQ(server.counters().framesRepeated, 1u);
}

TEST_F(DefaultModeServerTest, RejectsEveryFrameWhenAskedTo)
{
    DefaultModeServer::Faults faults;
    faults.rejectAll = true;
    DefaultModeServer server = make(faults);
    const QByteArray frame = bytes({0x00, 0x01, 0x10, 0x10, 0x02, 0x10, 0x1E, 0x13});
    for (int i = 0; i < 3; ++i) {
        // rejectAll answers every frame with 15 02, even an intact one, and counts it in
        // framesRejected.
        EXPECT_EQ(exchange(server, bytes({0x05, 0x32})), bytes({0x06}));
        EXPECT_EQ(exchange(server, frame), bytes({0x15, 0x02}));
    }
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(server.counters().framesRejected, 3u);
    EXPECT_EQ(server.counters().framesReceived, 0u);
}

TEST_F(DefaultModeServerTest, LineResetForgetsHalfAFrameButKeepsWhatIsUnacknowledged)
{
    DefaultModeServer server = make();
    server.queueNdu(bytes({0x20, 0x23, 0x01, 0x00, 0x00}));
    const QByteArray own = bytes({0x80, 0x20, 0x23, 0x01, 0x00, 0x00, 0x10, 0x1E, 0x44});
    EXPECT_EQ(exchange(server, bytes({0x05, 0x31})), own);
    // The client goes in the middle of its next frame.
    EXPECT_EQ(exchange(server, bytes({0x05, 0x32})), bytes({0x06}));
    // A frame without its 10 1E end gets no answer and stays as partial input until the reset.
    EXPECT_EQ(exchange(server, bytes({0x00, 0x01, 0x02})), QByteArray());
    server.lineReset();
    // The next client's poll is a poll, and gets the frame nobody acknowledged.
    EXPECT_EQ(exchange(server, bytes({0x05, 0x31})), own);
    EXPECT_TRUE(received.empty());
}

TEST_F(DefaultModeServerTest, InjectsFaults)
{
    DefaultModeServer::Faults faults;
    faults.corrupt = 1;
    DefaultModeServer corrupting = make(faults);
    corrupting.queueNdu(bytes({0x20, 0x21, 0x00}));
    // corrupt = 1 changes the outgoing check byte from 41 to 42. The intact incoming frame that
    // follows is refused as well, and nothing is received.
    EXPECT_EQ(exchange(corrupting, bytes({0x05, 0x31})), bytes({0x80, 0x20, 0x21, 0x00, 0x10, 0x1E, 0x42}));
    EXPECT_EQ(exchange(corrupting, bytes({0x05, 0x32})), bytes({0x06}));
    EXPECT_EQ(exchange(corrupting, bytes({0x00, 0x01, 0x02, 0x10, 0x1E, 0x03})), bytes({0x15, 0x02}));
    EXPECT_TRUE(received.empty());

    faults = {};
    faults.drop = 1;
    DefaultModeServer dropping = make(faults);
    // drop = 1 loses both answers, the 06 and the acceptance, yet the frame is still delivered and
    // counted.
    EXPECT_EQ(exchange(dropping, bytes({0x05, 0x32})), QByteArray());
    EXPECT_EQ(exchange(dropping, bytes({0x00, 0x01, 0x02, 0x10, 0x1E, 0x03})), QByteArray());
    // The frame was taken even though its acceptance was lost.
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(dropping.counters().acceptancesDropped, 1u);
    EXPECT_EQ(dropping.counters().answersDropped, 2u);
}

} // namespace
