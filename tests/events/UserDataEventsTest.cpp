/*
 * Tests the user-data part of TUserDataEventGateway and of TEventMessagesGateway. Requests to
 * read, create, change, remove, back up and restore user records are compared byte for byte with
 * frames that have the 0x22 header. Read, create, change and remove confirms are decoded, along
 * with backup parts. In a decoded record each field is taken in ascending mask-bit order, and bad
 * input gives a fixed "Exception in ...!" error record. The last test checks that the
 * authentication password is reported as a secret byte range and is starred out when a record is
 * described.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using TGateway = TUserDataEventGateway;
using TKey = TGateway::TUserKey;
using namespace UserField;

// Same frame shape as in the trace test, but with the user-data header byte 0x22: sub event, then
// a two-byte length with the low byte first, then the data.
Bytes Cfm(std::uint8_t subEvent, const Bytes &data)
{
    Bytes ndu {0x22, subEvent, std::uint8_t(data.size() & 0xFF), std::uint8_t(data.size() >> 8)};
    ndu.insert(ndu.end(), data.begin(), data.end());
    return ndu;
}

// Runs a frame through the full message gateway, so bad data gives an error record instead of an
// exception.
TDecodedEventPtr Decode(std::uint8_t subEvent, const Bytes &data)
{
    return TEventMessagesGateway().DecodeNdu(NduFrom(Cfm(subEvent, data)));
}

// Writes a 32-bit value low byte first. For example, 0x1747 becomes 0x47 0x17 0x00 0x00.
Bytes LongWord(std::uint32_t value)
{
    return {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
            std::uint8_t(value >> 24)};
}

// The head of a successful read confirm: PPID, error code 0, field mask.
Bytes ReadHead(std::uint16_t ppid, std::uint32_t mask)
{
    // The PPID takes two bytes with the low byte first. For example, 300 becomes 0x2C 0x01.
    return Bytes {std::uint8_t(ppid), std::uint8_t(ppid >> 8), 0} + LongWord(mask);
}

TUserRecord Analogue()
{
    // The mask sets bits 0, 1, 2, 6, 8, 9, 10, 12, 20 and 23. Once bits 20 and 23 are dropped,
    // this is the create mask 0x1747. Lid, Card and Shelf go out as decimal texts, so 13 is sent
    // as "13" followed by a 0 byte.
    TUserRecord user;
    // Bit 20 and the PPID key are not create fields; they stay off the wire.
    user.FieldMask = Mask(Ipei) | Mask(LocalNumber) | Mask(Name) | Mask(LineType) | Mask(Lid) | Mask(Card)
        | Mask(Shelf) | Mask(ServiceStatus) | Mask(PbxConnection) | Mask(Ppid);
    user.Ipei = "00077 0123456";
    user.LocalNumber = "201";
    user.Name = "Desk";
    user.LineType = 'A';
    user.Lid = 13;
    user.Card = 2;
    user.Shelf = 3;
    user.ServiceStatus = "allow";
    user.PbxConnection = "pbx";
    return user;
}

TUserRecord Sip()
{
    // Ppid is set but its mask bit is not: create leaves the PPID out, while change puts it first
    // as 7, 0. The mask 0x1E043 covers bits 0, 1, 6 and 13 to 16.
    TUserRecord user;
    user.Ppid = 7;
    user.FieldMask = Mask(Ipei) | Mask(LocalNumber) | Mask(LineType) | Mask(AuthenticationUser)
        | Mask(AuthenticationPassword) | Mask(SipUserName) | Mask(CfuNumber);
    user.Ipei = "00077 0000001";
    user.LocalNumber = "300";
    user.LineType = 'S';
    user.AuthenticationUser = "au";
    user.AuthenticationPassword = "pw";
    user.SipUserName = "su";
    user.CfuNumber = "9";
    return user;
}

} // namespace

TEST(UserDataEvents, RequestsCarryTheTableLayouts)
{
    const TGateway g;
    const Bytes part {0x61, 0x62, 0x63};
    struct Case
    {
        const char *name;
        std::function<TEventNduPtr()> build;
        Bytes ndu;
    };
    // A read by PPID carries the key mask 0x00800000, then the fields mask 0x00000005, then PPID 5
    // in two bytes, which is 10 bytes of data. An IPEI or local-number key is sent as a 0-ended
    // text, and a LID key as one byte. BackupChecksum of "abc" is expected to be 0x26, the same
    // byte the last-part case sends with no data.
    const Case cases[] = {
        {"read by PPID",
         [&] { return g.ReadUserDataReq(TKey::ByPpid(5), Mask(Ipei) | Mask(Name)); },
         {0x22, 0x2E, 10, 0, 0x00, 0x00, 0x80, 0x00, 0x05, 0x00, 0x00, 0x00, 0x05, 0x00}},
        {"read by IPEI", [&] { return g.ReadUserDataReq(TKey::ByIpei("00077 0123456"), Mask(Name)); },
         Bytes {0x22, 0x2E, 22, 0} + LongWord(1) + LongWord(4) + Text("00077 0123456")},
        {"read by number", [&] { return g.ReadUserDataReq(TKey::ByLocalNumber("201"), UserReadFields); },
         Bytes {0x22, 0x2E, 12, 0} + LongWord(2) + Bytes {0x7F, 0xF7, 0x71, 0x08} + Text("201")},
        {"remove by LID",
         [&] { return g.RemoveUserDataReq(TKey::ByLid(6)); },
         {0x22, 0x32, 5, 0, 0x00, 0x01, 0x00, 0x00, 0x06}},
        {"remove by PPID",
         [&] { return g.RemoveUserDataReq(TKey::ByPpid(300)); },
         {0x22, 0x32, 6, 0, 0x00, 0x00, 0x80, 0x00, 0x2C, 0x01}},
        {"remove by number", [&] { return g.RemoveUserDataReq(TKey::ByLocalNumber("12")); },
         Bytes {0x22, 0x32, 7, 0} + LongWord(2) + Text("12")},
        {"backup", [&] { return g.UserDataBackupReq(); }, {0x22, 0x36, 0, 0}},
        {"restore", [&] { return g.UserDataRestoreReq(); }, {0x22, 0x37, 0, 0}},
        {"backup part",
         [&] { return g.UserDataBackupRecInd(TGateway::BackupChecksum(part), part); },
         {0x22, 0x38, 4, 0, 0x26, 0x61, 0x62, 0x63}},
        {"last backup part", [&] { return g.UserDataBackupRecInd(0x26, {}); }, {0x22, 0x38, 1, 0, 0x26}},
        {"backup response", [&] { return g.UserDataBackupRecRes(0); }, {0x22, 0x39, 1, 0, 0}},
        // Ascending bit order; the line numbers as decimal texts after the
        // line type; bits 20 and 23 of the record are not create fields.
        {"create analogue", [&] { return g.CreateUserDataReq(Analogue()); },
         Bytes {0x22, 0x2C, 42, 0} + LongWord(0x1747) + Text("00077 0123456") + Text("201") + Text("Desk")
             + Text("A") + Text("13") + Text("2") + Text("3") + Text("allow")},
        {"create SIP", [&] { return g.CreateUserDataReq(Sip()); },
         Bytes {0x22, 0x2C, 35, 0} + LongWord(0x1E043) + Text("00077 0000001") + Text("300") + Text("S")
             + Text("au") + Text("pw") + Text("su") + Text("9")},
        // The IPEI never goes with a change.
        {"change", [&] { return g.ChangeUserDataReq(Sip()); },
         Bytes {0x22, 0x30, 23, 0, 7, 0} + LongWord(0x1E042) + Text("300") + Text("S") + Text("au")
             + Text("pw") + Text("su") + Text("9")},
    };
    // Each length byte counts the data after the header, and every Text adds one 0 byte. For the
    // analogue create: 4 + 14 + 4 + 5 + 2 + 3 + 2 + 2 + 6 = 42.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto ndu = c.build();
        // Every request here is built with ModeSwitch 0.
        EXPECT_EQ(ndu->ModeSwitch, 0);
        EXPECT_EQ(NduBytes(*ndu), c.ndu);
    }
}

TEST(UserDataEvents, RequestsRefuseWhatTheirFieldsCannotCarry)
{
    const TGateway g;
    struct Case
    {
        const char *name;
        std::function<void(TUserRecord &)> change;
    };
    // Each change makes the Analogue record invalid, and both create and change must refuse it.
    // Together they show that LID 16, card 0 or 9 and shelf 0 or 9 are refused. Line numbers are
    // also refused with line type 'S', with an unknown type, or when no line type bit is set.
    const Case cases[] = {
        {"port 16", [](TUserRecord &u) { u.Lid = 16; }},
        {"card 0", [](TUserRecord &u) { u.Card = 0; }},
        {"card 9", [](TUserRecord &u) { u.Card = 9; }},
        {"shelf 0", [](TUserRecord &u) { u.Shelf = 0; }},
        {"shelf 9", [](TUserRecord &u) { u.Shelf = 9; }},
        {"line numbers of a SIP user", [](TUserRecord &u) { u.LineType = 'S'; }},
        {"line numbers without the line type", [](TUserRecord &u) { u.FieldMask &= ~Mask(LineType); }},
        {"unknown line type", [](TUserRecord &u) { u.LineType = 'X'; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TUserRecord user = Analogue();
        c.change(user);
        EXPECT_THROW(g.CreateUserDataReq(user), ERequestError);
        EXPECT_THROW(g.ChangeUserDataReq(user), ERequestError);
    }
    EXPECT_THROW(g.ReadUserDataReq(TKey::ByIpei("00077 01234567"), 0), ERequestError);
    EXPECT_THROW(g.RemoveUserDataReq(TKey::ByLocalNumber(std::string(25, '1'))), ERequestError);
    EXPECT_THROW(g.UserDataBackupRecInd(0, Bytes(1002, 1)), ERequestError);
    EXPECT_NO_THROW(g.UserDataBackupRecInd(0, Bytes(1001, 1)));
    // Key bits the messages do not know are programming errors.
    EXPECT_THROW(g.ReadUserDataReq(TKey::ByLid(1), 0), std::logic_error);
    EXPECT_THROW(g.RemoveUserDataReq(TKey {Name, 0, "x", 0}), std::logic_error);
}

TEST(UserDataEvents, ReadConfirmTakesTheFieldsInBitOrder)
{
    // Bit 23 and bit 24 texts are skipped; bit 29 lands in bit 17's slot and,
    // coming later, wins over it.
    const Bytes data = ReadHead(5, 0x23FE177F) + Text("00077 0123456") + Text("201") + Text("Desk")
        + Text("Front") + Text("") + Text("*1") + Text("A") + Text("13") + Text("2") + Text("3")
        + Text("allow") + Text("text17") + Text("text18") + Text("text19") + Text("pbx") + Text("PN12")
        + Text("1A") + Text("ignored") + Text(std::string(400, 'u')) + Text("text25") + Text("text29");
    const auto user = Decoded<TReadUserDataCfm>(data);
    EXPECT_EQ(user.Ppid, 5);
    EXPECT_EQ(user.ErrorCode, 0);
    EXPECT_EQ(user.FieldMask, 0x23FE177Fu);
    EXPECT_EQ(user.Ipei, "00077 0123456");
    EXPECT_EQ(user.LocalNumber, "201");
    EXPECT_EQ(user.Name, "Desk");
    EXPECT_EQ(user.StandbyText, "Front");
    EXPECT_EQ(user.PresentationText, "");
    EXPECT_EQ(user.AccessCode, "*1");
    EXPECT_EQ(user.LineType, 'A');
    EXPECT_EQ(user.Lid, 13);
    EXPECT_EQ(user.Card, 2);
    EXPECT_EQ(user.Shelf, 3);
    EXPECT_EQ(user.ServiceStatus, "allow");
    EXPECT_EQ(user.TextFieldA, "text29");
    EXPECT_EQ(user.TextFieldB, "text18");
    EXPECT_EQ(user.TextFieldC, "text19");
    EXPECT_EQ(user.PbxConnection, "pbx");
    EXPECT_EQ(user.PpPartNumber, "PN12");
    EXPECT_EQ(user.PpPcs, "1A");
    EXPECT_EQ(user.TextFieldD, "text25");
    // LinePosition holds shelf, card and LID, in that order.
    EXPECT_EQ(user.LinePosition(), (TLinePosition {3, 2, 13}));
}

TEST(UserDataEvents, ReadConfirmLineTypeRules)
{
    const std::uint32_t lineMask = Mask(LineType) | Mask(Lid) | Mask(Card) | Mask(Shelf) | Mask(Name);

    // A refusal carries only the PPID and the error code.
    const auto refused = Decoded<TReadUserDataCfm>({9, 0, 3});
    EXPECT_EQ(refused.Ppid, 9);
    EXPECT_EQ(refused.ErrorCode, 3);
    EXPECT_EQ(refused.FieldMask, 0u);
    EXPECT_EQ(refused.LineType, 'A');

    // Other line types leave the numbers at 0, whatever their texts say; the
    // field after them is still read from its own place.
    for (const auto &[type, lid] : {std::pair {"S", ""}, std::pair {"D", "3"}}) {
        SCOPED_TRACE(type);
        const auto user = Decoded<TReadUserDataCfm>(ReadHead(2, lineMask) + Text("N") + Text(type) + Text(lid)
                                                    + Text("") + Text("") + Text(""));
        EXPECT_EQ(user.LineType, type[0]);
        EXPECT_EQ(user.Lid + user.Card + user.Shelf, 0);
        EXPECT_EQ(user.Name, "N");
        EXPECT_FALSE(user.LinePosition());
    }

    // In a byte but out of range: kept as sent, never a line position.
    const auto odd = Decoded<TReadUserDataCfm>(ReadHead(2, lineMask) + Text("N") + Text("A") + Text("20")
                                               + Text("9") + Text("0"));
    EXPECT_EQ(odd.Lid, 20);
    EXPECT_EQ(odd.Card, 9);
    EXPECT_FALSE(odd.LinePosition());

    // Each entry makes the read-confirm decoder fail. The cases are: Card without LineType, a line
    // type that is not one character, a LID that is not a number, too big for a byte, or empty
    // with an analogue line, a text without its 0 byte or longer than 300 characters, and a mask
    // shorter than four bytes after the 3-byte head.
    const struct
    {
        const char *name;
        Bytes data;
    } failures[] = {
        {"bit 9 without bit 6", ReadHead(2, Mask(Card)) + Text("2")},
        {"line type of two characters", ReadHead(2, Mask(LineType)) + Text("AD")},
        {"empty line type", ReadHead(2, Mask(LineType) | Mask(Name)) + Text("N") + Text("")},
        {"LID not a number",
         ReadHead(2, lineMask) + Text("N") + Text("A") + Text("x") + Text("1") + Text("1")},
        {"LID beyond a byte",
         ReadHead(2, lineMask) + Text("N") + Text("A") + Text("300") + Text("1") + Text("1")},
        {"analogue LID empty",
         ReadHead(2, lineMask) + Text("N") + Text("A") + Text("") + Text("1") + Text("1")},
        {"text without its 0 byte", ReadHead(2, Mask(Name)) + Bytes {'N'}},
        {"text beyond 300 characters", ReadHead(2, Mask(Name)) + Text(std::string(301, 'n'))},
        {"mask cut short", {2, 0, 0, 0x01}},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.name);
        const auto event = Decode(0x2F, f.data);
        EXPECT_TRUE(event->Error);
        EXPECT_EQ(event->ErrorText, "Exception in ReadUserDataCfm!");
    }
}

TEST(UserDataEvents, TextsLongerThanTheirSlotsAreCut)
{
    // Name keeps 24 characters of the 30 sent, and PpPcs keeps 3 of "ABCDE".
    const auto user = Decoded<TReadUserDataCfm>(ReadHead(1, Mask(Name) | Mask(PpPcs))
                                                + Text(std::string(30, 'n')) + Text("ABCDE"));
    EXPECT_EQ(user.Name, std::string(24, 'n'));
    EXPECT_EQ(user.PpPcs, "ABC");
}

TEST(UserDataEvents, ShortConfirms)
{
    // The bytes 0x2C 0x01 decode to PPID 300 with the low byte first, and the last byte is the
    // error code.
    EXPECT_EQ(Decoded<TCreateUserDataCfm>({0x2C, 0x01, 0}), (TCreateUserDataCfm {300, 0}));
    // Fields after a successful create are not needed.
    EXPECT_EQ(Decoded<TCreateUserDataCfm>(ReadHead(4, Mask(Name)) + Text("N")), (TCreateUserDataCfm {4, 0}));
    EXPECT_EQ(Decoded<TChangeUserDataCfm>({7, 0, 4}), (TChangeUserDataCfm {7, 4}));
    EXPECT_EQ(Decoded<TUserDataBackupRecRes>({1}).Status, 1);
    // The create confirm, the change confirm and the backup response (0x2D, 0x31, 0x39) each need
    // at least one byte, so empty data gives an error record.
    for (const std::uint8_t code : {0x2D, 0x31, 0x39}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(Decode(code, {})->Error);
    }
}

TEST(UserDataEvents, RemoveConfirmCarriesTheKeyItNames)
{
    // A remove confirm is the key mask, a failure byte, then the key in the form the mask names. A
    // failure byte of 1 sets Failed.
    const auto byPpid = Decoded<TRemoveUserDataCfm>(LongWord(Mask(Ppid)) + Bytes {0, 0x2C, 0x01});
    EXPECT_EQ(byPpid.Ppid, 300);
    EXPECT_FALSE(byPpid.Failed);
    const auto byLid = Decoded<TRemoveUserDataCfm>(LongWord(Mask(Lid)) + Bytes {1, 6});
    EXPECT_EQ(byLid.Lid, 6);
    EXPECT_TRUE(byLid.Failed);
    EXPECT_EQ(Decoded<TRemoveUserDataCfm>(LongWord(Mask(Ipei)) + Bytes {0} + Text("00077 0123456")).Ipei,
              "00077 0123456");
    // The 14-digit number is cut to 12 characters.
    EXPECT_EQ(Decoded<TRemoveUserDataCfm>(LongWord(Mask(LocalNumber)) + Bytes {0} + Text("12345678901234"))
                  .LocalNumber,
              "123456789012");
    // The key mask must name exactly one key field. Name, two fields, or none each give an error
    // record.
    for (const std::uint32_t mask : {Mask(Name), Mask(Ppid) | Mask(Lid), 0u}) {
        SCOPED_TRACE(mask);
        const auto event = Decode(0x33, LongWord(mask) + Bytes {0, 1, 0});
        EXPECT_TRUE(event->Error);
        EXPECT_EQ(event->ErrorText, "Exception in RemoveUserDataCfm!");
    }
}

TEST(UserDataEvents, BackupPartsUpTo1001BytesAndNeverCut)
{
    // A part holding only the checksum byte counts zero bytes and is accepted as the last part.
    const auto last = Decoded<TUserDataBackupRecInd>({0x26});
    EXPECT_EQ(last.Checksum, 0x26);
    EXPECT_EQ(last.Count(), 0);
    const auto full = Decoded<TUserDataBackupRecInd>(Bytes {7} + Bytes(1001, 0xAB));
    EXPECT_EQ(full.Count(), 1001);
    EXPECT_EQ(full.Image, Bytes(1001, 0xAB));
    // 1002 bytes is one too many. Empty data has no checksum byte at all.
    for (const Bytes &data : {Bytes {7} + Bytes(1002, 0xAB), Bytes {}}) {
        SCOPED_TRACE(data.size());
        const auto event = Decode(0x38, data);
        EXPECT_TRUE(event->Error);
        EXPECT_EQ(event->ErrorText, "Exception in UserDataBackupRecInd!");
    }
}

TEST(UserDataEvents, TheAuthenticationPasswordIsSecret)
{
    // Ranges give an offset into the whole frame and a length, without the text's 0 byte. For the
    // create, the password sits after mask 4, IPEI 14, "300" 4, "S" 2 and "au" 3, which is data
    // offset 27 and frame offset 31. Each expected result here begins with {2, 2}.
    const TGateway g;
    // The create: mask, "00077 0000001" 0, "300" 0, "S" 0, "au" 0, then
    // "pw" at data offset 25.
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(NduBytes(*g.CreateUserDataReq(Sip()))),
              (std::vector<TByteRange> {{2, 2}, {4 + 27, 2}}));
    // The change: PPID first, and no IPEI.
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(NduBytes(*g.ChangeUserDataReq(Sip()))),
              (std::vector<TByteRange> {{2, 2}, {4 + 15, 2}}));
    // The read confirm: PPID, error code, mask, then the fields.
    const Bytes cfm = Cfm(0x2F,
                          ReadHead(7, Mask(Name) | Mask(AuthenticationUser) | Mask(AuthenticationPassword))
                              + Text("N") + Text("au") + Text("secret"));
    // PPID 2, error 1, mask 4, "N" 2 and "au" 3 place "secret" at data offset 12, with a length of
    // 6.
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(cfm), (std::vector<TByteRange> {{2, 2}, {4 + 12, 6}}));
    // Nothing to mask behind a refusal or without the password bit.
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(Cfm(0x2F, {7, 0, 1})), (std::vector<TByteRange> {{2, 2}}));
    EXPECT_TRUE(
        TEventMessagesGateway::SecretRanges(NduBytes(*g.ReadUserDataReq(TKey::ByPpid(1), ~0u))).empty());

    // The description shows every field but the password.
    const auto event = TEventMessagesGateway().DecodeNdu(NduFrom(cfm));
    ASSERT_FALSE(event->Error);
    const QString text = event->As<TReadUserDataCfm>()->Describe();
    // The mask 0x00006004 is bits 2, 13 and 14. The password is shown as eight stars, not as its
    // own length.
    EXPECT_EQ(text,
              "ppid=7 error=0 (No error.) mask=0x00006004 name=\"N\" authUser=\"au\" authPassword=********");
}
