/*
 * Tests how system-options messages under event 0x24 are built as requests and decoded from
 * confirms and indications. Each request made by TSystemOptionsEventGateway is compared byte for
 * byte with a whole NDU: 0x24, the sub-event, a two-byte length with the low byte first, then the
 * data. Confirm bytes are built with Cfm, decoded by TEventMessagesGateway::DecodeNdu and read
 * back as the message type. Malformed payloads must give an error record with a fixed text, and
 * request codes or unknown codes must not decode. Secret ranges are checked on password requests
 * and on a phone-book confirm.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"
#include "foundation/NumberConverting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace std::string_view_literals;

namespace {

using TGateway = TSystemOptionsEventGateway;

// Constructs a gateway for each call and decodes the bytes once NduFrom has wrapped them.
TDecodedEventPtr Decode(const Bytes &ndu)
{
    return TEventMessagesGateway().DecodeNdu(NduFrom(ndu));
}

// The NDU bytes of a confirm: 0x24, sub-event, length, data.
Bytes Cfm(std::uint8_t subEvent, const Bytes &data)
{
    // The length goes low byte first, so a 300-byte payload gives 0x2C, 0x01, and an empty payload
    // gives 0, 0.
    Bytes ndu {0x24, subEvent, std::uint8_t(data.size() & 0xFF), std::uint8_t(data.size() >> 8)};
    ndu.insert(ndu.end(), data.begin(), data.end());
    return ndu;
}

// Decodes one confirm and returns it as Message. If As<Message>() yields null, a default Message
// is returned, so a wrong type shows up as failed field comparisons and not as a crash.
template<class Message> Message Decoded(std::uint8_t subEvent, const Bytes &data)
{
    const auto event = Decode(Cfm(subEvent, data));
    // Non-fatal checks, so the caller still gets a value to compare when decoding flagged an error
    // or the sub-event differs.
    EXPECT_FALSE(event->Error) << event->ErrorText.toStdString();
    EXPECT_EQ(event->SubEvent, subEvent);
    const Message *message = event->As<Message>();
    return message ? *message : Message {};
}

} // namespace

// Each case pairs a request builder with its whole expected NDU, header included. For example,
// RingingModeWriteReq('S', 25) gives the data 0x53, 0x19 and length 2.
TEST(SystemOptionsEvents, RequestsCarryTheTableLayouts)
{
    const TGateway g;
    const Bytes code {0x01, 0x02, 0xFF};
    // 1000 bytes is the largest part the next test lets through. One byte more, as tooBig, is
    // refused.
    const Bytes file(1000, 0x5A);
    struct Case
    {
        const char *name;
        // The builder runs only inside the loop, after SCOPED_TRACE has named the case. The
        // lambdas capture g, code and file by reference, and all three outlive the loop.
        std::function<TEventNduPtr()> build;
        Bytes ndu;
    };
    // Text appends a zero terminator, as the lengths show: "enable" counts 7. The date write sends
    // 2009-12-31 23:59:07 as 0x09 0x20 0x31 0x12 0x23 0x59 0x07, and the 999 milliseconds do not
    // appear.
    const Case cases[] = {
        {"SubscrAllowWriteReq", [&] { return g.SubscrAllowWriteReq('W'); }, {0x24, 0x20, 1, 0, 0x57}},
        {"OutgoingLinePrefixReadReq", [&] { return g.OutgoingLinePrefixReadReq(); }, {0x24, 0x21, 0, 0}},
        {"OutgoingLinePrefixWriteReq",
         [&] { return g.OutgoingLinePrefixWriteReq("0"); },
         {0x24, 0x23, 2, 0, '0', 0}},
        {"RingingModeReadReq", [&] { return g.RingingModeReadReq(); }, {0x24, 0x25, 0, 0}},
        {"RingingModeWriteReq",
         [&] { return g.RingingModeWriteReq('S', 25); },
         {0x24, 0x27, 2, 0, 0x53, 0x19}},
        {"NTPWriteReq",
         [&] {
             // One flag byte 1 for true, one byte 39, then two terminated texts: 2 + 8 + 4 gives
             // the length 14.
             return g.NTPWriteReq({true, 39, "1.2.3.4", "CET"});
         },
         {0x24, 0x29, 14, 0, 1, 39, '1', '.', '2', '.', '3', '.', '4', 0, 'C', 'E', 'T', 0}},
        {"NTPReadReq", [&] { return g.NTPReadReq(); }, {0x24, 0x2A, 0, 0}},
        {"DateAndTimeReadReq", [&] { return g.DateAndTimeReadReq(); }, {0x24, 0x2D, 0, 0}},
        {"DateAndTimeWriteReq",
         [&] { return g.DateAndTimeWriteReq(QDateTime(QDate(2009, 12, 31), QTime(23, 59, 7, 999))); },
         {0x24, 0x2F, 7, 0, 0x09, 0x20, 0x31, 0x12, 0x23, 0x59, 0x07}},
        {"SystemRestartReq", [&] { return g.SystemRestartReq(); }, {0x24, 0x31, 0, 0}},
        {"SystemInformationReadReq", [&] { return g.SystemInformationReadReq(); }, {0x24, 0x32, 0, 0}},
        {"CableDelayReadReq", [&] { return g.CableDelayReadReq(); }, {0x24, 0x36, 0, 0}},
        {"ChangePassWordReq",
         [&] {
             // Three terminated texts: 4 + 4 + 3 gives 11.
             return g.ChangePassWordReq({"new", "new", "ol"});
         },
         {0x24, 0x3A, 11, 0, 'n', 'e', 'w', 0, 'n', 'e', 'w', 0, 'o', 'l', 0}},
        {"SubscrAllowReadReq", [&] { return g.SubscrAllowReadReq(); }, {0x24, 0x3E, 0, 0}},
        {"ReadRfpPcsReq", [&] { return g.ReadRfpPcsReq(); }, {0x24, 0x48, 0, 0}},
        {"CallBlockRWReq read", [&] { return g.CallBlockRWReq(); }, {0x24, 0x4C, 0, 0}},
        {"CallBlockRWReq write", [&] { return g.CallBlockRWReq(1); }, {0x24, 0x4C, 1, 0, 1}},
        {"SendEmailReq", [&] { return g.SendEmailReq(); }, {0x24, 0x50, 0, 0}},
        {"FeatureCodesWriteReq",
         [&] {
             // The flag byte and two terminated texts: 1 + 4 + 4 gives 9.
             return g.FeatureCodesWriteReq({true, "*21", "#21"});
         },
         {0x24, 0x52, 9, 0, 1, '*', '2', '1', 0, '#', '2', '1', 0}},
        {"FeatureCodesReadReq", [&] { return g.FeatureCodesReadReq(); }, {0x24, 0x53, 0, 0}},
        {"PhoneBookConfigurationWriteReq",
         [&] {
             // Thirteen texts. Each empty one still costs its terminator: 4 + 6 + 2 + 1 + 1 + 3 +
             // 6 × 1 + 2 gives 25.
             return g.PhoneBookConfigurationWriteReq(
                 {"csv", "utf-8", "3", "", "", "pw", "", "", "", "", "", "", "9"});
         },
         {0x24, 0x55, 25, 0,   'c', 's', 'v', 0, 'u', 't', 'f', '-', '8', 0, '3',
          0,    0,    0,  'p', 'w', 0,   0,   0, 0,   0,   0,   0,   '9', 0}},
        {"PhoneBookConfigurationReadReq",
         [&] { return g.PhoneBookConfigurationReadReq(); },
         {0x24, 0x56, 0, 0}},
        {"ReadHwConfigReq", [&] { return g.ReadHwConfigReq(); }, {0x24, 0x82, 0, 0}},
        {"ReadInviromentInfoReq", [&] { return g.ReadInviromentInfoReq(); }, {0x24, 0x84, 0, 0}},
        {"IPConfigSetReq",
         [&] {
             // Two number bytes, then eight terminated texts of 8, 8, 10, 7, 7, 2, 8 and 1 bytes:
             // 2 + 51 gives 53.
             return g.IPConfigSetReq(
                 {2, 3, "1.2.3.4", "1.2.3.1", "255.0.0.0", "STATIC", "STATIC", "d", "8.8.8.8", ""});
         },
         Bytes {0x24, 0x86, 53, 0, 2, 3} + Text("1.2.3.4") + Text("1.2.3.1") + Text("255.0.0.0")
             + Text("STATIC") + Text("STATIC") + Text("d") + Text("8.8.8.8") + Text("")},
        {"IPConfigReadReq", [&] { return g.IPConfigReadReq(1, 8); }, {0x24, 0x88, 2, 0, 1, 8}},
        {"GetSystemSizeReq", [&] { return g.GetSystemSizeReq(); }, {0x24, 0x90, 0, 0}},
        {"VoiceEncrypSecurityReadReq", [&] { return g.VoiceEncrypSecurityReadReq(); }, {0x24, 0x92, 0, 0}},
        {"VoiceEncrypSecurityWriteReq",
         [&] { return g.VoiceEncrypSecurityWriteReq(2, 0x1B); },
         {0x24, 0x94, 2, 0, 2, 0x1B}},
        {"MSFBetweenPPReq enable", [&] { return g.MSFBetweenPPReq(TGateway::MsfEnable); },
         Bytes {0x24, 0x96, 7, 0} + Text("enable")},
        {"MSFBetweenPPReq disable", [&] { return g.MSFBetweenPPReq(TGateway::MsfDisable); },
         Bytes {0x24, 0x96, 8, 0} + Text("disable")},
        {"MSFBetweenPPReq status", [&] { return g.MSFBetweenPPReq(TGateway::MsfStatus); },
         Bytes {0x24, 0x96, 7, 0} + Text("status")},
        {"CallConfigurationReadReq", [&] { return g.CallConfigurationReadReq(); }, {0x24, 0x98, 0, 0}},
        // Only bits 0, 1, 3 and 5 of the switching flags travel.
        {"CallConfigurationWriteReq",
         [&] { return g.CallConfigurationWriteReq(true, 0xFF); },
         {0x24, 0x9A, 2, 0, 1, 0x2B}},
        {"IPStatusReq", [&] { return g.IPStatusReq(1, 2); }, {0x24, 0x9C, 2, 0, 1, 2}},
        {"CodeLoadStartReq", [&] { return g.CodeLoadStartReq(); }, {0x24, 0x2C, 0, 0}},
        {"CodeRecordReq",
         [&] { return g.CodeRecordReq(TGateway::CodeChecksum(code), code); },
         {0x24, 0x63, 4, 0, 0x02, 0x01, 0x02, 0xFF}},
        {"CodeRecordReq last", [&] { return g.CodeRecordReq(0, {}); }, {0x24, 0x63, 1, 0, 0x00}},
        {"BurnFlashReq", [&] { return g.BurnFlashReq(0xC3); }, {0x24, 0x68, 1, 0, 0xC3}},
        {"LoadFileStartReq",
         [&] { return g.LoadFileStartReq(CsvPhoneBookType, PhoneBookChannel); },
         {0x24, 0xA7, 6, 0, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {"LoadFileReq close",
         [&] { return g.LoadFileReq(RfpSoftwareChannel, 0, lrfaEndOfFile, {}); },
         {0x24, 0xA8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"LoadFileReq part",
         [&] {
             // The channel and offset go as four bytes each, low byte first, so 0x010203E8 becomes
             // E8 03 02 01. The action byte follows, then the data: 4 + 4 + 1 + 2 gives 11.
             return g.LoadFileReq(1, 0x010203E8, lrfaFilePartFollows, Bytes {0xAB, 0xCD});
         },
         {0x24, 0xA8, 11, 0, 1, 0, 0, 0, 0xE8, 0x03, 0x02, 0x01, 1, 0xAB, 0xCD}},
        {"GetSystemLogsReq", [&] { return g.GetSystemLogsReq(); }, {0x24, 0xA0, 0, 0}},
        {"GetSystemLogFileRes",
         [&] { return g.GetSystemLogFileRes(0x102, 0x30201, lrfaFilePartAcknowledged); },
         {0x24, 0xA5, 9, 0, 0x02, 0x01, 0, 0, 0x01, 0x02, 0x03, 0, 5}},
    };
    // Beyond the bytes, every request must leave ModeSwitch at 0 and use the Eccfp protocol
    // variant.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto ndu = c.build();
        EXPECT_EQ(ndu->ModeSwitch, 0);
        EXPECT_EQ(ndu->ProtocolVariant, TEventNdu::Eccfp);
        EXPECT_EQ(NduBytes(*ndu), c.ndu);
    }
    // A full part: 1000 data bytes behind the nine header bytes.
    EXPECT_EQ(g.LoadFileReq(0, 0, lrfaFilePartFollows, file)->DataLength(), 1009);
}

// Each limit is exercised one step past what its field takes. A five-character prefix fails even
// though a read confirm shows four.
TEST(SystemOptionsEvents, RequestsRefuseWhatTheirFieldsCannotCarry)
{
    const TGateway g;
    const Bytes tooBig(1001, 0);
    const std::string sixteen(16, 'p');
    // Five characters are refused, and the table above shows a one-character prefix accepted.
    EXPECT_THROW(g.OutgoingLinePrefixWriteReq("12345"), ERequestError);
    // Sixteen characters are over the limit for the new password fields.
    EXPECT_THROW(g.ChangePassWordReq({sixteen, sixteen, "old"}), ERequestError);
    EXPECT_THROW(g.FeatureCodesWriteReq({true, std::string(33, '*'), ""}), ERequestError);
    EXPECT_THROW(g.IPConfigSetReq({1, 1, "1234.1234.1234.1", "", "", "DHCP", "AUTOMATIC", "", "", ""}),
                 ERequestError);
    // Data over 1000 bytes is refused for code records as for file parts.
    EXPECT_THROW(g.CodeRecordReq(0, tooBig), ERequestError);
    EXPECT_THROW(g.LoadFileReq(0, 0, lrfaFilePartFollows, tooBig), ERequestError);
    // An unknown MSF mode throws std::logic_error, not ERequestError.
    EXPECT_THROW(g.MSFBetweenPPReq(3), std::logic_error);
    // Year 10000 does not fit the two BCD bytes of the year, and the number conversion throws.
    EXPECT_THROW(g.DateAndTimeWriteReq(QDateTime(QDate(10000, 1, 1), QTime(0, 0))), ENumberConvertingError);
    // The refusal of a password does not repeat it.
    try {
        // Here the 16-character password is the last field, the old one.
        g.ChangePassWordReq({"new", "new", sixteen});
        FAIL() << "a 16-character password was accepted";
    } catch (const ERequestError &error) {
        EXPECT_EQ(std::string(error.what()).find(sixteen), std::string::npos);
    }
}

// SecretRanges gives pairs of offset and length over the whole NDU. For the password request, {2,
// 2} covers the two length bytes, then "new" sits at 4 and 8 (3 bytes each) and "ol" at 12 (2
// bytes). The terminators are outside the ranges.
TEST(SystemOptionsEvents, PasswordsAreSecretBothWays)
{
    const TGateway g;
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(NduBytes(*g.ChangePassWordReq({"new", "new", "ol"}))),
              (std::vector<TByteRange> {{2, 2}, {4, 3}, {8, 3}, {12, 2}}));
    // The configuration is indexed by PhoneBookText values, and the entries left unset stay empty
    // texts.
    TGateway::TPhoneBookConfiguration book;
    book[std::size_t(PhoneBookText::Mode)] = "ldap";
    book[std::size_t(PhoneBookText::LdapBindUser)] = "cn";
    book[std::size_t(PhoneBookText::LdapBindPassword)] = "secret";
    // "ldap" 0, "" 0, "" 0, "" 0, "cn" 0: the password starts at data offset 11.
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(NduBytes(*g.PhoneBookConfigurationWriteReq(book))),
              (std::vector<TByteRange> {{2, 2}, {15, 6}}));
    // The confirm carries a status byte first.
    const Bytes cfm = Cfm(0x57,
                          Bytes {0} + Text("ldap") + Text("") + Text("") + Text("") + Text("cn") + Text("pw")
                              + Text("") + Text("") + Text("") + Text("") + Text("") + Text("") + Text(""));
    // The status byte sits at 4 and "ldap" ends at 9. The three empty texts sit at 10, 11 and 12,
    // and "cn" with its terminator fills 13 to 15. That puts "pw" at 16 with length 2.
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(cfm), (std::vector<TByteRange> {{2, 2}, {16, 2}}));
    // A request with no secret field gets no ranges at all, not even its length bytes.
    EXPECT_TRUE(TEventMessagesGateway::SecretRanges(NduBytes(*g.NTPReadReq())).empty());
}

// Fixed-length confirms of one to three bytes. Each status meaning is pinned by a value on both
// sides.
TEST(SystemOptionsEvents, DecodesSimpleConfirms)
{
    EXPECT_EQ(Decoded<TOutgoingLinePrefixReadCfm>(0x22, Text("9")).Prefix, "9");
    // Cut to the payload's four characters.
    EXPECT_EQ(Decoded<TOutgoingLinePrefixReadCfm>(0x22, Text("123456")).Prefix, "1234");
    // Status 2 counts as failed and 0 does not.
    EXPECT_TRUE(Decoded<TOutgoingLinePrefixWriteCfm>(0x24, {2}).Failed);
    EXPECT_FALSE(Decoded<TOutgoingLinePrefixWriteCfm>(0x24, {0}).Failed);
    EXPECT_EQ(Decoded<TRingingModeReadCfm>(0x26, {0x45, 30}), (TRingingModeReadCfm {0x45, 30}));
    EXPECT_TRUE(Decoded<TRingingModeWriteCfm>(0x28, {1}).Failed);
    // Success is tied to status 0 here, with 1 giving false.
    EXPECT_TRUE(Decoded<TDateAndTimeWriteCfm>(0x30, {0}).Success);
    EXPECT_FALSE(Decoded<TDateAndTimeWriteCfm>(0x30, {1}).Success);
    // This one is the other way round: 2 is accepted and 0 is not.
    EXPECT_FALSE(Decoded<TChangePassWordCfm>(0x3B, {0}).Accepted);
    EXPECT_TRUE(Decoded<TChangePassWordCfm>(0x3B, {2}).Accepted);
    EXPECT_EQ(Decoded<TSubscrAllowReadCfm>(0x3F, {0x44}).Mode, TSubscrAllowReadCfm::Disallowed);
    EXPECT_EQ(Decoded<TCallBlockRWCfm>(0x4D, {1}).State, TCallBlockRWCfm::CallsBlocked);
    EXPECT_EQ(Decoded<TSendEmailCfm>(0x51, {3}).Result, TSendEmailCfm::CompanyNotConfigured);
    // The size comes low byte first: 0x34, 0x12 gives 0x1234.
    EXPECT_EQ(Decoded<TGetSystemSizeCfm>(0x91, {2, 0x34, 0x12}), (TGetSystemSizeCfm {2, 0x1234}));
    EXPECT_EQ(Decoded<TVoiceEncrypSecurityReadCfm>(0x93, {1, 0x1B}), (TVoiceEncrypSecurityReadCfm {1, 0x1B}));
    EXPECT_EQ(Decoded<TVoiceEncrypSecurityWriteCfm>(0x95, {3}).Result,
              TVoiceEncrypSecurityWriteCfm::EncryptionNotSupported);
    EXPECT_EQ(Decoded<TIPConfigSetCfm>(0x87, {1, 2, 4}), (TIPConfigSetCfm {1, 2, IpStatusNoData}));
    // The read side masks the flags the same way as the write request: 0xFF becomes 0x2B.
    EXPECT_EQ(Decoded<TCallConfigurationReadCfm>(0x99, {1, 0xFF}), (TCallConfigurationReadCfm {true, 0x2B}));
    // Exactly 1 means on.
    EXPECT_FALSE(Decoded<TCallConfigurationReadCfm>(0x99, {2, 0x04}).Clip);
    // Bit 2 (0x04) is not among the kept bits, so it reads as 0.
    EXPECT_EQ(Decoded<TCallConfigurationReadCfm>(0x99, {2, 0x04}).LocalSwitchingFlags, 0);
    EXPECT_TRUE(Decoded<TCallConfigurationWriteCfm>(0x9B, {1}).Failed);
}

// Confirms that carry zero-terminated texts. Each one lines a status or flag byte up with the
// texts that follow.
TEST(SystemOptionsEvents, DecodesTextConfirms)
{
    // Status 0 gives Failed false, and the byte 1 gives UseNtp true. The server and time zone
    // texts are then read in order.
    const auto ntp = Decoded<TNTPReadWriteCfm>(0x2B, Bytes {0, 1, 39} + Text("pool.ntp.org") + Text("CET-1"));
    EXPECT_EQ(ntp, (TNTPReadWriteCfm {false, true, 39, "pool.ntp.org"sv, "CET-1"sv}));
    // A flag byte of 2 leaves UseNtp false.
    EXPECT_FALSE(Decoded<TNTPReadWriteCfm>(0x2B, Bytes {1, 2, 0} + Text("") + Text("")).UseNtp);

    // The date comes as text in the form "yyyy-MM-dd hh:mm:ss". A leap day is accepted.
    EXPECT_EQ(Decoded<TDateAndTimeReadCfm>(0x2E, Text("2008-02-29 23:59:58")).DateTime,
              QDateTime(QDate(2008, 2, 29), QTime(23, 59, 58)));

    const auto codes = Decoded<TFeatureCodesReadWriteCfm>(0x54, Bytes {0, 1} + Text("*21*") + Text("#21#"));
    EXPECT_EQ(codes, (TFeatureCodesReadWriteCfm {false, true, "*21*"sv, "#21#"sv}));

    // Status byte 1 followed by thirteen texts "t0" to "t12", so each field can be read back by
    // its position.
    Bytes book {1};
    for (int i = 0; i < 13; ++i)
        book = book + Text("t" + std::to_string(i));
    const auto phoneBook = Decoded<TPhoneBookConfigurationReadWriteCfm>(0x57, book);
    EXPECT_TRUE(phoneBook.Failed);
    EXPECT_EQ(phoneBook.text(PhoneBookText::Mode), "t0");
    // LdapBindPassword is the sixth text and LdapInterval the thirteenth.
    EXPECT_EQ(phoneBook.text(PhoneBookText::LdapBindPassword), "t5");
    EXPECT_EQ(phoneBook.text(PhoneBookText::LdapInterval), "t12");

    struct MsfCase
    {
        Bytes data;
        bool failed;
        std::uint8_t state;
    };
    // "enable" and "disable" map to their states. A failed status and an empty text both leave the
    // state Unknown.
    const MsfCase msfCases[] = {
        {Bytes {0} + Text("enable"), false, TMSFBetweenPPCfm::Enabled},
        {Bytes {0} + Text("disable"), false, TMSFBetweenPPCfm::Disabled},
        {Bytes {1} + Text("busy"), true, TMSFBetweenPPCfm::Unknown},
        {Bytes {0, 0}, false, TMSFBetweenPPCfm::Unknown},
    };
    for (const MsfCase &c : msfCases) {
        const auto msf = Decoded<TMSFBetweenPPCfm>(0x97, c.data);
        EXPECT_EQ(msf.Failed, c.failed);
        EXPECT_EQ(msf.State, c.state);
    }
}

// After the shelf byte comes a 32-bit presence mask, low byte first. The texts follow only for set
// bits, in order, and the others stay empty.
TEST(SystemOptionsEvents, SystemInformationTextsFollowThePresenceMask)
{
    // Bits 0 and 9 only: part number and program date.
    const auto info = Decoded<TSystemInformationReadCfm>(
        0x33, Bytes {3, 0x01, 0x02, 0, 0} + Text("PN-1") + Text("2010-01-01 10:00:00"));
    EXPECT_EQ(info.Shelf, 3);
    // 0x01, 0x02 sets bits 0 and 9, so the two texts fill the first and last of the five slots.
    EXPECT_EQ(info.Present, (std::array<bool, 5> {true, false, false, false, true}));
    EXPECT_EQ(info.Texts[TSystemInformationReadCfm::PartNumber], "PN-1");
    EXPECT_EQ(info.Texts[TSystemInformationReadCfm::ProgramDate], "2010-01-01 10:00:00");
    EXPECT_TRUE(info.Texts[TSystemInformationReadCfm::Pcs].empty());
    EXPECT_TRUE(info.Texts[TSystemInformationReadCfm::SystemAri].empty());

    // All five, other bits ignored.
    const auto all = Decoded<TSystemInformationReadCfm>(
        0x33, Bytes {1, 0x63, 0x06, 0, 0x80} + Text("a") + Text("b") + Text("c") + Text("d") + Text("e"));
    EXPECT_EQ(all.Texts[TSystemInformationReadCfm::NativeAri], "d");
    EXPECT_EQ(all.Texts[TSystemInformationReadCfm::ProgramDate], "e");
}

// The layout is shelf, shelf count and model, then the backplane and CPU texts, then for each of
// eight cards a type text and a hardware PCS text.
TEST(SystemOptionsEvents, HardwareConfigurationAndEnvironment)
{
    Bytes hw = Bytes {2, 3, 1} + Text("BP-1") + Text("CPU-2");
    // Slot numbers 1 to 8 land in Cards[0] to Cards[7].
    for (int slot = 1; slot <= 8; ++slot)
        hw = hw + Text("T" + std::to_string(slot)) + Text("P" + std::to_string(slot));
    const auto config = Decoded<TReadHwConfigCfm>(0x83, hw);
    EXPECT_EQ(config.Shelf, 2);
    EXPECT_EQ(config.ShelfCount, 3);
    EXPECT_EQ(config.SystemModel, 1);
    EXPECT_EQ(config.BackplanePcs, "BP-1");
    EXPECT_EQ(config.CpuPcs, "CPU-2");
    EXPECT_EQ(config.Cards[0].Type, "T1");
    EXPECT_EQ(config.Cards[7].HardwarePcs, "P8");

    // -1.5 degrees; only the value 1 means on.
    const auto environment = Decoded<TReadInviromentInfoCfm>(0x85, {4, 0x24, 0xFA, 0xFF, 0xFF, 1, 0, 2, 1});
    EXPECT_EQ(environment.Shelf, 4);
    // The four bytes 0x24 0xFA 0xFF 0xFF, low byte first, give the signed value 0xFFFFFA24, which
    // is -1500.
    EXPECT_EQ(environment.Temperature, -1500);
    // The power bytes 1, 0, 2, 1 become true, false, false, true.
    EXPECT_EQ(environment.PowerOn, (std::array<bool, 4> {true, false, false, true}));
}

// Segmented confirms start with a last-segment flag and then repeat fixed-layout entries until the
// data end.
TEST(SystemOptionsEvents, SegmentedConfirmsKeepEveryEntry)
{
    // A flag byte with no entries is valid and gives an empty list.
    const auto empty = Decoded<TCableDelayReadCfm>(0x37, {1});
    EXPECT_TRUE(empty.LastSegment);
    EXPECT_TRUE(empty.Entries.empty());

    // A trailing partial entry is not an entry.
    const auto delays
        = Decoded<TCableDelayReadCfm>(0x37, {0, 0x05, 0x00, 0x10, 0x00, 0x02, 0x01, 0x20, 0x00, 0x09});
    EXPECT_FALSE(delays.LastSegment);
    // Each entry is two 16-bit values, low byte first. The tenth byte, 0x09, is left over and
    // dropped.
    EXPECT_EQ(delays.Entries, (std::vector<TCableDelayReadCfm::Entry> {{0x0005, 0x0010}, {0x0102, 0x0020}}));

    // More than the receivers' 512 entries: all of them arrive.
    Bytes many {1};
    // 524 entries of four bytes, each with the RFP number split over two bytes.
    for (int rfp = 0; rfp < 524; ++rfp)
        many = many + Bytes {std::uint8_t(rfp), std::uint8_t(rfp >> 8), 7, 0};
    const auto large = Decoded<TCableDelayReadCfm>(0x37, many);
    ASSERT_EQ(large.Entries.size(), 524u);
    EXPECT_EQ(large.Entries.back(), (TCableDelayReadCfm::Entry {523, 7}));

    // Each PCS entry is a 16-bit RFP number followed by two texts.
    const auto pcs = Decoded<TReadRfpPcsCfm>(0x49,
                                             Bytes {1, 0x41, 0x00} + Text("PCS:01A") + Text("PN:123")
                                                 + Bytes {0x42, 0x01} + Text("X PCS:2") + Text("pn:9"));
    EXPECT_TRUE(pcs.LastSegment);
    ASSERT_EQ(pcs.Entries.size(), 2u);
    EXPECT_EQ(pcs.Entries[0], (TReadRfpPcsCfm::Entry {0x41, "01A"sv, "123"sv}));
    // The prefixes are removed only when they open the text and match in case. "X PCS:2" and
    // "pn:9" therefore come through unchanged.
    EXPECT_EQ(pcs.Entries[1], (TReadRfpPcsCfm::Entry {0x142, "X PCS:2"sv, "pn:9"sv}));

    Bytes manyPcs {0};
    for (int rfp = 0; rfp < 60; ++rfp)
        manyPcs = manyPcs + Bytes {std::uint8_t(rfp), 0} + Text("1") + Text("2");
    // Sixty entries of two number bytes plus "1" and "2" all decode from one non-final segment.
    EXPECT_EQ(Decoded<TReadRfpPcsCfm>(0x49, manyPcs).Entries.size(), 60u);
}

// Three number bytes and three address texts are required. The later texts are read only while
// data remain, and fields with no text stay empty.
TEST(SystemOptionsEvents, IpConfigurationTextsWhileDataRemain)
{
    const Bytes addresses = Text("10.0.0.2") + Text("10.0.0.1") + Text("255.255.255.0");
    const auto minimal = Decoded<TIPConfigReadCfm>(0x89, Bytes {1, 2, 0} + addresses);
    EXPECT_EQ(minimal.IpAddress, "10.0.0.2");
    EXPECT_EQ(minimal.SubnetMask, "255.255.255.0");
    // With no mode texts, both modes read as 1.
    EXPECT_EQ(minimal.IpMode, 1);
    EXPECT_EQ(minimal.DnsMode, 1);
    EXPECT_TRUE(minimal.MacAddress.empty());

    const auto full = Decoded<TIPConfigReadCfm>(0x89,
                                                Bytes {1, 2, 0} + addresses + Text("static") + Text("Static")
                                                    + Text("lan") + Text("1.1.1.1") + Text("9.9.9.9")
                                                    + Text("00:11:22:33:44:55"));
    // "static" in the IP field and "Static" in the DNS field both give 0.
    EXPECT_EQ(full.IpMode, 0);
    EXPECT_EQ(full.DnsMode, 0);
    EXPECT_EQ(full.DnsDomain, "lan");
    EXPECT_EQ(full.AlternateDns, "9.9.9.9");
    EXPECT_EQ(full.MacAddress, "00:11:22:33:44:55");

    // After two bytes, a flag byte and the text, anything past the terminator (here 'x') is
    // ignored.
    const auto status = Decoded<TIPStatusCfm>(0x9D, Bytes {1, 2, 1} + Text("link down") + Bytes {'x'});
    EXPECT_EQ(status, (TIPStatusCfm {1, 2, true, "link down"sv}));
    // Without its 0 byte the text ends with the data; a long text is capped.
    EXPECT_EQ(Decoded<TIPStatusCfm>(0x9D, {1, 2, 0, 'u', 'p'}).Text, "up");
    // 2000 bytes of text are cut to 300.
    EXPECT_EQ(Decoded<TIPStatusCfm>(0x9D, Bytes {1, 2, 0} + Bytes(2000, 'z')).Text.size(), 300u);
    EXPECT_TRUE(Decoded<TIPStatusCfm>(0x9D, {1, 2, 0}).Text.empty());
}

// Transfer messages use four-byte fields, low byte first, plus status or action bytes.
TEST(SystemOptionsEvents, DecodesTransferMessages)
{
    EXPECT_EQ(Decoded<TReadyForCodeRecCfm>(0x62, {0}).Status, TReadyForCodeRecCfm::Ready);
    // The channel 1 is PhoneBookChannel, the offset 0xC4, 0x09 gives 2500, and the action 5 is
    // lrfaFilePartAcknowledged.
    EXPECT_EQ(Decoded<TLoadFileCfm>(0xA9, {1, 0, 0, 0, 0xC4, 0x09, 0, 0, 5}),
              (TLoadFileCfm {PhoneBookChannel, 2500, lrfaFilePartAcknowledged}));
    EXPECT_EQ(Decoded<TGetSystemLogsCfm>(0xA1, {2}).Status, TGetSystemLogsCfm::TaskAlreadyRunning);
    EXPECT_EQ(Decoded<TGetSystemLogsInd>(0xA2, {0x00, 0x10, 0x00, 0x01}).BytesCollected, 0x01001000u);
    EXPECT_EQ(Decoded<TGetSystemLogFileStartInd>(0xA3, Bytes {2, 0, 0, 0} + Text("../x")),
              (TGetSystemLogFileStartInd {2, "../x"sv}));
    // A nine-byte header: a four-byte id, the four-byte length 0x0400 (1024) and one more byte
    // (0xEE). No data follows, so Content stays empty.
    const auto emptyPart = Decoded<TGetSystemLogFileInd>(0xA4, {1, 0, 0, 0, 0, 4, 0, 0, 0xEE});
    EXPECT_EQ(emptyPart, (TGetSystemLogFileInd {1, 1024, 0xEE, {}}));
    // Bytes after the nine-byte header become Content as they stand.
    EXPECT_EQ(Decoded<TGetSystemLogFileInd>(0xA4, {1, 0, 0, 0, 0, 0, 0, 0, 0, 'l', 'o', 'g'}).Content,
              (std::vector<std::uint8_t> {'l', 'o', 'g'}));
}

// Each payload is short, long or malformed by a byte or a text. The decoder must mark the record
// as an error with exactly the message-specific text, keeping event 0x24 and the sub-event. The
// texts differ in spacing and in the "!".
TEST(SystemOptionsEvents, FaultyDataGiveTheMessagesErrorRecords)
{
    struct Case
    {
        Bytes ndu;
        const char *text;
    };
    // Among the cases: an unterminated prefix text, a time without seconds, and month 13. A mask
    // naming two texts is followed by one, and a 301-character text is over the cap. Fixed-length
    // confirms are given one byte too many or too few, and the 0xA4 and 0xA9 headers stop at eight
    // of nine bytes.
    const Case cases[] = {
        {Cfm(0x22, {'1', '2'}), "Exception in OutgoingLinePrefixReadCfm!"},
        {Cfm(0x24, {}), "Exception in OutgoingLinePrefixWriteCfm!"},
        {Cfm(0x26, {0x45}), "Exception in RingingModeReadCfm!"},
        {Cfm(0x2B, Bytes {0, 1, 3} + Text("srv") + Bytes {'C', 'E'}), "Exception in NTPReadWriteCfm!"},
        {Cfm(0x2E, Text("2008-02-29 23:59")), "Exception in DateAndTimeReadCfm!"},
        {Cfm(0x2E, Text("2008-13-29 23:59:58")), "Exception in DateAndTimeReadCfm!"},
        {Cfm(0x2E, Text("2008-0x-29 23:59:58")), "Exception in DateAndTimeReadCfm!"},
        {Cfm(0x33, Bytes {1, 0x03, 0, 0, 0} + Text("only one")), "Exception in SystemInformationReadCfm !"},
        {Cfm(0x33, Bytes {1, 0x01, 0, 0, 0} + Bytes(301, 'a') + Bytes {0}),
         "Exception in SystemInformationReadCfm !"},
        {Cfm(0x37, {}), "Exception in CableDelayReadCfm!"},
        {Cfm(0x49, {1, 0x05}), "Exception in ReadRfpPcsCfm!"},
        {Cfm(0x49, Bytes {1, 0x05, 0} + Text("PCS:1") + Bytes {'P', 'N'}), "Exception in ReadRfpPcsCfm!"},
        {Cfm(0x54, Bytes {0, 1} + Text("*21")), "Exception in FeatureCodesReadWriteCfm!"},
        {Cfm(0x57, Bytes {0} + Text("csv")), "Exception in PhoneBookConfigurationReadWriteCfm!"},
        {Cfm(0x83, Bytes {1, 1, 1} + Text("BP") + Text("CPU")), "Exception in ReadHwConfigCfm!"},
        {Cfm(0x85, {1, 0, 0, 0, 0, 1, 1, 1}), "Exception in ReadInviromentInfoCfm!"},
        {Cfm(0x87, {1, 2}), "Exception in IPConfigSetCfm!"},
        {Cfm(0x87, {1, 2, 0, 0}), "Exception in IPConfigSetCfm!"},
        {Cfm(0x89, Bytes {1, 2, 0} + Text("1.2.3.4") + Text("1.2.3.1")), "Exception in IPConfigReadCfm!"},
        {Cfm(0x91, {1, 0}), "Exception in GetSystemSizeCfm!"},
        {Cfm(0x93, {1, 2, 3}), "Exception in VoiceEncrypSecurityReadCfm!"},
        {Cfm(0x95, {}), "Exception in VoiceEncrypSecurityWriteCfm!"},
        {Cfm(0x95, {0, 0}), "Exception in VoiceEncrypSecurityWriteCfm!"},
        {Cfm(0x97, {0}), "Exception in MSFBetweenPPCfm"},
        {Cfm(0x97, {0, 'e', 'n'}), "Exception in MSFBetweenPPCfm"},
        {Cfm(0x99, {1}), "Exception in CallConfigurationReadCfm!"},
        {Cfm(0x9D, {1, 2}), "Exception in IPStatusCfm!"},
        {Cfm(0x62, {}), "Exception in ReadyForCodeRecCfm!"},
        {Cfm(0xA1, {0, 0}), "Exception in GetSystemLogsCfm!"},
        {Cfm(0xA2, {1, 2, 3}), "Exception in GetSystemLogsInd!"},
        {Cfm(0xA3, {1, 0, 0, 0, 'x'}), "Exception in GetSystemLogFileStartInd!"},
        {Cfm(0xA4, {1, 0, 0, 0, 0, 0, 0, 0}), "Exception in GetSystemLogFileInd!"},
        {Cfm(0xA9, {1, 0, 0, 0, 0, 0, 0, 0}), "Exception in LoadFileCfm!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto event = Decode(c.ndu);
        EXPECT_TRUE(event->Error);
        EXPECT_EQ(event->ErrorText.toStdString(), c.text);
        EXPECT_EQ(event->Event, 0x24);
        EXPECT_EQ(event->SubEvent, c.ndu[1]);
    }
}

// Codes the gateway only sends as requests (0x20, 0x32, 0x63, 0xA5) and the unknown code 0xFF all
// give an error ending in "SubEvent not found." and no message.
TEST(SystemOptionsEvents, RequestCodesAndUnknownCodesAreNotDecoded)
{
    for (const std::uint8_t code : {0x20, 0x32, 0x63, 0xA5, 0xFF}) {
        const auto event = Decode({0x24, code, 0, 0});
        EXPECT_TRUE(event->Error);
        EXPECT_TRUE(event->ErrorText.endsWith("SubEvent not found.")) << event->ErrorText.toStdString();
    }
}
