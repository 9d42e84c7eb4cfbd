#include "session/NduDescription.h"
#include "events/EventMessagesGateway.h"
#include <gtest/gtest.h>

namespace {

TDecodedEventPtr Decode(const QByteArray &ndu)
{
    const TEventNduPtr record = TEventMessagesGateway::NewReceivedNdu(
        std::span(reinterpret_cast<const std::uint8_t *>(ndu.constData()), std::size_t(ndu.size())));
    return TEventMessagesGateway().DecodeNdu(*record);
}

TEST(NduDescription, PasswordBytesAreMaskedInEitherDirection)
{
    // EnterPassWordReq "ab": 20 25 03 00 'a' 'b' 00. Every password shows as
    // eight masks, the length field to match.
    const QString shown = "20 25 09 00 ** ** ** ** ** ** ** ** 00";
    EXPECT_EQ(NduDescription::MaskedHex(QByteArray::fromHex("20250300616200")), shown);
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
    for (const auto &c : cases) {
        const TDecodedEventPtr event = Decode(QByteArray::fromHex(c.hex));
        ASSERT_FALSE(event->Error) << c.hex;
        EXPECT_EQ(NduDescription::MessageName(*event), c.name);
        EXPECT_EQ(NduDescription::Fields(*event), c.fields);
    }
}

TEST(NduDescription, FailedDecodeShowsTheDecodersErrorText)
{
    // A date and time confirm whose text is not a date.
    const TDecodedEventPtr event = Decode(QByteArray::fromHex("242E030061626300"));
    ASSERT_TRUE(event->Error);
    EXPECT_EQ(NduDescription::MessageName(*event), "Exception in DateAndTimeReadCfm!");
    EXPECT_TRUE(NduDescription::Fields(*event).isEmpty());
}

} // namespace
