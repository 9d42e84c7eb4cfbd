/*
 * Checks the SIP settings family, event code 0x37. Requests carry the setting key as its
 * 0-terminated text, and write values are limited so the data never exceeds MaxWriteData. Read
 * confirms decode status, key and a value bounded to 200 characters, and SecretRanges hides
 * password values in both directions. DecodeCfm wraps raw data in a 0x37 NDU and returns the
 * record even when decoding fails.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TGateway = TSipSettingsEventGateway;

TDecodedEventPtr DecodeCfm(std::uint8_t subEvent, const Bytes &data)
{
    Bytes ndu {0x37, subEvent, std::uint8_t(data.size() & 0xFF), std::uint8_t(data.size() >> 8)};
    ndu.insert(ndu.end(), data.begin(), data.end());
    return TEventMessagesGateway().DecodeNdu(NduFrom(ndu));
}

} // namespace

// The length counts the key and the value with their terminators: "sip.callwaiting" is 15 + 1 and
// "true" is 4 + 1, which gives 21.
TEST(SipSettingsEvents, RequestsCarryTheKeyText)
{
    const TGateway g;
    EXPECT_EQ(NduBytes(*g.SipReadServerSettingReq(SipTos)), (Bytes {0x37, 0x22, 8, 0} + Text("sip.tos")));
    EXPECT_EQ(NduBytes(*g.SipWriteServerSettingReq(SipCallWaiting, "true")),
              (Bytes {0x37, 0x20, 21, 0} + Text("sip.callwaiting") + Text("true")));
    // An empty value: the key's terminator and the empty value.
    EXPECT_EQ(NduBytes(*g.SipWriteServerSettingReq(SipAuthUsername, "")),
              (Bytes {0x37, 0x20, 19, 0} + Text("sip.auth.username") + Bytes {0}));
    // A key number outside the table throws from the key conversion before any NDU is built.
    EXPECT_THROW(g.SipReadServerSettingReq(TSipKey(SipKeyCount)), EConvertError);
}

TEST(SipSettingsEvents, OverLongValueIsRefusedNeverCut)
{
    const TGateway g;
    // "sip.defaultdomain" has 17 characters: 201 - 17 - 2 = 182 remain.
    EXPECT_EQ(TGateway::MaxValueLength(SipDefaultDomain), 182u);
    const auto longest = g.SipWriteServerSettingReq(SipDefaultDomain, std::string(182, 'd'));
    // The longest value fills the data to exactly MaxWriteData.
    EXPECT_EQ(longest->DataLength(), TGateway::MaxWriteData);
    try {
        g.SipWriteServerSettingReq(SipDefaultDomain, std::string(183, 'd'));
        ADD_FAILURE() << "an over-long value was sent";
    } catch (const ERequestError &error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("sip.defaultdomain"), std::string::npos) << text;
        EXPECT_NE(text.find("182"), std::string::npos) << text;
    }
}

TEST(SipSettingsEvents, DecodesConfirms)
{
    // The write confirm is a single status byte.
    const auto write = DecodeCfm(0x21, {0x01});
    ASSERT_FALSE(write->Error);
    EXPECT_EQ(write->As<TSipWriteServerSettingCfm>()->Status, 1);

    // A read confirm is a status byte, then the key text, then the value text. Values over 200
    // characters are cut, and status 1 leaves the value empty.
    const struct
    {
        Bytes data;
        TSipReadServerSettingCfm expected;
    } cases[] = {
        {Bytes {0} + Text("sip.proxy.domain2") + Text("proxy.example.com"),
         {0, SipProxyDomain2, TBoundedString<200>("proxy.example.com")}},
        {Bytes {0} + Text("sip.proxy.domain") + Text(""), {0, SipProxyDomain, {}}},
        // Not known to the server: no value, whatever follows.
        {Bytes {1} + Text("sip.mwi.enable") + Text("true"), {1, SipMwiEnable, {}}},
        {Bytes {0} + Text("sip.defaultdomain") + Text(std::string(250, 'v')),
         {0, SipDefaultDomain, TBoundedString<200>(std::string(200, 'v'))}},
    };
    for (const auto &c : cases) {
        const auto event = DecodeCfm(0x23, c.data);
        ASSERT_FALSE(event->Error) << event->ErrorText.toStdString();
        EXPECT_EQ(*event->As<TSipReadServerSettingCfm>(), c.expected);
    }
}

TEST(SipSettingsEvents, BadReadConfirmsAreErrorRecords)
{
    // A key in the wrong case, an unknown key, a missing terminator, a missing value and empty
    // data each give the same error record.
    const Bytes cases[] = {
        Bytes {0} + Text("SIP.TOS") + Text("0"), // keys are case-sensitive
        Bytes {0} + Text("sip.unknown") + Text("0"),
        Bytes {0} + Bytes {'s', 'i', 'p'}, // no terminator
        Bytes {0} + Text("sip.tos"), // the value is missing
        Bytes {},
    };
    for (const Bytes &data : cases) {
        const auto event = DecodeCfm(0x23, data);
        EXPECT_TRUE(event->Error) << data.size();
        EXPECT_EQ(event->ErrorText, "Exception in SipReadServerSettingCfm!");
    }
    // An empty write confirm is an error record too.
    const auto write = DecodeCfm(0x21, {});
    EXPECT_EQ(write->ErrorText, "Exception in SipWriteServerSettingCfm!");
}

TEST(SipSettingsEvents, PasswordValueIsSecretBothWays)
{
    // SecretRanges returns offset and length pairs, and {2, 2} covers the length field. In the
    // read confirm the status byte moves the value one further: 4 + 1 + 17 + 1 = 23, length 3.
    const TGateway g;
    // 37 20 len, "sip.auth.password" (17) 0, "pw" 0: the value at NDU offset 22.
    EXPECT_EQ(
        TEventMessagesGateway::SecretRanges(NduBytes(*g.SipWriteServerSettingReq(SipAuthPassword, "pw"))),
        (std::vector<TByteRange> {{2, 2}, {22, 2}}));
    Bytes read = Bytes {0x37, 0x23, 22, 0, 0} + Text("sip.auth.password") + Text("xyz");
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(read), (std::vector<TByteRange> {{2, 2}, {23, 3}}));
    // Other keys keep their values visible.
    const auto ranges
        = TEventMessagesGateway::SecretRanges(NduBytes(*g.SipWriteServerSettingReq(SipTos, "96")));
    // Other keys may still hide header bytes, but nothing past the 4-byte header.
    for (const TByteRange &range : ranges)
        EXPECT_LT(range.Offset, 4u);
    // A password read request carries no value, so nothing is hidden, not even the length field.
    EXPECT_TRUE(
        TEventMessagesGateway::SecretRanges(NduBytes(*g.SipReadServerSettingReq(SipAuthPassword))).empty());
}
