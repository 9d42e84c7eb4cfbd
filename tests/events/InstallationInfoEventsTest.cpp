/*
 * Checks the installation-info family, code 0x34. Company info is eleven texts; email info is an
 * interval byte, a little-endian SMTP port and seven texts; the SMTP password is a single text.
 * Writes refuse texts over 50 characters and out-of-range values instead of cutting them, and the
 * password's bytes are reported as secret. Confirms decode the same layouts back and keep at most
 * 50 characters per field.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TGateway = TInstallationInfoEventGateway;

TDecodedEventPtr DecodeCfm(std::uint8_t subEvent, const Bytes &data)
{
    Bytes ndu {0x34, subEvent, std::uint8_t(data.size() & 0xFF), std::uint8_t(data.size() >> 8)};
    ndu.insert(ndu.end(), data.begin(), data.end());
    return TEventMessagesGateway().DecodeNdu(NduFrom(ndu));
}

} // namespace

TEST(InstallationInfoEvents, RequestsCarryTheTableLayouts)
{
    const TGateway g;
    EXPECT_EQ(NduBytes(*g.CompanyInfoReadReq()), (Bytes {0x34, 0x20, 0, 0}));
    EXPECT_EQ(NduBytes(*g.EmailInfoReadReq()), (Bytes {0x34, 0x23, 0, 0}));
    // Eleven empty texts are eleven 0 bytes.
    EXPECT_EQ(NduBytes(*g.CompanyInfoWriteReq({})), (Bytes {0x34, 0x21, 11, 0} + Bytes(11, 0)));

    TGateway::TEmailInfo email;
    email.Interval = 7;
    email.SmtpPort = 25;
    EXPECT_EQ(NduBytes(*g.EmailInfoWriteReq(email)),
              (Bytes {0x34, 0x24, 10, 0, 0x07, 0x19, 0x00} + Bytes(7, 0)));
    email.SmtpPort = 0x1234;
    email.Texts[std::size_t(EmailText::SmtpAddress)] = "mx";
    email.Texts[std::size_t(EmailText::Cc3Address)] = "c";
    EXPECT_EQ(NduBytes(*g.EmailInfoWriteReq(email)),
              (Bytes {0x34, 0x24, 13, 0, 0x07, 0x34, 0x12} + Text("mx") + Bytes(5, 0) + Text("c")));

    TGateway::TCompanyInfo company;
    company[std::size_t(CompanyText::Name)] = "Acme";
    company[std::size_t(CompanyText::CompanyFax)] = std::string(50, 'f');
    EXPECT_EQ(NduBytes(*g.CompanyInfoWriteReq(company)),
              (Bytes {0x34, 0x21, 65, 0} + Text("Acme") + Bytes(9, 0) + Text(std::string(50, 'f'))));

    EXPECT_EQ(NduBytes(*g.SmtpPasswordWriteReq("")), (Bytes {0x34, 0x26, 1, 0, 0}));
    EXPECT_EQ(NduBytes(*g.SmtpPasswordWriteReq("pw")), (Bytes {0x34, 0x26, 3, 0, 'p', 'w', 0}));
}

TEST(InstallationInfoEvents, WritesRefuseWhatTheirFieldsCannotCarry)
{
    const TGateway g;
    TGateway::TCompanyInfo company;
    // 51 characters are one too many for any text.
    company[std::size_t(CompanyText::City)] = std::string(51, 'c');
    EXPECT_THROW(g.CompanyInfoWriteReq(company), ERequestError);

    TGateway::TEmailInfo email;
    email.Texts[std::size_t(EmailText::RecipientAddress)] = std::string(51, 'r');
    EXPECT_THROW(g.EmailInfoWriteReq(email), ERequestError);
    email = {};
    // An interval of 31 is refused.
    email.Interval = 31;
    EXPECT_THROW(g.EmailInfoWriteReq(email), ERequestError);

    // Not cut: the server would keep another password than the one typed.
    // Nor told in the message.
    const std::string password = std::string(50, 'p') + "SECRET";
    try {
        g.SmtpPasswordWriteReq(password);
        ADD_FAILURE() << "an over-long password was sent";
    } catch (const ERequestError &error) {
        EXPECT_EQ(std::string(error.what()).find("SECRET"), std::string::npos);
    }
    // Exactly 50 characters are accepted.
    EXPECT_NO_THROW(g.SmtpPasswordWriteReq(std::string(50, 'p')));
}

TEST(InstallationInfoEvents, SmtpPasswordIsSecret)
{
    const TGateway g;
    // The length field and the password's characters, not its 0 byte.
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(NduBytes(*g.SmtpPasswordWriteReq("abc"))),
              (std::vector<TByteRange> {{2, 2}, {4, 3}}));
    // Email info, even empty, has no secret ranges.
    EXPECT_TRUE(TEventMessagesGateway::SecretRanges(NduBytes(*g.EmailInfoWriteReq({}))).empty());
}

TEST(InstallationInfoEvents, DecodesCompanyAndEmailConfirms)
{
    Bytes companyData;
    for (int i = 0; i < 11; ++i)
        companyData = companyData + Text(std::string(1, char('a' + i)));
    const auto company = DecodeCfm(0x22, companyData);
    ASSERT_FALSE(company->Error) << company->ErrorText.toStdString();
    const auto *c = company->As<TCompanyInfoCfm>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->text(CompanyText::Name), "a");
    EXPECT_EQ(c->text(CompanyText::Country), "f");
    EXPECT_EQ(c->text(CompanyText::CompanyFax), "k");

    // A 60-character SMTP address keeps its first 50.
    const Bytes emailData = Bytes {30, 0x4B, 0x02} + Text(std::string(50, 's') + "0123456789") + Text("user")
        + Bytes(4, 0) + Text("cc3");
    const auto email = DecodeCfm(0x25, emailData);
    ASSERT_FALSE(email->Error) << email->ErrorText.toStdString();
    const auto *e = email->As<TEmailInfoCfm>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Interval, 30);
    EXPECT_EQ(e->SmtpPort, 587);
    EXPECT_EQ(e->text(EmailText::SmtpAddress), std::string(50, 's'));
    EXPECT_EQ(e->text(EmailText::SmtpUser), "user");
    EXPECT_EQ(e->text(EmailText::Cc3Address), "cc3");
}

TEST(InstallationInfoEvents, ShortOrUnterminatedConfirmsAreErrorRecords)
{
    const struct
    {
        std::uint8_t subEvent;
        Bytes data;
        const char *error;
    } cases[] = {
        {0x22, Bytes(10, 0), "Exception in CompanyInfoCfm"},
        {0x22, Text(std::string(301, 'x')) + Bytes(10, 0), "Exception in CompanyInfoCfm"},
        {0x25, Bytes {7, 25}, "Exception in EmailInfoCfm"},
        {0x25, Bytes {7, 25, 0} + Bytes(6, 0), "Exception in EmailInfoCfm"},
        {0x25, Bytes {7, 25, 0} + Text(std::string(301, 'x')) + Bytes(6, 0), "Exception in EmailInfoCfm"},
    };
    // Ten texts instead of eleven, a 301-character text, a record ending inside the port, one text
    // too few and an over-long SMTP address all fail.
    for (const auto &c : cases) {
        const auto event = DecodeCfm(c.subEvent, c.data);
        EXPECT_TRUE(event->Error) << c.data.size();
        EXPECT_EQ(event->ErrorText, c.error) << c.data.size();
    }
    // 300 characters without a 0 byte are still a text.
    const auto longest = DecodeCfm(0x22, Text(std::string(300, 'x')) + Bytes(10, 0));
    EXPECT_FALSE(longest->Error);
}
