// The session on the real ports, step by step as the connection controller
// takes them, against halvo-sim: the raw bytes both ways, the control lines,
// a receive path diverted to a dialer, and the link freed before its port.
#include "ByteList.h"
#include "EventLoopTest.h"
#include "PortOnSession.h"
#include "SimProcess.h"
#include "session/SerialConnectionPort.h"
#include "session/ServerSession.h"
#include "session/TelnetConnectionPort.h"

#include <vector>

namespace {

class ServerSessionPortsTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        m_session = std::make_unique<TServerSession>();
        // What the window sees, in the order it sees it.
        QObject::connect(m_session.get(), &TServerSession::bytesSent, m_session.get(),
                         [this](const QByteArray &bytes) { m_log.push_back("tx " + bytes.toHex()); });
        QObject::connect(m_session.get(), &TServerSession::bytesReceived, m_session.get(),
                         [this](const QByteArray &bytes) {
                             m_received += bytes;
                             m_log.push_back("rx");
                         });
        QObject::connect(m_session.get(), &TServerSession::nduTxRx, m_session.get(),
                         [this](const QByteArray &ndu, bool sent) {
                             m_log.push_back((sent ? "ndu tx " : "ndu rx ") + ndu.left(2).toHex());
                         });
        QObject::connect(m_session.get(), &TServerSession::outputLineSet, m_session.get(),
                         [this](TServerSession::OutputLine line, bool high) {
                             m_log.push_back(
                                 QByteArray(line == TServerSession::OutputLine::DTR ? "DTR " : "RTS ")
                                 + (high ? "high" : "low"));
                         });
        QObject::connect(m_session.get(), &TServerSession::connectionLost, m_session.get(),
                         [this] { m_log.push_back("lost"); });
    }

    void TearDown() override
    {
        m_session.reset();
        m_port.reset();
        m_sim.stop();
        EventLoopTest::TearDown();
    }

    bool logged(const QByteArray &line) const
    {
        return std::find(m_log.begin(), m_log.end(), line) != m_log.end();
    }
    std::ptrdiff_t position(const QByteArray &line) const
    {
        return std::find(m_log.begin(), m_log.end(), line) - m_log.begin();
    }

    SimProcess m_sim;
    // Declared before the session, which must let go of it first.
    std::unique_ptr<TConnectionPort> m_port;
    std::unique_ptr<TServerSession> m_session;
    std::vector<QByteArray> m_log;
    QByteArray m_received;
};

TEST_F(ServerSessionPortsTest, TelnetBytesAreSignalledBothWaysBeforeTheirNdus)
{
    const quint16 port = m_sim.startTcp();
    ASSERT_NE(port, 0);
    m_port = std::make_unique<TTelnetConnectionPort>("127.0.0.1", port);
    ASSERT_TRUE(openPort(*m_port, [this] { m_session->AttachPort(m_port.get()); }));
    EXPECT_TRUE(m_session->IsOpen());
    EXPECT_FALSE(m_session->HasLink());
    // A socket has no control lines: nothing to report.
    m_session->SetControlLines(true);
    EXPECT_FALSE(logged("DTR high"));
    m_session->BuildLink();
    ASSERT_TRUE(m_session->HasLink());

    // The server asks for the password as the client connects.
    ASSERT_TRUE(waitFor([this] { return logged("ndu rx 2024"); }));
    EXPECT_LT(position("rx"), position("ndu rx 2024"));
    m_session->SendPassword("halvo");
    // An unframed NDU over Telnet: the bytes sent are the NDU itself.
    ASSERT_TRUE(waitFor([this] { return logged("ndu rx 2023"); }));
    EXPECT_TRUE(logged("tx " + bytes({0x20, 0x25, 0x06, 0x00, 'h', 'a', 'l', 'v', 'o', 0x00}).toHex()));
    EXPECT_LT(position("ndu tx 2025"), position("ndu rx 2023"));

    m_session->DetachPort();
    EXPECT_FALSE(m_session->HasLink());
    EXPECT_FALSE(m_session->HasPort());
    EXPECT_FALSE(m_session->IsOpen());
    m_port->Close();
    // Closing on purpose reports no loss.
    pump(200);
    EXPECT_FALSE(logged("lost"));
}

TEST_F(ServerSessionPortsTest, SerialLinesAndDivertedReceivePath)
{
    const QString device = m_sim.startSerial();
    ASSERT_FALSE(device.isEmpty());
    m_port = std::make_unique<TSerialConnectionPort>(1, false, device);
    // While diverted, the link gets nothing: the default mode server's
    // frames arrive as bytes only.
    ASSERT_TRUE(openPort(*m_port, [this] {
        m_session->AttachPort(m_port.get());
        m_session->SetReceiveDiverted(true);
        m_session->SetControlLines(true);
    }));
    EXPECT_EQ(std::vector<QByteArray>(m_log.begin(), m_log.end()),
              (std::vector<QByteArray> {"DTR high", "RTS high"}));
    m_session->BuildLink();
    ASSERT_TRUE(waitFor([this] { return !m_received.isEmpty(); }));
    pump(300);
    EXPECT_FALSE(logged("ndu rx 2024"));
    m_session->SetReceiveDiverted(false);
    ASSERT_TRUE(waitFor([this] { return logged("ndu rx 2024"); }));

    // Raw bytes go out as they are, outside the link.
    m_log.clear();
    m_session->SendBytes("AT\r");
    EXPECT_TRUE(logged("tx " + QByteArray("AT\r").toHex()));

    m_log.clear();
    m_session->SetControlLines(false);
    EXPECT_EQ(std::vector<QByteArray>(m_log.begin(), m_log.end()),
              (std::vector<QByteArray> {"DTR low", "RTS low"}));

    m_session->DetachPort();
    EXPECT_FALSE(m_session->HasLink());
    EXPECT_FALSE(m_session->HasPort());
    // Detached: the port's lines are no longer the session's to drive.
    m_log.clear();
    m_session->SetControlLines(true);
    EXPECT_TRUE(std::none_of(m_log.begin(), m_log.end(),
                             [](const QByteArray &line) { return line.startsWith("DTR"); }));
    m_port->Close();
}

TEST_F(ServerSessionPortsTest, ReceivedNduWithoutLinkIsStillDecoded)
{
    std::shared_ptr<const TDecodedEvent> decoded;
    QObject::connect(
        m_session.get(), &TServerSession::eventReceived, m_session.get(),
        [&decoded](std::shared_ptr<const TDecodedEvent> event, const QByteArray &) { decoded = event; });
    m_session->ReceiveNdu(bytes({0x20, 0x23, 0x01, 0x00, 0x03}));
    ASSERT_TRUE(decoded);
    ASSERT_NE(decoded->As<TEnterPassWordCfm>(), nullptr);
    EXPECT_EQ(decoded->As<TEnterPassWordCfm>()->Status, TEnterPassWordCfm::AllTriesUsed);
    EXPECT_TRUE(logged("ndu rx 2023"));
}

} // namespace
