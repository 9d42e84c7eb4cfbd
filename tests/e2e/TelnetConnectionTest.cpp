#include "transport/LanConnImpl.h"

#include "EventLoopTest.h"
#include "SimProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback listener whose accept queue is full, so a further connection
// attempt is never answered.
class StuckListener
{
public:
    StuckListener()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        // One connection fills a queue of length 0.
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(m_filler, reinterpret_cast<sockaddr *>(&address), length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~StuckListener()
    {
        ::close(m_filler);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};

class TelnetConnectionTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        conn = std::make_unique<TLanConnImpl>();
        conn->OnReceive = [this](TLanConnImpl *, QByteArray buffer) { received += buffer; };
        conn->OnStateChange = [this](TLanConnImpl *) { ++stateChanges; };
    }

    void TearDown() override
    {
        conn.reset();
        sim.stop();
        EventLoopTest::TearDown();
    }

    SimProcess sim;
    std::unique_ptr<TLanConnImpl> conn;
    QByteArray received;
    int stateChanges = 0;
};

TEST_F(TelnetConnectionTest, ExchangesNdusWithTheSimulatorAndSeesItGo)
{
    QTemporaryDir dir;
    const QString recordFile = dir.filePath("record.txt");
    const quint16 port = sim.startTcp({"--echo", "--record", recordFile});
    ASSERT_NE(port, 0) << sim.errors().toStdString();
    ASSERT_TRUE(conn->Connect("127.0.0.1", port));
    QString simErrors;
    ASSERT_TRUE(waitFor([&] {
        simErrors += sim.errors();
        return simErrors.contains("terminal type dumb");
    })) << simErrors.toStdString();
    // Once it knows the terminal, the server asks for the password.
    ASSERT_TRUE(waitFor([&] { return received.size() >= 4; }));
    EXPECT_EQ(received.toHex(), "20240000");
    received.clear();

    // 1000 NDUs, each carrying 0xFF, echoed back by the simulator.
    constexpr int NduCount = 1000;
    QByteArray sent;
    QStringList expectedRecord;
    for (int i = 0; i < NduCount; ++i) {
        const std::uint8_t ndu[] = {0x7F, std::uint8_t(i), 0x03, 0x00, 0xFF, std::uint8_t(i >> 8), 0xFF};
        ASSERT_EQ(conn->Write(ndu, sizeof ndu), int(sizeof ndu));
        sent.append(reinterpret_cast<const char *>(ndu), sizeof ndu);
        expectedRecord << "rx "
                + QByteArray(reinterpret_cast<const char *>(ndu), sizeof ndu).toHex(' ').toUpper();
    }
    ASSERT_TRUE(waitFor([&] { return received.size() >= sent.size(); }, 10000));
    EXPECT_EQ(received, sent);

    // The simulator read the bytes as written: no 0xFF was taken for a command.
    QFile record(recordFile);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList rxLines;
    for (const QString &line : QString::fromLatin1(record.readAll()).split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("rx "))
            rxLines << line;
    EXPECT_EQ(rxLines, expectedRecord);

    sim.stop();
    ASSERT_TRUE(waitFor([&] { return stateChanges == 1; }));
    EXPECT_FALSE(conn->IsConnected());
    const std::uint8_t ndu[] = {0x7F, 0x00, 0x00, 0x00};
    EXPECT_EQ(conn->Write(ndu, sizeof ndu), -1);
}

TEST_F(TelnetConnectionTest, ConnectGivesUpAfterFiveSecondsWithoutHandshake)
{
    StuckListener listener;
    ASSERT_NE(listener.port(), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(conn->Connect("127.0.0.1", listener.port()));
    EXPECT_GE(timer.elapsed(), TLanConnImpl::ConnectTimeoutMs - 100);
    EXPECT_FALSE(conn->IsConnected());
    EXPECT_EQ(stateChanges, 0);
}

} // namespace
