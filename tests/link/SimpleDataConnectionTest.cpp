/*
 * Tests the unframed connection in both directions. Bytes fed to InputBytes are cut into NDUs by
 * the little-endian length field in bytes 2 and 3, after a four-byte header, and each NDU is
 * handed to OnNdu. SendNdu puts a record on the wire through OnTransmit and also reports it
 * through OnNdu as sent. The fixture records every reported NDU by direction, and whether the
 * report ran on the connection's own thread, so the tests can check delivery order, reassembly,
 * discarding and thread handling while EventLoopTest's pump and waitFor run the loop.
 */
#include "link/SimpleDataConnection.h"

#include "EventLoopTest.h"

#include <QThread>

#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Direction = TDataLink::Direction;

class SimpleDataConnectionTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        link = std::make_unique<TSimpleDataConnection>();
        // Copies only the first Length bytes, since the buffer's Data can be longer than the NDU
        // it holds.
        link->OnNdu = [this](TDataLink *, TNduBufferPtr ndu, Direction direction) {
            (direction == Direction::Received ? received : sent)
                .emplace_back(ndu->Data.begin(), ndu->Data.begin() + ndu->Length);
            // Lets the send test prove that a report started on another thread is still delivered
            // on the connection's thread.
            onOwnThread.push_back(QThread::currentThread() == link->thread());
        };
    }

    void TearDown() override
    {
        // Destroys the connection before the base class tears down, the reverse of the order SetUp
        // built them in.
        link.reset();
        EventLoopTest::TearDown();
    }

    void feed(const Bytes &chunk) { link->InputBytes(chunk); }

    std::unique_ptr<TSimpleDataConnection> link;
    std::vector<Bytes> received;
    std::vector<Bytes> sent;
    std::vector<bool> onOwnThread;
};

TEST_F(SimpleDataConnectionTest, DeliversNdusOfOneChunkOnePerPassOfTheEventLoop)
{
    // Two NDUs in one chunk: the first has length 02 00, so 4 + 2 = 6 bytes, and the second has
    // length 0, so only its 4 header bytes.
    feed({0x20, 0x01, 0x02, 0x00, 0xAA, 0xBB, 0x20, 0x02, 0x00, 0x00});
    // The first at once; the second only once the event loop has run again.
    ASSERT_EQ(received, (std::vector<Bytes> {{0x20, 0x01, 0x02, 0x00, 0xAA, 0xBB}}));
    // Bytes arriving meanwhile queue up behind it.
    feed({0x20, 0x03, 0x00, 0x00});
    // Still one, even though the third NDU is complete: it waits behind the second for the event
    // loop.
    EXPECT_EQ(received.size(), 1u);
    // Runs the event loop until both queued NDUs arrive, in the order their bytes came.
    ASSERT_TRUE(waitFor([&] { return received.size() == 3; }));
    EXPECT_EQ(received[1], (Bytes {0x20, 0x02, 0x00, 0x00}));
    EXPECT_EQ(received[2], (Bytes {0x20, 0x03, 0x00, 0x00}));
}

TEST_F(SimpleDataConnectionTest, ReassemblesAnNduSplitOverChunks)
{
    // The chunk ends inside the length field; nothing is delivered until the last data byte, and
    // then it is delivered at once.
    feed({0x20, 0x01, 0x02});
    EXPECT_TRUE(received.empty());
    feed({0x00, 0xAA});
    EXPECT_TRUE(received.empty());
    feed({0xBB});
    EXPECT_EQ(received, (std::vector<Bytes> {{0x20, 0x01, 0x02, 0x00, 0xAA, 0xBB}}));
    // Extra loop passes must not deliver the reassembled NDU a second time.
    pump(30);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(SimpleDataConnectionTest, AnOverlongLengthDiscardsEverythingHeld)
{
    // Data length 0x0835 = 2101.
    feed({0x20, 0x01, 0x35, 0x08, 0x20, 0x02, 0x00, 0x00});
    // The 2101-byte length makes the connection drop the whole chunk, including the valid empty
    // NDU 20 02 00 00 behind it.
    pump(30);
    EXPECT_TRUE(received.empty());
    // The largest allowed length still passes.
    Bytes largest {0x20, 0x01, 0x34, 0x08};
    // Length 0x0834 is 2100 data bytes, 2104 bytes in all.
    largest.resize(4 + 2100, 0x55);
    feed(largest);
    EXPECT_EQ(received, std::vector<Bytes> {largest});
}

TEST_F(SimpleDataConnectionTest, DropsBytesWhileNobodyListens)
{
    // With no listener the partial header is thrown away, not held; if it were kept, the next
    // chunk would be read as its continuation.
    link->OnNdu = nullptr;
    feed({0x20, 0x01, 0x02});
    link->OnNdu = [this](TDataLink *, TNduBufferPtr ndu, Direction) {
        received.emplace_back(ndu->Data.begin(), ndu->Data.begin() + ndu->Length);
    };
    feed({0x20, 0x02, 0x00, 0x00});
    EXPECT_EQ(received, (std::vector<Bytes> {{0x20, 0x02, 0x00, 0x00}}));
}

TEST_F(SimpleDataConnectionTest, SendsUnframedAndReportsOnItsOwnThread)
{
    std::vector<Bytes> wire;
    std::vector<bool> wireOnOwnThread;
    // Runs on whichever thread calls SendNdu, unlike the OnNdu report.
    link->OnTransmit = [&](TDataLink *, TByteView bytes) {
        wire.emplace_back(bytes.begin(), bytes.end());
        wireOnOwnThread.push_back(QThread::currentThread() == link->thread());
    };
    auto record = [](std::uint8_t subEvent) {
        auto r = std::make_unique<TEventNdu>();
        r->ModeSwitch = 1; // ignored over Telnet
        // The length field says two data bytes, so 0x99 never goes out, and 0x10 is sent once,
        // with no escaping.
        r->Bytes = {0x24, subEvent, 0x02, 0x00, 0xFF, 0x10, 0x99};
        return r;
    };
    const Bytes first {0x24, 0x2D, 0x02, 0x00, 0xFF, 0x10};
    const Bytes second {0x24, 0x2E, 0x02, 0x00, 0xFF, 0x10};

    link->SendNdu(record(0x2D));
    EXPECT_EQ(wire, std::vector<Bytes> {first});
    EXPECT_EQ(sent, std::vector<Bytes> {first});

    // The wire write happens at once on the worker thread, but the sent report is moved to the
    // connection's thread, which is why the test waits for it.
    std::thread worker([&] { link->SendNdu(record(0x2E)); });
    worker.join();
    EXPECT_EQ(wire, (std::vector<Bytes> {first, second}));
    EXPECT_EQ(wireOnOwnThread, (std::vector<bool> {true, false}));
    ASSERT_TRUE(waitFor([&] { return sent.size() == 2; }));
    EXPECT_EQ(sent[1], second);
    EXPECT_EQ(onOwnThread, (std::vector<bool> {true, true}));
}

TEST_F(SimpleDataConnectionTest, RefusesRecordsItCannotSend)
{
    int transmits = 0;
    link->OnTransmit = [&](TDataLink *, TByteView) { ++transmits; };
    auto ccfp = std::make_unique<TEventNdu>();
    ccfp->ProtocolVariant = TEventNdu::Ccfp;
    // The Ccfp variant throws before anything reaches the wire.
    EXPECT_THROW(link->SendNdu(std::move(ccfp)), std::logic_error);

    auto overlong = std::make_unique<TEventNdu>();
    // One byte over the limit is dropped without an exception: nothing is transmitted and nothing
    // is reported as sent.
    overlong->SetDataLength(2101);
    link->SendNdu(std::move(overlong));
    EXPECT_EQ(transmits, 0);
    EXPECT_TRUE(sent.empty());
}

} // namespace
