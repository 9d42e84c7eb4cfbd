/*
 * Checks the MSF family, code 0x21: requests for call setup, display, release, broadcasts,
 * prompts, menus, SMS and extension hardware, and the decoders for indications and confirms coming
 * back. Requests write fields in wire order as single bytes, little-endian words and 0-terminated
 * texts, and refuse any value too long for its field. Decoders cut over-long texts to their field
 * size, keep trailing data up to a limit, and turn missing bytes or texts into error records.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

using namespace std::string_view_literals;

namespace {

using TGateway = TMsfEventGateway;

Bytes Ndu(std::uint8_t event, std::uint8_t subEvent, const Bytes &data)
{
    // A header of event, sub-event and the data size (low byte first), followed by the data.
    Bytes ndu {event, subEvent, std::uint8_t(data.size() & 0xFF), std::uint8_t(data.size() >> 8)};
    ndu.insert(ndu.end(), data.begin(), data.end());
    return ndu;
}

TDecodedEventPtr Decode(std::uint8_t subEvent, const Bytes &data)
{
    // Every decoded message here belongs to family 0x21.
    return TEventMessagesGateway().DecodeNdu(NduFrom(Ndu(0x21, subEvent, data)));
}

Bytes Chars(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

Bytes DataOf(const TEventNduPtr &ndu)
{
    const Bytes bytes = NduBytes(*ndu);
    // Drops the four header bytes.
    return Bytes(bytes.begin() + TEventNdu::HeaderSize, bytes.end());
}

} // namespace

TEST(MsfEvents, SetupRequestKeepsFieldOrderAndBcdDate)
{
    const TGateway g;
    TGateway::TSetup setup;
    setup.SetupSpec1 = 0x81;
    setup.SetupSpec2 = 0x02;
    setup.SetupSpec3 = 0x45;
    setup.SetupSpec4 = 0x01;
    setup.AlertPattern = 4;
    setup.AlertTone = 10;
    setup.AlertTimeout = 255;
    setup.DisplayTimeout = 30;
    setup.Dn = "301";
    setup.DisplayText = "Hi";
    setup.CallBackNumber = "5";
    // DateTimeBlock makes six BCD values: day, month, hour, minute, the year's last two digits and
    // second, here 24 12 13 05 09 09.
    setup.DateTime = TGateway::DateTimeBlock(QDateTime(QDate(2009, 12, 24), QTime(13, 5, 9)));
    const TEventNduPtr ndu = g.MSFSetupReq(setup);
    // Eight single bytes, three texts with their 0 bytes, then the count 6 and the six values.
    EXPECT_EQ(NduBytes(*ndu),
              Ndu(0x21, 0x20,
                  Bytes {0x81, 0x02, 0x45, 0x01, 4, 10, 255, 30} + Text("301") + Text("Hi") + Text("5")
                      + Bytes {0x06, 0x24, 0x12, 0x13, 0x05, 0x09, 0x09}));

    // Without a date and time: the count 0 follows the call back number.
    TGateway::TSetup empty;
    // Eight zero bytes, three empty texts and the count 0 make twelve bytes.
    EXPECT_EQ(DataOf(g.MSFSetupReq(empty)), (Bytes {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Only the first count values travel.
    empty.DateTime = {2, {0x24, 0x12, 0x13, 0x05, 0x09, 0x09}};
    EXPECT_EQ(DataOf(g.MSFSetupReq(empty)), (Bytes {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0x24, 0x12}));
    // The year's last two digits, also past a century.
    EXPECT_EQ(TGateway::DateTimeBlock(QDateTime(QDate(2100, 1, 2), QTime(0, 0, 59))).Values,
              (std::array<std::uint8_t, 6> {0x02, 0x01, 0x00, 0x00, 0x00, 0x59}));
}

TEST(MsfEvents, RequestsInWireOrder)
{
    const TGateway g;
    TGateway::TSmsSetup sms;
    sms.ReceiverType = 1;
    sms.ReceiverId = "301";
    sms.AreaReceiverId = 255;
    sms.Repetitions = 2;
    sms.MessageId = 0x1234;
    sms.ActionCode = 0x02;
    sms.ResponseEnablerMask = 0x06;
    sms.LedControl = 0x0B;
    sms.IconNumber = 3;
    sms.ColourControl = 4;
    sms.SetupSpec = 0x21;
    sms.AlertTone = 5;
    sms.AlertPattern = 2;
    sms.AlertVolume = 9;
    sms.AlertTimeout = 10;
    sms.DisplayTimeout = 20;
    sms.DisplayText = "Alarm";
    sms.CallBackNumber = "112";

    struct Case
    {
        const char *name;
        std::function<TEventNduPtr()> build;
        Bytes ndu;
    };
    const Case cases[] = {
        {"display",
         [&] {
             // The last text is empty but still sends its 0 byte.
             return g.MSFDispReq({0x80, "301", "Hi", ""});
         },
         Ndu(0x21, 0x21, Bytes {0x80} + Text("301") + Text("Hi") + Bytes {0})},
        {"connection response", [&] { return g.MSFConRes("301"); }, Ndu(0x21, 0x22, Text("301"))},
        {"release", [&] { return g.MSFRelReq("301"); }, Ndu(0x21, 0x23, Text("301") + Bytes {0})},
        {"broadcast to all",
         [&] {
             // Receiver type 0 with an empty receiver gives 00, its 0 byte and a 00, then 3, 0x80
             // and "Hi" with its 0 byte.
             return g.MSFClmsFixedReq({0, "", 3, 0x80, "Hi"});
         },
         Ndu(0x21, 0x31, Bytes {0x00, 0x00, 0x00, 0x03, 0x80, 0x48, 0x69, 0x00})},
        {"broadcast to a group",
         [&] {
             return g.MSFClmsFixedReq({2, "17", 8, 0x87, ""});
         },
         Ndu(0x21, 0x31, Bytes {2} + Text("17") + Bytes {0x00, 8, 0x87, 0x00})},
        {"string prompt",
         [&] {
             // An empty prompt text is left out entirely, without a 0 byte.
             return g.AsciiStrReq({"301", 1, 2, 8, ""});
         },
         Ndu(0x21, 0x40, Text("301") + Bytes {1, 2, 8})},
        {"string prompt with its text",
         [&] {
             return g.AsciiStrReq({"301", 0, 0, 255, "PIN?"});
         },
         Ndu(0x21, 0x40, Text("301") + Bytes {0, 0, 255} + Text("PIN?"))},
        // Lines are padded to the longest and carry no terminator.
        {"menu",
         [&] {
             // Three lines of width 3: "Yes", three spaces for the empty line, and "No" padded
             // with one space.
             return g.MenuSelectReq("301", {"Yes", "", "No"});
         },
         Ndu(0x21, 0x42, Text("301") + Bytes {3, 3} + Chars("Yes   No "))},
        {"empty menu", [&] { return g.MenuSelectReq("301", {}); },
         Ndu(0x21, 0x42, Text("301") + Bytes {0, 0})},
        {"sms", [&] { return g.SmsSetupReq(sms); },
         Ndu(0x21, 0x50,
             Bytes {1} + Text("301") + Text("255")
                 + Bytes {2, 0x34, 0x12, 0x02, 0x06, 0x0B, 3, 4, 0x21, 5, 2, 9, 10, 20} + Text("Alarm")
                 + Text("112"))},
        // Six bytes plus the two texts with their terminators.
        {"extension hardware",
         [&] {
             // The third field, 0, travels as the text "0".
             return g.ExtenHwReq({1, "301", 0, 1, 2, 1, {5, 7}});
         },
         Ndu(0x21, 0x52, Bytes {1} + Text("301") + Text("0") + Bytes {1, 2, 1, 5, 7})},
    };
    // In the SMS request, AreaReceiverId 255 travels as the text "255" and MessageId 0x1234 as 34
    // 12.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NduBytes(*c.build()), c.ndu);
    }
}

TEST(MsfEvents, OverLongFieldsAreRefusedNeverCut)
{
    const TGateway g;
    // 13 characters are one more than a DN may have.
    const std::string dn13(13, '1');
    TGateway::TSetup longDate;
    // Seven date values are one more than the block holds.
    longDate.DateTime.Count = 7;
    TGateway::TSetup longText;
    longText.DisplayText = std::string(73, 'x');
    TGateway::TSmsSetup sms;
    sms.ReceiverId = std::string(201, '1');
    TGateway::TExtensionHardware hardware;
    hardware.ActionData.assign(257, 0);

    const std::function<void()> refused[] = {
        [&] { g.MSFConRes(dn13); },
        [&] { g.MSFRelReq(dn13); },
        [&] { g.MSFSetupReq(longDate); },
        [&] { g.MSFSetupReq(longText); },
        [&] {
            // 25 characters in the last field are too many.
            g.MSFDispReq({0, "1", "", std::string(25, '5')});
        },
        [&] {
            // A 26-character receiver, and below it a 20-character text, are refused.
            g.MSFClmsFixedReq({1, std::string(26, '1'), 0, 0x80, ""});
        },
        [&] {
            g.MSFClmsFixedReq({0, "", 0, 0x80, std::string(20, 'b')});
        },
        [&] {
            // A 255-character prompt text is refused.
            g.AsciiStrReq({"1", 0, 0, 0, std::string(255, 'p')});
        },
        [&] { g.MenuSelectReq("1", std::vector<std::string>(256, "a")); },
        [&] { g.MenuSelectReq("1", {std::string(256, 'a')}); },
        [&] { g.SmsSetupReq(sms); },
        [&] { g.ExtenHwReq(hardware); },
    };
    // Every builder must throw ERequestError rather than send a shortened field.
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(refused[i](), ERequestError);
    }
    // The limits themselves are accepted.
    hardware.ActionData.assign(256, 0);
    // Four single bytes, the empty receiver, "0" and the data.
    EXPECT_EQ(g.ExtenHwReq(hardware)->DataLength(), 4 + 1 + 2 + 256);
    // Twelve characters plus the 0 byte give 13.
    EXPECT_EQ(g.MSFConRes(std::string(12, '1'))->DataLength(), 13);
}

TEST(MsfEvents, IndicationsDecode)
{
    // The DN and the function number are read as two texts.
    EXPECT_EQ(Decoded<TMSFSetupInd>(Text("301") + Text("12")), (TMSFSetupInd {"301"sv, "12"sv}));
    // A function number longer than 4 characters is cut.
    EXPECT_EQ(Decoded<TMSFSetupInd>(Text("301") + Text("123456")).FunctionNumber, "1234");
    // The DN is cut to 12; the key is still the byte after its 0 byte.
    EXPECT_EQ(Decoded<TMSFKeyPadInd>(Text("123456789012345") + Bytes {0x35}),
              (TMSFKeyPadInd {"123456789012"sv, 0x35}));
    // The byte after the DN's 0 byte is read as the second field, here 3.
    EXPECT_EQ(Decoded<TMSFRelInd>(Text("301") + Bytes {0x03}), (TMSFRelInd {"301"sv, 0x03}));
    EXPECT_EQ(Decoded<TMSFConCfm>(Text("301")).Dn, "301");
    EXPECT_EQ(Decoded<TMSFClmsFixedCfm>(Bytes {0x00} + Text("1234")), (TMSFClmsFixedCfm {0, "1234"sv}));

    // Six leading bytes, then four texts: originating DN, destination, text and trailing text.
    const auto mail = Decoded<TMSFOutgMessageInd>(Bytes {1, 2, 3, 0, 5, 6} + Text("301") + Text("302")
                                                  + Text("Hello") + Text("x"));
    EXPECT_EQ(mail.Leading, (std::array<std::uint8_t, 6> {1, 2, 3, 0, 5, 6}));
    EXPECT_EQ(mail.OriginatingDn, "301");
    EXPECT_EQ(mail.Destination, "302");
    EXPECT_EQ(mail.Text, "Hello");
    EXPECT_EQ(mail.TrailingText, "x");

    // A reply follows only status 0.
    EXPECT_EQ(Decoded<TAsciiStrCfm>(Text("301") + Bytes {0} + Text("42")),
              (TAsciiStrCfm {"301"sv, 0, "42"sv}));
    // Status 3 leaves the reply empty even though text follows.
    EXPECT_EQ(Decoded<TAsciiStrCfm>(Text("301") + Bytes {3} + Text("junk")),
              (TAsciiStrCfm {"301"sv, 3, ""sv}));
}

TEST(MsfEvents, RemainderCountsFollowTheData)
{
    struct Case
    {
        std::size_t extra;
        std::size_t kept;
    };
    // PPStatusInd keeps up to 256 bytes, ExtHwInd up to 255; more are dropped.
    for (const Case c : {Case {0, 0}, Case {2, 2}, Case {255, 255}, Case {256, 256}, Case {600, 256}}) {
        SCOPED_TRACE(c.extra);
        Bytes tail(c.extra);
        for (std::size_t i = 0; i < tail.size(); ++i)
            tail[i] = std::uint8_t(i * 7);
        // The DN, the status type 0x0B, then the status bytes; 600 of them keep 256.
        const auto status = Decoded<TPPStatusInd>(Text("301") + Bytes {0x0B} + tail);
        EXPECT_EQ(status.StatusType, 0x0B);
        EXPECT_EQ(status.StatusByteCount, c.kept);
        EXPECT_TRUE(std::equal(status.Status().begin(), status.Status().end(), tail.begin()));

        // After the DN come 2 and the action 0x10; the optional data keep at most 255 bytes, so
        // 256 and 600 both give 255.
        const auto hardware = Decoded<TExtHwInd>(Text("301") + Bytes {2, 0x10} + tail);
        EXPECT_EQ(hardware.Action, 0x10);
        EXPECT_EQ(hardware.OptionalDataLength, std::min<std::size_t>(c.kept, 255));
        EXPECT_TRUE(std::equal(hardware.Optional().begin(), hardware.Optional().end(), tail.begin()));
    }
}

TEST(MsfEvents, SmsResponseNeverReadsPastTheData)
{
    const Bytes head
        = Text("301") + Bytes {0x05, 0x01, 0x34, 0x12, 0x81, 0xC7, 0x45, 3, 60, 4, 50, 255, 0, 6, 0, 7, 0};
    // Descriptor 1 and length 2, then the two data bytes.
    const auto withData = Decoded<TSmsResponseInd>(head + Bytes {1, 2, 0xAA, 0xBB});
    EXPECT_EQ(withData.Dn, "301");
    EXPECT_EQ(withData.BaseStation, 0x0105);
    EXPECT_EQ(withData.MessageId, 0x1234);
    EXPECT_EQ(withData.Action, 0x81);
    EXPECT_EQ(withData.EnhancedStatus1, 0xC7);
    EXPECT_EQ(withData.EnhancedStatus2, 0x45);
    EXPECT_EQ(withData.CurrentRpn, 3);
    EXPECT_EQ(withData.CurrentRssi, 60);
    EXPECT_EQ(withData.Neighbours[0], (TSmsResponseInd::TNeighbour {4, 50}));
    EXPECT_EQ(withData.Neighbours[1], (TSmsResponseInd::TNeighbour {255, 0}));
    EXPECT_EQ(withData.Neighbours[3], (TSmsResponseInd::TNeighbour {7, 0}));
    EXPECT_EQ(withData.OptionalDataDescriptor, 1);
    EXPECT_EQ(withData.Optional().size(), 2u);
    EXPECT_EQ(withData.OptionalData[1], 0xBB);
    // A length of 0 gives no optional data.
    EXPECT_EQ(Decoded<TSmsResponseInd>(head + Bytes {0, 0}).OptionalDataLength, 0);
    // Three announced, two received: an error record, not bytes from beyond.
    const TDecodedEventPtr cut = Decode(0x51, head + Bytes {1, 3, 0xAA, 0xBB});
    EXPECT_TRUE(cut->Error);
    EXPECT_EQ(cut->ErrorText, "Exception in SmsResponseInd");
}

TEST(MsfEvents, ShortOrUnterminatedDataGiveErrorRecords)
{
    struct Case
    {
        std::uint8_t subEvent;
        Bytes data;
        const char *text;
    };
    const Case cases[] = {
        {0x24, Text("301"), "Exception in MSFSetupInd"},
        {0x25, Text("301"), "Exception in MSFKeyPadInd"},
        {0x26, Chars("301"), "Exception in MSFRelInd"},
        {0x27, {}, "Exception in MSFConCfm"},
        {0x2F, Bytes {1, 2, 3, 4, 5}, "Exception in MSFOutgMessageInd"},
        {0x2F, Bytes {1, 2, 3, 4, 5, 6} + Text("301") + Text("302") + Text("Hi"),
         "Exception in MSFOutgMessageInd"},
        {0x32, {}, "Exception in MSFClmsFixedCfm"},
        {0x38, Text("301"), "Exception in PPStatusInd"},
        {0x41, Text("301") + Bytes {0} + Chars("42"), "Exception in AsciiStrCfm"},
        {0x51, Text("301") + Bytes {1, 0, 2, 0, 0x80}, "Exception in SmsResponseInd"},
        {0x53, Text("301") + Bytes {1}, "Exception in ExtHwInd"},
    };
    // Each case stops one field short: a missing text or byte, a text without its 0 byte, too few
    // leading bytes, or a fourth text that is missing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TDecodedEventPtr event = Decode(c.subEvent, c.data);
        EXPECT_TRUE(event->Error);
        EXPECT_EQ(event->ErrorText, c.text);
    }
    // Requests and the menu answer have no decoder.
    const TDecodedEventPtr unknown = Decode(0x43, Text("301"));
    EXPECT_TRUE(unknown->Error);
    EXPECT_EQ(unknown->ErrorText, "Event: 21, SubEvent: 43 -> SubEvent not found.");
}

TEST(MsfEvents, FamilyTestGoesThroughTheVirtualTable)
{
    const TGateway msf;
    // Called through a TBaseEvent reference, the check still accepts only 0x21, as the family
    // itself does.
    const TBaseEvent &base = msf;
    EXPECT_TRUE(base.IsFamilyEvent(0x21));
    EXPECT_FALSE(base.IsFamilyEvent(0x22));
    // An NDU of another family gives nullptr, not an error record.
    EXPECT_EQ(msf.DecodeNdu(NduFrom(Ndu(0x22, 0x27, Text("301")))), nullptr);
    const auto event = msf.DecodeNdu(NduFrom(Ndu(0x21, 0x27, Text("301"))));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Event, 0x21);
    EXPECT_EQ(event->SubEvent, 0x27);
    ASSERT_NE(event->As<TMSFConCfm>(), nullptr);
}
