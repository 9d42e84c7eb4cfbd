/*
 * Checks how NduDescription shows an NDU: MaskedHex turns raw bytes into spaced hex with password
 * bytes hidden, while MessageName and Fields read a decoded event. Each case is one NDU: an event
 * byte, a subevent byte, a two-byte little-endian data length, then the data. Decode turns it into
 * an event, and the name and field text must match the expected strings exactly.
 */
#include "session/NduDescription.h"
#include "events/EventMessagesGateway.h"
#include <gtest/gtest.h>

namespace {

TDecodedEventPtr Decode(const QByteArray &ndu)
{
    // The span only views the bytes of ndu for this call. A failed decode comes back as an event
    // with Error set, which the failing-decode test relies on.
    const TEventNduPtr record = TEventMessagesGateway::NewReceivedNdu(
        std::span(reinterpret_cast<const std::uint8_t *>(ndu.constData()), std::size_t(ndu.size())));
    return TEventMessagesGateway().DecodeNdu(*record);
}

TEST(NduDescription, PasswordBytesAreMaskedInEitherDirection)
{
    // EnterPassWordReq "ab": 20 25 03 00 'a' 'b' 00. Every password shows as
    // eight masks, the length field to match.
    const QString shown = "20 25 09 00 ** ** ** ** ** ** ** ** 00";
    // Length 3 becomes 09 00 because eight masks plus the terminating zero make nine bytes, so the
    // shown length no longer tells the password's.
    EXPECT_EQ(NduDescription::MaskedHex(QByteArray::fromHex("20250300616200")), shown);
    // A three-byte password gives the same text as the two-byte one above, which is why the mask
    // count is fixed.
    EXPECT_EQ(NduDescription::MaskedHex(QByteArray::fromHex("2025040061622A00")), shown);
    // A request without secrets is shown whole.
    EXPECT_EQ(NduDescription::MaskedHex(QByteArray::fromHex("242D0000")), "24 2D 00 00");
}

TEST(NduDescription, NamesAndFieldsOfTheMessagesASessionFollows)
{
    const struct
    {
        const char *hex;
        const char *name;
        const char *fields;
    } cases[] = {
        {"20230100"
         "03",
         "EnterPassWordCfm", "status=3"},
        {"20240000", "EnterPassWordInd", ""},
        {"20490400"
         "0124"
         "2d00",
         "CfmOnIlLegalRequest", "event=0x24 subevent=0x2d capability=0x01"},
        {"242E1400"
         "323032362d30332d30342030353a30363a3037"
         "00",
         "DateAndTimeReadCfm", "2026-03-04 05:06:07"},
        {"24300100"
         "00",
         "DateAndTimeWriteCfm", "success=1"},
    };
    // Field order need not follow byte order. In 01 24 2d 00 the first byte is the capability, yet
    // it is printed after event 0x24 and subevent 0x2d. A DateAndTimeWriteCfm status byte of 0
    // reads as success=1.
    for (const auto &c : cases) {
        const TDecodedEventPtr event = Decode(QByteArray::fromHex(c.hex));
        // Printing the hex names the failing case, since a failed decode's name would be the error
        // text.
        ASSERT_FALSE(event->Error) << c.hex;
        EXPECT_EQ(NduDescription::MessageName(*event), c.name);
        EXPECT_EQ(NduDescription::Fields(*event), c.fields);
    }
}

TEST(NduDescription, FailedDecodeShowsTheDecodersErrorText)
{
    // A date and time confirm whose text is not a date.
    const TDecodedEventPtr event = Decode(QByteArray::fromHex("242E030061626300"));
    // MessageName gives the decoder's error text naming the message, and Fields gives nothing
    // rather than a partial decode.
    ASSERT_TRUE(event->Error);
    EXPECT_EQ(NduDescription::MessageName(*event), "Exception in DateAndTimeReadCfm!");
    EXPECT_TRUE(NduDescription::Fields(*event).isEmpty());
}

} // namespace

namespace {

TEST(NduDescription, UserDataAndGainMessagesShowTheirFields)
{
    // Numbers are little-endian and gains are signed bytes. In UserGainCfm, 2c 01 is ppid 300 and
    // fd is tx -3. In IwuCardGainCfm, f4 is tx -12 while 0c is rx 12.
    const struct
    {
        const char *hex;
        const char *name;
        const char *fields;
    } cases[] = {
        // PPID 5, error 0, mask bits 2 (name), 6 (line type) and 14 (password).
        {"222F1300"
         "050000"
         "44400000"
         "4e00"
         "5300"
         "736563726574"
         "00",
         "ReadUserDataCfm",
         "ppid=5 error=0 (No error.) mask=0x00004044 name=\"N\" line=S authPassword=********"},
        {"22310300"
         "070004",
         "ChangeUserDataCfm", "ppid=7 error=4 (Invalid number.)"},
        {"22380400"
         "26616263",
         "UserDataBackupRecInd", "checksum=0x26 count=3"},
        {"36260500"
         "020300f40c",
         "IwuCardGainCfm", "shelf=2 card=3 tx=-12 rx=12"},
        {"362A0400"
         "2c01fd04",
         "UserGainCfm", "ppid=300 tx=-3 rx=4"},
    };
    for (const auto &c : cases) {
        const TDecodedEventPtr event = Decode(QByteArray::fromHex(c.hex));
        ASSERT_FALSE(event->Error) << c.hex;
        EXPECT_EQ(NduDescription::MessageName(*event), c.name);
        EXPECT_EQ(NduDescription::Fields(*event), c.fields);
    }
    // The password's bytes never reach the hex either.
    EXPECT_FALSE(NduDescription::MaskedHex(QByteArray::fromHex("222F1300050000444000004e005300736563726574"
                                                               "00"))
                     .contains("73 65 63"));
}

TEST(NduDescription, RfpManagementAndStatisticMessagesShowTheirFields)
{
    // A QByteArray built from a literal stops before its terminator, so the zero is appended to
    // make a zero-terminated string.
    const QByteArray time = QByteArray("2026-01-02 03:04:05") + '\0';
    // Writes the data length low byte first, so the cases need not count their bytes.
    const auto ndu = [](const char *head, const QByteArray &data) {
        QByteArray bytes = QByteArray::fromHex(head);
        bytes.append(char(data.size() & 0xFF)).append(char(data.size() >> 8));
        return bytes + data;
    };
    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    // Worked values: 78 56 34 12 reads as 0x12345678 and f4 01 00 00 as total 500. An rfp of ff ff
    // replaces rfp and percent with end of update.
    const struct
    {
        QByteArray ndu;
        const char *name;
        QString fields;
    } cases[] = {
        {ndu("3035", hex("002c01")), "RFPResetCfm", "rfp=300 status=0"},
        {ndu("3033", hex("41000104")), "RFPFreqBandReadCfm", "rfp=65 status=1 value=4"},
        {ndu("3045", hex("00460032")), "UpdateRfpSwProgressInd", "status=0 rfp=70 percent=50"},
        {ndu("3045", hex("00ffff00")), "UpdateRfpSwProgressInd", "status=0 end of update"},
        {ndu("3047", hex("05") + "v3" + '\0'), "EmbeddedRfpSwDesCfm", "generation=5 description=\"v3\""},
        {ndu("3023", hex("78563412cdab")), "RFPWriteNVMCfm", "value=0x12345678 extra=0xabcd"},
        {ndu("282b", time), "ResetStatisticsCfm", "reset=\"2026-01-02 03:04:05\""},
        {ndu("2833",
             hex("0100"
                 "0104"
                 "0300"
                 "0800"
                 "f4010000")),
         "MRStatisticCfm", "resources=1 [shelf=1 slot=4 active=3 maxActive=8 total=500]"},
        {ndu("2827",
             time + hex("01") + time + "201" + '\0' + "R" + '\0'
                 + hex("0100"
                       "2c01"
                       "0501")),
         "AbnormalReleaseCfm",
         "current=\"2026-01-02 03:04:05\" last=1 entries=1 [time=\"2026-01-02 03:04:05\" number=\"201\" "
         "name=\"R\" ppid=1 rfp=300 reason=5]"},
    };
    for (const auto &c : cases) {
        const TDecodedEventPtr event = Decode(c.ndu);
        ASSERT_FALSE(event->Error) << c.ndu.toHex().toStdString();
        EXPECT_EQ(NduDescription::MessageName(*event), c.name);
        EXPECT_EQ(NduDescription::Fields(*event), c.fields);
    }
}

} // namespace

namespace {

// Strings are zero-terminated and shown quoted. Bytes after a fixed part appear as bracketed hex,
// and the trace text escapes carriage return, line feed and quotes.
TEST(NduDescription, MsfAndTraceMessagesShowTheirFields)
{
    const struct
    {
        const char *hex;
        const char *name;
        const char *fields;
    } cases[] = {
        {"21250500"
         "33303100"
         "11",
         "MSFKeyPadInd", "dn=\"301\" key=0x11"},
        {"21380700"
         "33303100"
         "0b0102",
         "PPStatusInd", "dn=\"301\" type=0x0B status=[01 02]"},
        {"21320600"
         "00"
         "3132333400",
         "MSFClmsFixedCfm", "result=0 receiver=\"1234\""},
        {"21530700"
         "33303100"
         "0310aa",
         "ExtHwInd", "dn=\"301\" element=3 action=0x10 optional=[AA]"},
        {"33220800"
         "4c310d0a22220000",
         "TraceMessageInd", "text=\"L1\\r\\n\\\"\\\"\""},
        {"33260100"
         "02",
         "TraceMessageLevelReadCfm", "level=2"},
        {"33350800"
         "3100"
         "333031000000",
         "PPLocationInd", "ipei=\"1\" dn=\"301\""},
    };
    for (const auto &c : cases) {
        const TDecodedEventPtr event = Decode(QByteArray::fromHex(c.hex));
        ASSERT_FALSE(event->Error) << c.hex << " " << event->ErrorText.toStdString();
        EXPECT_EQ(NduDescription::MessageName(*event), c.name);
        EXPECT_EQ(NduDescription::Fields(*event), c.fields);
    }
}

} // namespace
