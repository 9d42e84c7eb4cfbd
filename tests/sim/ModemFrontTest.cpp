/*
 * Checks the "+++" escape of ModemFront, which passes the tool's bytes to the server while
 * connected and leaves the connection when the escape is framed by guard times of silence. SetUp
 * dials, waits for the connection and clears the dial answers. Chunks go in through fromTool, the
 * fixture gathers toTool and toServer output, and pump and waitFor let time pass. An escape is
 * recognised by the OK sent back to the tool.
 */
#include "ModemFront.h"
#include "EventLoopTest.h"

namespace {

// A 1 ms connect delay keeps the dial in SetUp short. Pumping 1.5 guard times (120 ms) gives
// silence longer than one guard time.
constexpr int ConnectDelayMs = 1;
constexpr int GuardMs = 80;

// The modem's escape needs silence on both sides of "+++"; the tests drive
// it through fromTool, without pseudo-terminals.
class ModemFrontTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        m_modem = std::make_unique<ModemFront>(ConnectDelayMs, GuardMs);
        QObject::connect(m_modem.get(), &ModemFront::toTool, [this](const QByteArray &b) { m_toTool += b; });
        QObject::connect(m_modem.get(), &ModemFront::toServer,
                         [this](const QByteArray &b) { m_toServer += b; });
        m_modem->fromTool("ATDT555\r");
        ASSERT_TRUE(waitFor([this] { return m_modem->isConnected(); }));
        m_toTool.clear();
    }

    void TearDown() override
    {
        m_modem.reset();
        EventLoopTest::TearDown();
    }

    bool answeredOk()
    {
        // Waits up to ten guard times, 800 ms, for the OK of a recognised escape.
        return waitFor([this] { return m_toTool.contains("OK"); }, 10 * GuardMs);
    }

    std::unique_ptr<ModemFront> m_modem;
    QByteArray m_toTool;
    QByteArray m_toServer;
};

TEST_F(ModemFrontTest, EscapeFramedBySilenceReturnsToCommandModeAndAthIsAnswered)
{
    m_modem->fromTool("data");
    pump(GuardMs + GuardMs / 2);
    m_modem->fromTool("+++");
    ASSERT_TRUE(answeredOk());
    EXPECT_FALSE(m_modem->isConnected());
    // Data sent before the escape reached the server; the "+++" itself did not.
    EXPECT_EQ(m_toServer, "data");
    m_toTool.clear();
    m_modem->fromTool("ATH\r");
    // Back in command mode, ATH is answered with OK straight away.
    EXPECT_EQ(m_toTool, QByteArray(ModemFront::OkAnswer));
}

TEST_F(ModemFrontTest, EscapeIsSplitOverChunks)
{
    pump(GuardMs + GuardMs / 2);
    // Three one-byte chunks still form the escape, and none of them reaches the server.
    for (const char *part : {"+", "+", "+"})
        m_modem->fromTool(part);
    ASSERT_TRUE(answeredOk());
    EXPECT_TRUE(m_toServer.isEmpty());
}

// Every way of sending "+++" without the guard silence leaves the modem
// online and passes the bytes to the server.
TEST_F(ModemFrontTest, EscapeWithoutGuardTimesIsData)
{
    struct Case
    {
        const char *name;
        QList<QByteArray> chunks; // an empty chunk stands for a guard time of silence
        QByteArray toServer;
    };
    const QList<Case> cases {
        {"no silence before", {"x", "+++"}, "x+++"},
        {"in one burst with the hang-up", {"", "+++ATH\r\n"}, "+++ATH\r\n"},
        {"inside a chunk", {"", "a+++"}, "a+++"},
        {"a fourth plus", {"", "+++", "+"}, "++++"},
        {"incomplete, then silence", {"", "++"}, "++"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_toServer.clear();
        m_toTool.clear();
        for (const QByteArray &chunk : c.chunks) {
            if (chunk.isEmpty())
                pump(GuardMs + GuardMs / 2);
            else
                m_modem->fromTool(chunk);
        }
        // Two guard times of trailing silence would complete any framed escape, so a missing OK
        // shows the bytes were taken as data.
        pump(2 * GuardMs);
        EXPECT_TRUE(m_modem->isConnected());
        EXPECT_FALSE(m_toTool.contains("OK"));
        EXPECT_EQ(m_toServer, c.toServer);
        // Time passes before the next case.
        m_modem->fromTool("-");
        m_toServer.clear();
    }
}

} // namespace
