/*
 * Tests the TCP connection and the simple data link against halvo-sim. The fixture feeds each
 * received piece into the link, sends link output through the connection, and collects received
 * NDUs, write results and state changes. One test has the simulator echo a thousand NDUs and
 * checks them against its record, then checks what happens after the simulator stops. Another
 * checks that scripted NDUs follow the login request. A third checks that a connect to a listener
 * that never completes the handshake gives up after the timeout.
 */
#include "link/SimpleDataConnection.h"
#include "transport/LanConnImpl.h"

#include "ConnectClient.h"
#include "EventLoopTest.h"
#include "SimProcess.h"
#include "StuckListener.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

class TelnetConnectionTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        conn = std::make_unique<TLanConnImpl>();
        link = std::make_unique<TSimpleDataConnection>();
        // The tool's wiring: received pieces into the link, link bytes out.
        conn->OnReceive = [this](TLanConnImpl *, QByteArray buffer) { link->InputBytes(AsByteView(buffer)); };
        conn->OnStateChange = [this](TLanConnImpl *) { ++stateChanges; };
        // Every Write's return value is kept so a test can compare it with each NDU's length.
        link->OnTransmit = [this](TDataLink *, TByteView bytes) {
            if (conn->IsConnected())
                writeResults.push_back(conn->Write(bytes));
        };
        link->OnNdu = [this](TDataLink *, TNduBufferPtr ndu, TDataLink::Direction direction) {
            if (direction == TDataLink::Direction::Received)
                received.append(QByteArray(reinterpret_cast<const char *>(ndu->Data.data()), ndu->Length));
        };
    }

    void TearDown() override
    {
        link.reset();
        conn.reset();
        sim.stop();
        EventLoopTest::TearDown();
    }

    // The data length is 1 + i % 5. For example, i = 7 gives 3 bytes (FF 07 00) and i = 4 gives
    // all five. Lengths cycle, so 0xFF lands at varied positions, and Bytes[1] holds only the low
    // 8 bits of i.
    static TEventNduPtr record(int i)
    {
        auto r = std::make_unique<TEventNdu>();
        const std::uint8_t data[] = {0xFF, std::uint8_t(i), std::uint8_t(i >> 8), 0xFF, 0x10};
        r->Bytes[0] = 0x7F;
        r->Bytes[1] = std::uint8_t(i);
        r->SetDataLength(std::uint16_t(1 + i % sizeof data));
        std::copy_n(data, r->DataLength(), r->Data());
        return r;
    }

    static QByteArray ndu(const TEventNdu &r)
    {
        // Four header bytes followed by the data: the exact bytes expected back from the echo.
        return QByteArray(reinterpret_cast<const char *>(r.Bytes.data()), 4 + r.DataLength());
    }

    SimProcess sim;
    std::unique_ptr<TLanConnImpl> conn;
    std::unique_ptr<TSimpleDataConnection> link;
    QByteArrayList received;
    std::vector<int> writeResults;
    int stateChanges = 0;
};

TEST_F(TelnetConnectionTest, ExchangesNdusWithTheSimulatorAndSeesItGo)
{
    QTemporaryDir dir;
    const QString recordFile = dir.filePath("record.txt");
    const quint16 port = sim.startTcp({"--echo", "--record", recordFile});
    ASSERT_NE(port, 0) << sim.errors().toStdString();
    ASSERT_TRUE(connectClient(*conn, "127.0.0.1", port));
    QString simErrors;
    // errors() drains stderr on each call, so the text is accumulated across polls. Otherwise a
    // message split over two reads would be missed.
    ASSERT_TRUE(waitFor([&] {
        simErrors += sim.errors();
        return simErrors.contains("terminal type dumb");
    })) << simErrors.toStdString();
    // Once it knows the terminal, the server asks for the password.
    ASSERT_TRUE(waitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].toHex(), "20240000");
    // Cleared so the echoed NDUs start at index 0 for the comparison below.
    received.clear();

    // A thousand NDUs carrying 0xFF, which the simulator echoes.
    constexpr int NduCount = 1000;
    QByteArrayList sent;
    QStringList expectedRecord;
    for (int i = 0; i < NduCount; ++i) {
        TEventNduPtr r = record(i);
        sent << ndu(*r);
        // The simulator records each received NDU as "rx " followed by uppercase, space-separated
        // hex.
        expectedRecord << "rx " + sent.back().toHex(' ').toUpper();
        link->SendNdu(std::move(r));
    }
    std::vector<int> expectedWrites;
    for (const QByteArray &n : sent)
        expectedWrites.push_back(int(n.size()));
    // The writes are checked before any waiting, so each SendNdu produced exactly one Write of the
    // NDU's full length, synchronously.
    EXPECT_EQ(writeResults, expectedWrites);
    ASSERT_TRUE(waitFor([&] { return received.size() >= NduCount; }, 20000)) << received.size();
    EXPECT_EQ(received, sent);

    // The simulator read the bytes as written: no 0xFF was taken for a command.
    QFile record(recordFile);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList rxLines;
    // SkipEmptyParts drops the empty piece after the final newline.
    for (const QString &line : QString::fromLatin1(record.readAll()).split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("rx "))
            rxLines << line;
    EXPECT_EQ(rxLines, expectedRecord);

    sim.stop();
    ASSERT_TRUE(waitFor([&] { return stateChanges == 1; }));
    EXPECT_FALSE(conn->IsConnected());
    // After the connection is lost, Write returns -1 instead of sending.
    const std::uint8_t bytes[] = {0x7F, 0x00, 0x00, 0x00};
    EXPECT_EQ(conn->Write(bytes), -1);
}

TEST_F(TelnetConnectionTest, ScriptedNdusWaitForTheClientAndFollowTheLoginRequest)
{
    QTemporaryDir dir;
    QFile script(dir.filePath("script.txt"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Text));
    // The script holds two NDUs, which must arrive only after the server's first NDU.
    script.write("7F 01 02 00 FF FF\n7F 02 00 00\n");
    script.close();
    const quint16 port = sim.startTcp({"--script", script.fileName()});
    ASSERT_NE(port, 0) << sim.errors().toStdString();
    ASSERT_TRUE(connectClient(*conn, "127.0.0.1", port));
    ASSERT_TRUE(waitFor([&] { return received.size() == 3; })) << received.size();
    EXPECT_EQ(received,
              (QByteArrayList {QByteArray::fromHex("20240000"), QByteArray::fromHex("7F010200FFFF"),
                               QByteArray::fromHex("7F020000")}));
}

TEST_F(TelnetConnectionTest, ConnectGivesUpAfterFiveSecondsWithoutHandshake)
{
    StuckListener listener;
    ASSERT_NE(listener.port(), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(connectClient(*conn, "127.0.0.1", listener.port()));
    // Allows 100 ms of timer slack below the connect timeout. No state change is expected because
    // the connection never came up.
    EXPECT_GE(timer.elapsed(), TLanConnImpl::ConnectTimeoutMs - 100);
    EXPECT_FALSE(conn->IsConnected());
    EXPECT_EQ(stateChanges, 0);
}

} // namespace
