/*
 * Builds the E-mail Report page from four group boxes and connects its buttons to requests on the
 * installation-info and system-options event gateways. The confirms come back through the
 * session's event handlers and fill the fields again. Company and e-mail texts live in two fixed
 * arrays in wire order, so one index maps a field to its slot both when writing and when showing a
 * confirm. Read sends two read requests. Write checks the port first and then builds both write
 * requests before sending either. The SMTP password and the statistics e-mail each go out as a
 * request of their own, and the send result is shown both in the label and in the status bar.
 */
#include "pages/EmailReportPage.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "widgets/PasswordField.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Each text edit is limited to this many characters, which is the gateway's maximum text length.
constexpr int MaxText = int(TInstallationInfoEventGateway::MaxTextLength);

QLineEdit *NewEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(MaxText);
    return edit;
}

QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// Creates one edit for each name pair, naming it with the first element and labelling its form row
// with the second. The edit stored at index i is the one built from names[i], so the order of the
// names sets the wire order.
template<std::size_t N>
void AddEdits(QFormLayout *form, std::array<QLineEdit *, N> &edits,
              const std::array<std::pair<const char *, QString>, N> &names)
{
    for (std::size_t i = 0; i < N; ++i) {
        edits[i] = NewEdit(form->parentWidget(), names[i].first);
        form->addRow(names[i].second, edits[i]);
    }
}

// Converts the text to Latin-1 for the wire, so characters that have no Latin-1 form are replaced
// by '?'.
std::string WireText(const QLineEdit *edit)
{
    return edit->text().toLatin1().toStdString();
}

} // namespace

TEmailReportPage::TEmailReportPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsEmailReport"), parent)
{
    auto *company = new QGroupBox(Tr("Company Info"), this);
    auto *companyForm = new QFormLayout(company);
    // These eleven names must stay in the order of the company-info record, because Write and
    // showCompanyInfo both index m_company by position.
    AddEdits<11>(companyForm, m_company,
                 {{
                     {"edtEMailReport_CompanyName", Tr("Company Name")},
                     {"edtEMailReport_Address", Tr("Address")},
                     {"edtEMailReport_Zip", Tr("Zip")},
                     {"edtEMailReport_City", Tr("City")},
                     {"edtEMailReport_State", Tr("State")},
                     {"edtEMailReport_Country", Tr("Country")},
                     {"edtEMailReport_ContactPerson", Tr("Contact Person")},
                     {"edtEMailReport_DirectPhoneNumber", Tr("Direct Phone Number")},
                     {"edtEMailReport_DirectEmail", Tr("Direct E-mail")},
                     {"edtEMailReport_PhoneNumber", Tr("Phone Number")},
                     {"edtEMailReport_FaxNumber", Tr("Fax Number")},
                 }});

    auto *email = new QGroupBox(Tr("E-mail Info"), this);
    auto *emailForm = new QFormLayout(email);
    cbEMailReport_StatusMailTiming = new QComboBox(email);
    cbEMailReport_StatusMailTiming->setObjectName("cbEMailReport_StatusMailTiming");
    // The combo index is the interval in days: index 0 is Disabled, index 1 is one day, and so on
    // up to MaxInterval. Write sends the index unchanged.
    cbEMailReport_StatusMailTiming->addItem(Tr("Disabled"));
    cbEMailReport_StatusMailTiming->addItem(Tr("1 day"));
    for (int days = 2; days <= TInstallationInfoEventGateway::MaxInterval; ++days)
        cbEMailReport_StatusMailTiming->addItem(Tr("%1 days").arg(days));
    emailForm->addRow(Tr("Status Mail Timing"), cbEMailReport_StatusMailTiming);
    // The port is kept outside m_email because it goes on the wire as a number, checked in Write,
    // and not as text.
    edtEMailReport_SmtpPort = NewEdit(email, "edtEMailReport_SmtpPort");
    emailForm->addRow(Tr("SMTP Port"), edtEMailReport_SmtpPort);
    AddEdits<7>(emailForm, m_email,
                {{
                    {"edtEMailReport_SmtpAddress", Tr("SMTP Address")},
                    {"edtEMailReport_SmtpUser", Tr("SMTP User")},
                    {"edtEMailReport_ReplyAddress", Tr("Reply Address")},
                    {"edtEMailReport_RecipientEmailAddress", Tr("Recipient Email Address")},
                    {"edtEMailReport_CarbonCopy1", Tr("Carbon Copy 1")},
                    {"edtEMailReport_CarbonCopy2", Tr("Carbon Copy 2")},
                    {"edtEMailReport_CarbonCopy3", Tr("Carbon Copy 3")},
                }});
    auto *readWrite = new QHBoxLayout;
    auto *bbtnReadInstallationInfo = NewButton(email, "bbtnReadInstallationInfo", Tr("Read"));
    auto *bbtnWriteInstallationInfo = NewButton(email, "bbtnWriteInstallationInfo", Tr("Write"));
    readWrite->addWidget(bbtnReadInstallationInfo);
    readWrite->addWidget(bbtnWriteInstallationInfo);
    readWrite->addStretch();
    emailForm->addRow(readWrite);

    auto *password = new QGroupBox(Tr("SMTP Password"), this);
    auto *passwordRow = new QHBoxLayout(password);
    edtEMailReport_SmtpPassword = NewEdit(password, "edtEMailReport_SmtpPassword");
    // The password edit gets a show/hide toggle. No confirm ever fills it, because showEmailInfo
    // sets only the interval, the port and m_email.
    PasswordField::AddShowToggle(edtEMailReport_SmtpPassword);
    auto *bbtnEMailReport_WriteSmtpPassword
        = NewButton(password, "bbtnEMailReport_WriteSmtpPassword", Tr("Write SMTP Password"));
    passwordRow->addWidget(edtEMailReport_SmtpPassword);
    passwordRow->addWidget(bbtnEMailReport_WriteSmtpPassword);

    auto *send = new QGroupBox(Tr(" Send Statistics "), this);
    auto *sendRow = new QHBoxLayout(send);
    auto *bbtnSendEmailReport
        = NewButton(send, "bbtnSendEmailReport", Tr("Send configuration statistics via E-mail"));
    // The dash stays until a send is requested; SendEmailReport and showSendResult then replace
    // it.
    lblEmailConfirm = new QLabel(QStringLiteral("-"), send);
    lblEmailConfirm->setObjectName("lblEmailConfirm");
    sendRow->addWidget(bbtnSendEmailReport);
    sendRow->addWidget(lblEmailConfirm, 1);

    auto *columns = new QHBoxLayout(this);
    columns->addWidget(company, 1, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    right->addWidget(email);
    right->addWidget(password);
    right->addWidget(send);
    right->addStretch();
    columns->addLayout(right, 1);

    connect(bbtnReadInstallationInfo, &QPushButton::clicked, this, &TEmailReportPage::Read);
    connect(bbtnWriteInstallationInfo, &QPushButton::clicked, this, &TEmailReportPage::Write);
    connect(bbtnEMailReport_WriteSmtpPassword, &QPushButton::clicked, this,
            &TEmailReportPage::WriteSmtpPassword);
    connect(bbtnSendEmailReport, &QPushButton::clicked, this, &TEmailReportPage::SendEmailReport);

    // Registers the installation-info family with the session's event handlers before the three
    // confirm handlers are bound to this page.
    host.EventHandlers().SetFamily<TInstallationInfoEventGateway>(QStringLiteral("ProcessInstallationInfo"),
                                                                  TEventHandlers::Unlisted::NotSupported);
    host.EventHandlers().On<TCompanyInfoCfm>(this,
                                             [this](const TCompanyInfoCfm &info) { showCompanyInfo(info); });
    host.EventHandlers().On<TEmailInfoCfm>(this, [this](const TEmailInfoCfm &info) { showEmailInfo(info); });
    host.EventHandlers().On<TSendEmailCfm>(this,
                                           [this](const TSendEmailCfm &result) { showSendResult(result); });
}

QString TEmailReportPage::Caption() const
{
    return Tr("E-mail Report");
}

void TEmailReportPage::Read()
{
    // These are two separate read requests. Their confirms are handled separately, and each one
    // fills only its own group.
    const auto &gateway = Host().Session().Gateway().family<TInstallationInfoEventGateway>();
    Host().SendNdu(gateway.CompanyInfoReadReq());
    Host().SendNdu(gateway.EmailInfoReadReq());
}

void TEmailReportPage::Write()
{
    // Checked before anything goes out, so the server never keeps half a write.
    bool isNumber = false;
    // The text is trimmed before parsing, so " 25 " passes as 25, while "25a", 0 or 70000 fail.
    // The error message quotes the text as it was typed.
    const int port = edtEMailReport_SmtpPort->text().trimmed().toInt(&isNumber);
    if (!isNumber || port < 1 || port > 65535) {
        Host().ShowError(Tr("\"%s\" is not a valid port!").replace("%s", edtEMailReport_SmtpPort->text()));
        return;
    }
    TInstallationInfoEventGateway::TCompanyInfo company;
    for (std::size_t i = 0; i < m_company.size(); ++i)
        company[i] = WireText(m_company[i]);
    TInstallationInfoEventGateway::TEmailInfo email;
    // currentIndex is -1 when showEmailInfo received an out-of-range interval and nothing has been
    // picked since; that value is clamped to 0, which is Disabled.
    email.Interval = std::uint8_t(std::max(0, cbEMailReport_StatusMailTiming->currentIndex()));
    email.SmtpPort = std::uint16_t(port);
    for (std::size_t i = 0; i < m_email.size(); ++i)
        email.Texts[i] = WireText(m_email[i]);
    // Both requests are built before either is sent, so if a build throws, neither half goes out
    // and the error is shown instead.
    try {
        const auto &gateway = Host().Session().Gateway().family<TInstallationInfoEventGateway>();
        auto companyRequest = gateway.CompanyInfoWriteReq(company);
        auto emailRequest = gateway.EmailInfoWriteReq(email);
        Host().SendNdu(std::move(companyRequest));
        Host().SendNdu(std::move(emailRequest));
    } catch (const std::exception &error) {
        Host().ShowError(QString::fromLocal8Bit(error.what()));
    }
}

void TEmailReportPage::WriteSmtpPassword()
{
    try {
        // The field is cleared only after the request was built and sent. If building throws, the
        // password stays in the edit so the user can try again.
        Host().SendNdu(
            Host().Session().Gateway().family<TInstallationInfoEventGateway>().SmtpPasswordWriteReq(
                WireText(edtEMailReport_SmtpPassword)));
        // A secret stays on screen no longer than needed.
        edtEMailReport_SmtpPassword->clear();
    } catch (const std::exception &error) {
        Host().ShowError(QString::fromLocal8Bit(error.what()));
    }
}

void TEmailReportPage::SendEmailReport()
{
    lblEmailConfirm->setText(Tr("Waiting for reply from system..."));
    // This request goes through the system-options gateway, not the installation-info one; its
    // TSendEmailCfm confirm reaches showSendResult.
    Host().SendNdu(Host().Session().Gateway().family<TSystemOptionsEventGateway>().SendEmailReq());
}

void TEmailReportPage::showCompanyInfo(const TCompanyInfoCfm &confirm)
{
    // The confirm's texts are indexed by the same positions as m_company, so the confirm must hold
    // at least eleven of them.
    for (std::size_t i = 0; i < m_company.size(); ++i)
        m_company[i]->setText(confirm.Texts[i].toQString());
}

void TEmailReportPage::showEmailInfo(const TEmailInfoCfm &confirm)
{
    // An interval above MaxInterval leaves the combo with no selection (-1) rather than selecting
    // an entry that does not match.
    cbEMailReport_StatusMailTiming->setCurrentIndex(
        confirm.Interval <= TInstallationInfoEventGateway::MaxInterval ? int(confirm.Interval) : -1);
    edtEMailReport_SmtpPort->setText(QString::number(confirm.SmtpPort));
    for (std::size_t i = 0; i < m_email.size(); ++i)
        m_email[i]->setText(confirm.Texts[i].toQString());
}

void TEmailReportPage::showSendResult(const TSendEmailCfm &confirm)
{
    QString text;
    // Any result not named in a case below gets the unknown-error text.
    switch (confirm.Result) {
    case TSendEmailCfm::Sent:
        text = Tr("E-mail OK");
        break;
    case TSendEmailCfm::ValidationFailed:
        text = Tr("Could not send e-mail (server validation failed)");
        break;
    case TSendEmailCfm::AlreadyInProcess:
        text = Tr("E-mail already in process!");
        break;
    case TSendEmailCfm::CompanyNotConfigured:
        text = Tr("Company info not configuret!");
        break;
    default:
        text = Tr("Could not send e-mail (unknown error)");
        break;
    }
    lblEmailConfirm->setText(text);
    // The same text is also shown in the status bar, in addition to the page label.
    Host().ShowStatusMessage(text, TPageHost::ToStatusBar);
}
