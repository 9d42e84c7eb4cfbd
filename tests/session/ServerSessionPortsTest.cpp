// The session's steps one by one, as the main window takes them, against
// halvo-sim: the raw bytes both ways, the modem lines the window drives, a
// receive path diverted to a dialer, and the link freed before its port.
#include "ByteList.h"
#include "EventLoopTest.h"
#include "SimProcess.h"
#include "session/ServerSession.h"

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
        QObject::connect(
            m_session.get(), &TServerSession::telnetStateChanged, m_session.get(),
            [this](bool connected) { m_log.push_back(connected ? "telnet up" : "telnet down"); });
    }

    void TearDown() override
    {
        m_session.reset();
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
    std::unique_ptr<TServerSession> m_session;
    std::vector<QByteArray> m_log;
    QByteArray m_received;
};

TEST_F(ServerSessionPortsTest, TelnetBytesAreSignalledBothWaysBeforeTheirNdus)
{
    const quint16 port = m_sim.startTcp();
    ASSERT_NE(port, 0);
    TConnectionData telnet;
    telnet.ConnectionType = ConnectionType::Telnet;
    telnet.IpAddress = "127.0.0.1";
    telnet.TcpPort = port;
    ASSERT_TRUE(m_session->OpenTelnet(telnet));
    EXPECT_TRUE(logged("telnet up"));
    EXPECT_FALSE(m_session->HasLink());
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

    m_session->CloseTelnet();
    EXPECT_FALSE(m_session->HasLink());
    EXPECT_FALSE(m_session->HasTelnet());
    // Closing on purpose reports no state change.
    EXPECT_FALSE(logged("telnet down"));
}

TEST_F(ServerSessionPortsTest, SerialLinesAndDivertedReceivePath)
{
    const QString device = m_sim.startSerial();
    ASSERT_FALSE(device.isEmpty());
    TConnectionData serial;
    serial.ConnectionType = ConnectionType::NullModemCable;
    ASSERT_TRUE(m_session->OpenSerial(serial, device));
    m_session->SetDTR(true);
    m_session->SetRTS(false);
    EXPECT_EQ(std::vector<QByteArray>(m_log.begin(), m_log.end()),
              (std::vector<QByteArray> {"DTR high", "RTS low"}));

    // While diverted, the link gets nothing: the default mode server's
    // frames arrive as bytes only.
    m_session->SetReceiveDiverted(true);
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

    m_session->CloseSerial();
    EXPECT_FALSE(m_session->HasLink());
    EXPECT_FALSE(m_session->HasSerial());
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
