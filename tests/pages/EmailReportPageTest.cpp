// The E-mail Report page against the simulator's handlers: company and
// e-mail settings both ways, the SMTP password, the send request's result,
// and the port check that keeps a bad write from going out half.
#include "pages/EmailReportPage.h"
#include "PageSimHost.h"
#include "WaitFor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class EmailReportPageTest : public ::testing::Test
{
protected:
    QLineEdit *edit(const char *name) const
    {
        // A missing object name fails the test with that name in the message.
        auto *widget = page.findChild<QLineEdit *>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox *timing() const { return page.findChild<QComboBox *>("cbEMailReport_StatusMailTiming"); }
    QString confirmText() const { return page.findChild<QLabel *>("lblEmailConfirm")->text(); }

    PageSimHost host;
    TEmailReportPage page {host};
};

} // namespace

TEST_F(EmailReportPageTest, ReadShowsWhatTheServerHolds)
{
    // Company index 10 shows up in the fax field, and email indexes 0 and 6 show up as the SMTP
    // address and the third carbon copy.
    host.model.company[0] = "Installer Ltd";
    host.model.company[10] = "+49 30 1234";
    host.model.emailInterval = 7;
    host.model.smtpPort = 587;
    host.model.email[0] = "smtp.example";
    host.model.email[6] = "cc3@example";
    page.Read();
    // Waits on the carbon copy field, then checks the others.
    ASSERT_TRUE(waitFor([this] { return edit("edtEMailReport_CarbonCopy3")->text() == "cc3@example"; }));
    EXPECT_EQ(edit("edtEMailReport_CompanyName")->text(), "Installer Ltd");
    EXPECT_EQ(edit("edtEMailReport_FaxNumber")->text(), "+49 30 1234");
    EXPECT_EQ(edit("edtEMailReport_SmtpPort")->text(), "587");
    EXPECT_EQ(edit("edtEMailReport_SmtpAddress")->text(), "smtp.example");
    EXPECT_EQ(timing()->currentText(), "7 days");

    // An interval the list does not have selects nothing.
    host.Deliver(QByteArray::fromHex("3425"
                                     "0a00"
                                     "ff"
                                     "1900")
                 + QByteArray(7, '\0'));
    EXPECT_EQ(timing()->currentIndex(), -1);
    EXPECT_EQ(edit("edtEMailReport_SmtpPort")->text(), "25");
}

TEST_F(EmailReportPageTest, WriteStoresCompanyAndEmailSettings)
{
    edit("edtEMailReport_CompanyName")->setText("Installer Ltd");
    edit("edtEMailReport_City")->setText("Berlin");
    edit("edtEMailReport_SmtpPort")->setText("25");
    edit("edtEMailReport_RecipientEmailAddress")->setText("report@example");
    // Index 1 is stored as interval 1 on the server.
    timing()->setCurrentIndex(1);
    page.Write();
    // Email index 3 holds the recipient address.
    ASSERT_TRUE(waitFor([this] { return host.model.email[3] == "report@example"; }));
    EXPECT_EQ(host.model.company[0], "Installer Ltd");
    EXPECT_EQ(host.model.company[3], "Berlin");
    EXPECT_EQ(host.model.smtpPort, 25);
    EXPECT_EQ(host.model.emailInterval, 1);
    EXPECT_TRUE(host.errors.isEmpty()) << qPrintable(host.errors.join('|'));
}

TEST_F(EmailReportPageTest, BadPortSendsNothing)
{
    edit("edtEMailReport_CompanyName")->setText("Installer Ltd");
    // Rejected: text, empty, zero, above 65535, negative and trailing characters; each error
    // quotes the text as typed.
    for (const char *port : {"abc", "", "0", "70000", "-25", "25x"}) {
        host.errors.clear();
        edit("edtEMailReport_SmtpPort")->setText(port);
        page.Write();
        EXPECT_EQ(host.errors, QStringList {QString("\"%1\" is not a valid port!").arg(port)}) << port;
    }
    // Not even the valid company fields were sent, so a write is either sent whole or not at all.
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(EmailReportPageTest, SmtpPasswordIsWrittenMaskedAndCleared)
{
    QLineEdit *password = edit("edtEMailReport_SmtpPassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    password->setText("mail-secret");
    page.WriteSmtpPassword();
    // After the write succeeds, the page clears the password field.
    ASSERT_TRUE(waitFor([this] { return host.model.smtpPassword == "mail-secret"; }));
    EXPECT_TRUE(password->text().isEmpty());
}

TEST_F(EmailReportPageTest, SendResultIsShownOnThePageAndTheStatusBar)
{
    // The label shows "-" until a send is requested.
    EXPECT_EQ(confirmText(), "-");
    // The simulator then refuses with a result that the page shows as this text, spelling
    // included.
    host.model.companyConfigured = false;
    page.SendEmailReport();
    EXPECT_EQ(confirmText(), "Waiting for reply from system...");
    ASSERT_TRUE(waitFor([this] { return confirmText() != "Waiting for reply from system..."; }));
    EXPECT_EQ(confirmText(), "Company info not configuret!");

    struct Case
    {
        const char *result;
        const char *text;
    };
    for (const Case &c :
         {Case {"00", "E-mail OK"}, Case {"01", "Could not send e-mail (server validation failed)"},
          Case {"02", "E-mail already in process!"}, Case {"09", "Could not send e-mail (unknown error)"}}) {
        // Each result arrives as NDU 24 51 with length 1 and one result byte; an unlisted code
        // such as 09 gets the unknown-error text.
        host.Deliver(QByteArray::fromHex(QByteArray("24510100") + c.result));
        EXPECT_EQ(confirmText(), c.text);
        EXPECT_EQ(host.statusMessages.last(), c.text);
    }
}
