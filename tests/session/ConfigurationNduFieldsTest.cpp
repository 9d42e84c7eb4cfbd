/*
 * Builds raw NDUs by hand, decodes them through the event gateway, and checks the message name and
 * field text that NduDescription gives for several configuration confirms. It then checks that SIP
 * and SMTP passwords are masked in both the field text and the hex dump of the raw bytes. Each
 * case looks only for substrings, so fields outside them can change without breaking the test.
 */
#include "events/EventMessagesGateway.h"
#include "session/NduDescription.h"
#include <gtest/gtest.h>

namespace {

// Decodes one frame as if it had been received; the caller must check Error before trusting any
// field.
TDecodedEventPtr Decode(const QByteArray &ndu)
{
    const TEventNduPtr record = TEventMessagesGateway::NewReceivedNdu(
        std::span(reinterpret_cast<const std::uint8_t *>(ndu.constData()), std::size_t(ndu.size())));
    return TEventMessagesGateway().DecodeNdu(*record);
}

// Puts the data behind a four-byte header: event, sub-event, then the payload length low byte
// first, so 3 bytes of data give 03 00.
QByteArray Ndu(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data)
{
    QByteArray ndu;
    ndu.append(char(event))
        .append(char(subEvent))
        .append(char(data.size() & 0xFF))
        .append(char(data.size() >> 8));
    return ndu + data;
}

// Ends each string with a NUL, so an empty string adds only the terminator: {"Acme", ""} gives
// Acme, NUL, NUL.
QByteArray Texts(std::initializer_list<const char *> texts)
{
    QByteArray bytes;
    for (const char *text : texts)
        bytes.append(text).append('\0');
    return bytes;
}

} // namespace

TEST(ConfigurationNduFields, NamesAndFieldsOfEveryConfirm)
{
    // The 61-byte payload stays zero except for the fields the case checks; gain is read as a
    // signed 16-bit value low byte first, so FE FF gives -2.
    QByteArray ab(61, '\0');
    ab[0] = 1;
    ab[1] = 2;
    ab[2] = char(0x7C);
    ab[33] = char(0xFE); // gain Tx -2
    ab[34] = char(0xFF);
    ab[59] = 50; // detect tolerance

    const struct
    {
        QByteArray ndu;
        const char *name;
        QStringList contains;
    } cases[] = {
        {Ndu(0x35, 0x22, ab),
         "IwuAbSettingCfm",
         {"shelf=1 card=2 carried=0x7c ringerMaxFrequency=0 ", " gainTx=-2 gainRx=0 ",
          " cptDetectTolerance=50"}},
        {Ndu(0x34, 0x22, Texts({"Acme", "Road 1", "", "", "", "", "", "", "", "", "fax"})),
         "CompanyInfoCfm",
         {"name=\"Acme\" address=\"Road 1\" zip=\"\"", "companyFax=\"fax\""}},
        {Ndu(0x34, 0x25, QByteArray::fromHex("071900") + Texts({"mx", "u", "r", "to", "", "", "c3"})),
         "EmailInfoCfm",
         {"interval=7 smtpPort=25 smtpAddress=\"mx\" smtpUser=\"u\"", "cc3=\"c3\""}},
        {Ndu(0x37, 0x21, QByteArray(1, '\0')), "SipWriteServerSettingCfm", {"status=0"}},
        {Ndu(0x37, 0x23, QByteArray(1, '\0') + Texts({"sip.tos", "96"})),
         "SipReadServerSettingCfm",
         {"status=0 key=sip.tos value=\"96\""}},
        {Ndu(0x37, 0x23, QByteArray(1, '\1') + Texts({"sip.tos"})),
         "SipReadServerSettingCfm",
         {"status=1 key=sip.tos"}},
    };
    // ASSERT stops at the first case that fails to decode and names it, while field mismatches are
    // reported and the loop goes on.
    for (const auto &c : cases) {
        const TDecodedEventPtr event = Decode(c.ndu);
        ASSERT_FALSE(event->Error) << c.name << event->ErrorText.toStdString();
        EXPECT_EQ(NduDescription::MessageName(*event), c.name);
        const QString fields = NduDescription::Fields(*event);
        for (const QString &part : c.contains)
            EXPECT_TRUE(fields.contains(part)) << c.name << ": " << fields.toStdString();
    }
}

TEST(ConfigurationNduFields, SipPasswordIsMaskedInFieldsAndBytes)
{
    const QByteArray ndu = Ndu(0x37, 0x23, QByteArray(1, '\0') + Texts({"sip.auth.password", "hunter2"}));
    const TDecodedEventPtr event = Decode(ndu);
    ASSERT_FALSE(event->Error);
    const QString fields = NduDescription::Fields(*event);
    EXPECT_EQ(fields, "status=0 key=sip.auth.password value=\"********\"");
    // The dump masks the value's bytes too, so no part of the password text may show in it.
    const QString hex = NduDescription::MaskedHex(ndu);
    EXPECT_FALSE(hex.contains("68 75 6E")) << hex.toStdString(); // "hun"
    // The masks are followed by the value's own NUL terminator.
    EXPECT_TRUE(hex.endsWith("** ** ** ** ** ** ** ** 00")) << hex.toStdString();

    // The SMTP password the tool writes.
    const QString smtp = NduDescription::MaskedHex(Ndu(0x34, 0x26, Texts({"pw"})));
    // Every secret shows as eight masks, the length field to match.
    EXPECT_EQ(smtp, "34 26 09 00 ** ** ** ** ** ** ** ** 00");
}
