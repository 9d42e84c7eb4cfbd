/*
 * Checks the gain-setting family, code 0x36: requests carry shelf, card and gains as signed bytes
 * or little-endian words, and confirms decode them back. Shelf or card numbers out of range are
 * refused before an NDU is built. Confirms shorter than their layout become error records named
 * after the message.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TGateway = TGainSettingEventGateway;

TDecodedEventPtr Decode(std::uint8_t subEvent, const Bytes &data)
{
    // The length field is the data size, low byte first.
    Bytes ndu {0x36, subEvent, std::uint8_t(data.size() & 0xFF), std::uint8_t(data.size() >> 8)};
    ndu.insert(ndu.end(), data.begin(), data.end());
    return TEventMessagesGateway().DecodeNdu(NduFrom(ndu));
}

} // namespace

TEST(GainSettingEvents, RequestsCarrySignedGains)
{
    const TGateway g;
    struct Case
    {
        const char *name;
        std::function<TEventNduPtr()> build;
        Bytes ndu;
    };
    const Case cases[] = {
        {"system read", [&] { return g.SystemGainReadReq(); }, {0x36, 0x20, 0, 0}},
        {"card read", [&] { return g.IwuCardGainReadReq(2, 3); }, {0x36, 0x24, 2, 0, 2, 3}},
        // Byte 2 of the record read is replaced by 0xFF.
        {"card write",
         [&] {
             // -3 goes out as 0xFD, its two's complement byte.
             return g.IwuCardGainWriteReq({2, 3, 0x00, -3, 4});
         },
         {0x36, 0x25, 5, 0, 0x02, 0x03, 0xFF, 0xFD, 0x04}},
        {"user read", [&] { return g.UserGainReadReq(4095); }, {0x36, 0x28, 2, 0, 0xFF, 0x0F}},
        {"user write",
         [&] {
             // 300 = 0x012C goes out as 2C 01, then -12 as F4 and 12 as 0C.
             return g.UserGainWriteReq({300, -12, 12});
         },
         {0x36, 0x29, 4, 0, 0x2C, 0x01, 0xF4, 0x0C}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NduBytes(*c.build()), c.ndu);
    }
    // A shelf or card of 0 or 9 is refused for both the read and the write.
    for (const auto &[shelf, card] :
         {std::pair {0, 1}, std::pair {9, 1}, std::pair {1, 0}, std::pair {1, 9}}) {
        SCOPED_TRACE(shelf * 10 + card);
        EXPECT_THROW(g.IwuCardGainReadReq(std::uint8_t(shelf), std::uint8_t(card)), ERequestError);
        EXPECT_THROW(g.IwuCardGainWriteReq({std::uint8_t(shelf), std::uint8_t(card), 0, 0, 0}),
                     ERequestError);
    }
}

TEST(GainSettingEvents, ConfirmsDecodeSignedGains)
{
    // 0xFE reads back as -2.
    EXPECT_EQ(Decoded<TSystemGainCfm>({0xFE, 0x03}), (TSystemGainCfm {-2, 3}));
    EXPECT_EQ(Decoded<TIwuCardGainCfm>({2, 3, 0x55, 0xF4, 0x0C}), (TIwuCardGainCfm {2, 3, 0x55, -12, 12}));
    EXPECT_EQ(Decoded<TUserGainCfm>({0xFF, 0x0F, 0x80, 0x7F}), (TUserGainCfm {4095, -128, 127}));
    const auto none = Decoded<TMultiUserReadCfm>({0x34, 0x12});
    EXPECT_EQ(none.Value, 0x1234);
    EXPECT_EQ(none.PairCount(), 0u);
    // A trailing odd byte is no pair.
    const auto two = Decoded<TMultiUserReadCfm>({1, 0, 1, 2, 3, 4, 5});
    EXPECT_EQ(two.Pairs, (std::vector<std::array<std::uint8_t, 2>> {{1, 2}, {3, 4}}));
    // These two sub-events decode without error, the first with no data at all.
    EXPECT_FALSE(Decode(0x2F, {})->Error);
    EXPECT_FALSE(Decode(0x31, {9, 9})->Error);
}

TEST(GainSettingEvents, ConfirmsShorterThanTheirLayoutAreErrors)
{
    const struct
    {
        std::uint8_t subEvent;
        Bytes data;
        const char *text;
    } cases[] = {
        {0x22, {0xFE}, "Exception in SystemGainCfm"},
        {0x26, {2, 3, 0, 1}, "Exception in IwuCardGainCfm"},
        {0x2A, {1, 0, 1}, "Exception in UserGainCfm"},
        {0x2D, {1}, "Exception in MultiUserReadCfm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto event = Decode(c.subEvent, c.data);
        EXPECT_TRUE(event->Error);
        EXPECT_EQ(event->ErrorText, c.text);
    }
}
