/*
 * Tests the LAN connection against a QTcpServer on loopback in the same process, with each test
 * playing the Telnet server on the accepted socket. The fixture keeps each OnReceive buffer as a
 * separate piece and counts OnStateChange calls. connectClient connects and hands back the
 * server's end, where tests write commands and data and read the client's answers. Cases cover
 * option negotiation, stripping commands from data, piece size, writes from other threads, peer
 * and own disconnects, failures after a hand-over, reconnecting, and ConnectAsync with its
 * time-out and cancel.
 */
#include "transport/LanConnImpl.h"

#include "ByteList.h"
#include "ConnectClient.h"
#include "EventLoopTest.h"
#include "StuckListener.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <thread>
#include <vector>

namespace {

// Telnet codes as the server puts them on the wire.
constexpr int Iac = 0xFF, Will = 0xFB, Wont = 0xFC, Do = 0xFD, Sb = 0xFA, Se = 0xF0;
constexpr int Echo = 0x01, Ttype = 0x18;

class LanConnImplTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        server = std::make_unique<QTcpServer>();
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        conn = std::make_unique<TLanConnImpl>();
        conn->OnReceive = [this](TLanConnImpl *, QByteArray buffer) { pieces.append(buffer); };
        // Tests compare exact counts, for example 1 after one own Disconnect, so every call must
        // be counted.
        conn->OnStateChange = [this](TLanConnImpl *) { ++stateChanges; };
    }

    void TearDown() override
    {
        conn.reset();
        server.reset();
        EventLoopTest::TearDown();
    }

    // Connects the client and returns the server's end of the connection.
    QTcpSocket *connectClient()
    {
        // The call is qualified to reach the free helper from ConnectClient.h; an unqualified name
        // would find this member instead.
        if (!::connectClient(*conn, "127.0.0.1", server->serverPort()))
            return nullptr;
        // The server learns of the connection only while events are processed, so a successful
        // connect alone does not make it pending.
        if (!waitFor([this] { return server->hasPendingConnections(); }))
            return nullptr;
        return server->nextPendingConnection();
    }

    // Each pass reads at most the bytes still missing, so bytes meant for a later check stay in
    // the socket. On time-out it returns what came, and the caller's comparison then fails.
    static QByteArray readExactly(QTcpSocket *peer, qsizetype count)
    {
        QByteArray data;
        waitFor([&] {
            data += peer->read(count - data.size());
            return data.size() >= count;
        });
        return data;
    }

    QByteArray received() const { return pieces.join(); }

    std::unique_ptr<QTcpServer> server;
    std::unique_ptr<TLanConnImpl> conn;
    QByteArrayList pieces;
    int stateChanges = 0;
};

TEST_F(LanConnImplTest, AnnouncesTerminalTypeDumbAndRefusesOtherOptions)
{
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(conn->IsConnected());

    peer->write(bytes({Iac, Do, Ttype}));
    EXPECT_EQ(readExactly(peer, 3), bytes({Iac, Will, Ttype}));

    // The server asks for the type, and the client's 10-byte answer names it "dumb".
    peer->write(bytes({Iac, Sb, Ttype, 1, Iac, Se}));
    EXPECT_EQ(readExactly(peer, 10), bytes({Iac, Sb, Ttype, 0, 'd', 'u', 'm', 'b', Iac, Se}));

    // A server that offers to echo would corrupt the NDU stream.
    peer->write(bytes({Iac, Will, Echo}));
    EXPECT_EQ(readExactly(peer, 3), bytes({Iac, 0xFE, Echo}));
    // This gives any wrongly delivered negotiation bytes time to arrive before the check that none
    // did.
    pump(50);
    EXPECT_TRUE(received().isEmpty());
}

TEST_F(LanConnImplTest, DeliversDataWithoutTelnetCommands)
{
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);

    // An NDU carrying 0xFF, which the server doubles, with a command in between.
    peer->write(bytes({0x20, 0x01, 0x03, 0x00, Iac, Iac, Iac, Do, Echo, 0xBB, 0x10}));
    // The 11 bytes on the wire become 7: the doubled 0xFF counts once (2 bytes to 1), and the
    // three-byte command in between is removed.
    ASSERT_TRUE(waitFor([this] { return received().size() >= 7; }));
    EXPECT_EQ(received(), bytes({0x20, 0x01, 0x03, 0x00, 0xFF, 0xBB, 0x10}));
    EXPECT_EQ(readExactly(peer, 3), bytes({Iac, Wont, Echo}));
}

TEST_F(LanConnImplTest, CutsLargeReceptionsIntoPiecesOfAtMost32768Bytes)
{
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);

    // 70000 bytes need at least three pieces, since two pieces hold at most 2 × 32768 = 65536. The
    // repeating period of 251 makes a lost, repeated or reordered piece show up in the comparison.
    QByteArray data(70000, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    peer->write(data);
    ASSERT_TRUE(waitFor([&] { return received().size() >= data.size(); }));
    EXPECT_EQ(received(), data);
    EXPECT_GE(pieces.size(), 3);
    for (const QByteArray &piece : pieces)
        EXPECT_LE(piece.size(), TLanConnImpl::ReceivePieceSize);
}

TEST_F(LanConnImplTest, WritesBytesUnchangedFromAnyThread)
{
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);

    const QByteArray ndu = bytes({0x20, 0x01, 0x02, 0x00, 0xFF, 0xFF});
    const auto *raw = reinterpret_cast<const std::uint8_t *>(ndu.constData());
    // Write returns the byte count, and the 0xFF bytes reach the peer as they are, not doubled.
    EXPECT_EQ(conn->Write(TByteView(raw, ndu.size())), ndu.size());
    EXPECT_EQ(readExactly(peer, ndu.size()), ndu);

    // A worker's writes reach the wire in its order.
    constexpr int WorkerWrites = 100;
    int accepted = 0;
    // Each chunk starts with its index, so the wire shows whether order was kept. accepted is read
    // only after join.
    std::thread worker([&] {
        for (int i = 0; i < WorkerWrites; ++i) {
            const std::uint8_t chunk[] = {std::uint8_t(i), 0xFF};
            accepted += conn->Write(TByteView(chunk, 2)) == 2 ? 1 : 0;
        }
    });
    worker.join();
    EXPECT_EQ(accepted, WorkerWrites);
    const QByteArray wire = readExactly(peer, 2 * WorkerWrites);
    ASSERT_EQ(wire.size(), 2 * WorkerWrites);
    for (int i = 0; i < WorkerWrites; ++i) {
        EXPECT_EQ(std::uint8_t(wire[2 * i]), i);
        EXPECT_EQ(std::uint8_t(wire[2 * i + 1]), 0xFF);
    }
}

TEST_F(LanConnImplTest, ReportsPeerCloseAndRefusesWritesAfterIt)
{
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);

    peer->close();
    ASSERT_TRUE(waitFor([this] { return stateChanges == 1; }));
    EXPECT_FALSE(conn->IsConnected());
    const std::uint8_t ndu[] = {0x20, 0x01, 0x00, 0x00};
    // After the loss, Write fails with -1 on the owner thread and on another thread alike.
    EXPECT_EQ(conn->Write(ndu), -1);
    std::thread worker([&] { EXPECT_EQ(conn->Write(ndu), -1); });
    worker.join();
}

TEST_F(LanConnImplTest, WriteHandedOverThatCannotGoOutIsReported)
{
    int failed = 0;
    conn->OnWriteFailed = [&](TLanConnImpl *sender) {
        EXPECT_EQ(sender, conn.get());
        ++failed;
    };
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);
    const QByteArray ndu("\x24\x2D\x00\x00", 4);
    int handedOver = 0;
    // From another thread, 4 means the bytes were handed over to the owner thread, not that they
    // went out.
    std::thread([&] { handedOver = conn->Write(AsByteView(ndu)); }).join();
    EXPECT_EQ(handedOver, 4);
    // The connection goes before the owner's thread gets to the bytes.
    conn->Disconnect();
    ASSERT_TRUE(waitFor([&] { return failed == 1; }));
    // The pause after the first report shows that the failure is reported once, not repeated.
    pump(50);
    EXPECT_EQ(failed, 1);

    // A new connection starts afresh.
    QTcpSocket *second = connectClient();
    ASSERT_NE(second, nullptr);
    // The earlier failure does not carry over: the write goes out and failed stays 1.
    EXPECT_EQ(conn->Write(AsByteView(ndu)), 4);
    EXPECT_EQ(readExactly(second, 4), ndu);
    EXPECT_EQ(failed, 1);
}

TEST_F(LanConnImplTest, ConnectWhileConnectedClosesTheOldConnectionFirst)
{
    QTcpSocket *first = connectClient();
    ASSERT_NE(first, nullptr);
    const QPointer<QTcpSocket> firstPeer(first);

    QTcpSocket *second = connectClient();
    ASSERT_NE(second, nullptr);
    // Connecting reports no state change (see the own-disconnect test), so this 1 comes from
    // closing the first connection.
    EXPECT_EQ(stateChanges, 1);
    EXPECT_TRUE(conn->IsConnected());
    EXPECT_TRUE(waitFor([&] { return firstPeer->state() == QAbstractSocket::UnconnectedState; }));

    const std::uint8_t ndu[] = {0x20, 0x02, 0x00, 0x00};
    EXPECT_EQ(conn->Write(ndu), 4);
    EXPECT_EQ(readExactly(second, 4), QByteArray(reinterpret_cast<const char *>(ndu), 4));
}

TEST_F(LanConnImplTest, DisconnectAndFailedConnects)
{
    EXPECT_TRUE(conn->Disconnect());
    EXPECT_EQ(stateChanges, 0);

    // Nobody listens on a closed server's port.
    const quint16 port = server->serverPort();
    server->close();
    // Connecting to a port with no listener fails. Disconnect still succeeds afterwards, and Write
    // returns -1.
    EXPECT_FALSE(::connectClient(*conn, "127.0.0.1", port));
    EXPECT_FALSE(conn->IsConnected());
    EXPECT_TRUE(conn->Disconnect());

    const std::uint8_t ndu[] = {0x20, 0x02, 0x00, 0x00};
    EXPECT_EQ(conn->Write(ndu), -1);
}

TEST_F(LanConnImplTest, OwnDisconnectReportsTheStateChange)
{
    QTcpSocket *peer = connectClient();
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(conn->Disconnect());
    // The count is checked right after the call with no events processed, so the report comes from
    // inside Disconnect.
    EXPECT_EQ(stateChanges, 1);
    EXPECT_FALSE(conn->IsConnected());
}

// Outcomes of ConnectAsync, in order, and whether one came from inside the
// call.
struct ConnectOutcomes
{
    std::vector<bool> outcomes;
    bool insideCall = false;
    // calling is true only while ConnectAsync runs; an outcome that arrives then sets insideCall,
    // and it stays set.
    bool calling = false;

    void bind(TLanConnImpl &conn)
    {
        conn.OnConnectDone = [this](TLanConnImpl *, bool connected) {
            insideCall = insideCall || calling;
            outcomes.push_back(connected);
        };
    }
    void start(TLanConnImpl &conn, quint16 port)
    {
        calling = true;
        conn.ConnectAsync("127.0.0.1", port);
        calling = false;
    }
};

TEST_F(LanConnImplTest, ConnectAsyncReportsEachOutcomeOnceAndNeverInsideTheCall)
{
    ConnectOutcomes connect;
    connect.bind(*conn);

    connect.start(*conn, server->serverPort());
    // It is still connecting right after the call, because the outcome comes later from the event
    // loop.
    EXPECT_TRUE(conn->IsConnecting());
    ASSERT_TRUE(waitFor([&] { return !connect.outcomes.empty(); }));
    EXPECT_EQ(connect.outcomes, std::vector<bool> {true});
    EXPECT_TRUE(conn->IsConnected());
    EXPECT_FALSE(conn->IsConnecting());
    ASSERT_TRUE(waitFor([this] { return server->hasPendingConnections(); }));
    QTcpSocket *peer = server->nextPendingConnection();
    const std::uint8_t ndu[] = {0x20, 0x02, 0x00, 0x00};
    EXPECT_EQ(conn->Write(ndu), 4);
    EXPECT_EQ(readExactly(peer, 4), QByteArray(reinterpret_cast<const char *>(ndu), 4));

    // Nobody listens on a closed server's port: refused. Connecting again
    // drops the old connection first, which reports it.
    const quint16 port = server->serverPort();
    server->close();
    connect.start(*conn, port);
    // This is checked without processing events: ConnectAsync drops the old connection, and
    // reports that, before it returns.
    EXPECT_EQ(stateChanges, 1);
    ASSERT_TRUE(waitFor([&] { return connect.outcomes.size() == 2; }));
    EXPECT_EQ(connect.outcomes, (std::vector<bool> {true, false}));
    EXPECT_FALSE(conn->IsConnected());
    EXPECT_FALSE(connect.insideCall);
    pump(50);
    EXPECT_EQ(connect.outcomes.size(), 2u) << "one outcome per connect";
}

TEST_F(LanConnImplTest, ConnectAsyncToAListenerThatNeverAnswersTimesOutOrIsCancelled)
{
    StuckListener listener;
    ASSERT_NE(listener.port(), 0);
    ConnectOutcomes connect;
    connect.bind(*conn);
    constexpr int ShortTimeoutMs = 200;
    conn->setConnectTimeout(ShortTimeoutMs);

    connect.start(*conn, listener.port());
    ASSERT_TRUE(waitFor([&] { return !connect.outcomes.empty(); }));
    EXPECT_EQ(connect.outcomes, std::vector<bool> {false});
    EXPECT_FALSE(conn->IsConnecting());

    // Cancelled: nothing is reported, not even when the time-out has passed.
    connect.start(*conn, listener.port());
    pump(ShortTimeoutMs / 4);
    ASSERT_TRUE(conn->IsConnecting());
    conn->CancelConnect();
    EXPECT_FALSE(conn->IsConnecting());
    pump(2 * ShortTimeoutMs);
    EXPECT_EQ(connect.outcomes, std::vector<bool> {false});
    EXPECT_FALSE(conn->IsConnected());
    // Neither attempt ever connected, so there was no state change to report.
    EXPECT_EQ(stateChanges, 0);
    EXPECT_FALSE(connect.insideCall);
}

} // namespace
