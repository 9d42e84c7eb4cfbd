/*
 * Checks TelnetServerProtocol: input takes a received chunk, returns the bytes to send back and
 * appends each complete NDU to the list, while negotiated() turns true once the client answers or
 * refuses the terminal-type question. An NDU is a four-byte header whose last two bytes give the
 * data length low byte first, and escape doubles each 0xFF for sending.
 */
#include "TelnetServerProtocol.h"

#include "ByteList.h"

#include <gtest/gtest.h>

namespace {

const QByteArray WillTtype = bytes({0xFF, 0xFB, 0x18});
const QByteArray TtypeIsDumb = bytes({0xFF, 0xFA, 0x18, 0x00, 'd', 'u', 'm', 'b', 0xFF, 0xF0});

TEST(TelnetServerProtocol, AsksForTheTerminalTypeAndThenReadsBytesRaw)
{
    TelnetServerProtocol protocol;
    QByteArrayList ndus;
    EXPECT_EQ(TelnetServerProtocol::greeting(), bytes({0xFF, 0xFD, 0x18}));
    // The client's WILL is answered by the request for its type; negotiation ends only when the
    // type arrives.
    EXPECT_EQ(protocol.input(WillTtype, ndus), bytes({0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0}));
    EXPECT_FALSE(protocol.negotiated());

    // After the answer, 0xFF 0xFB in the same chunk is NDU data, not WILL.
    EXPECT_TRUE(protocol.input(TtypeIsDumb + bytes({0x20, 0x01, 0x02, 0x00, 0xFF, 0xFB}), ndus).isEmpty());
    EXPECT_TRUE(protocol.negotiated());
    EXPECT_EQ(protocol.terminalType(), "dumb");
    EXPECT_EQ(ndus, QByteArrayList {bytes({0x20, 0x01, 0x02, 0x00, 0xFF, 0xFB})});
}

TEST(TelnetServerProtocol, RefusesOtherOptionsAndAcceptsAClientWithoutTerminalType)
{
    TelnetServerProtocol protocol;
    QByteArrayList ndus;
    // Other options are refused: DO 1 gets WONT 1 and WILL 3 gets DONT 3.
    EXPECT_EQ(protocol.input(bytes({0xFF, 0xFD, 0x01, 0xFF, 0xFB, 0x03}), ndus),
              bytes({0xFF, 0xFC, 0x01, 0xFF, 0xFE, 0x03}));
    EXPECT_FALSE(protocol.negotiated());
    EXPECT_TRUE(protocol.input(bytes({0xFF, 0xFC, 0x18}), ndus).isEmpty());
    EXPECT_TRUE(protocol.negotiated());
    EXPECT_TRUE(protocol.terminalType().isEmpty());
    EXPECT_TRUE(ndus.isEmpty());
}

TEST(TelnetServerProtocol, KeepsUndoubledFFInDataBeforeTheNegotiationEnds)
{
    TelnetServerProtocol protocol;
    QByteArrayList ndus;
    protocol.input(bytes({0x20, 0x01, 0x02, 0x00, 0xFF}), ndus);
    EXPECT_TRUE(ndus.isEmpty());
    protocol.input(bytes({0x41}), ndus);
    EXPECT_EQ(ndus, QByteArrayList {bytes({0x20, 0x01, 0x02, 0x00, 0xFF, 0x41})});
}

TEST(TelnetServerProtocol, CutsTheStreamIntoNdusByTheirLength)
{
    TelnetServerProtocol protocol;
    protocol.endNegotiation();
    QByteArrayList ndus;
    // Header 20 01 02 00 announces 2 data bytes; the 3 bytes after them wait for the fourth, which
    // completes a zero-length NDU.
    protocol.input(bytes({0x20, 0x01, 0x02, 0x00, 0xAA, 0xBB, 0x20, 0x02, 0x00}), ndus);
    EXPECT_EQ(ndus, QByteArrayList {bytes({0x20, 0x01, 0x02, 0x00, 0xAA, 0xBB})});
    protocol.input(bytes({0x00}), ndus);
    ASSERT_EQ(ndus.size(), 2);
    EXPECT_EQ(ndus[1], bytes({0x20, 0x02, 0x00, 0x00}));

    // A length over 2100 throws away everything held.
    ndus.clear();
    // 0x35 0x08 is length 0x0835 = 2101, so the rest of this chunk goes too and the next chunk
    // starts afresh.
    protocol.input(bytes({0x20, 0x01, 0x35, 0x08, 0x20, 0x02, 0x00, 0x00}), ndus);
    EXPECT_TRUE(ndus.isEmpty());
    protocol.input(bytes({0x20, 0x03, 0x00, 0x00}), ndus);
    EXPECT_EQ(ndus, QByteArrayList {bytes({0x20, 0x03, 0x00, 0x00})});
}

TEST(TelnetServerProtocol, DoublesFFOnTheWire)
{
    EXPECT_EQ(TelnetServerProtocol::escape(bytes({0x20, 0xFF, 0x00, 0xFF, 0xFF})),
              bytes({0x20, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

} // namespace
