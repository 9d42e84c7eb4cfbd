#pragma once

#include "pages/Page.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct TCompanyInfoCfm;
struct TEmailInfoCfm;
struct TSendEmailCfm;

// The E-mail Report page: the installer's company details and the server's
// e-mail settings, the SMTP password (written, never read back), and the
// request to send the configuration statistics by e-mail.
class TEmailReportPage : public TPage
{
    Q_OBJECT

public:
    explicit TEmailReportPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;

    void Read();
    // Sends nothing unless every field can be sent.
    void Write();
    void WriteSmtpPassword();
    void SendEmailReport();

private:
    void showCompanyInfo(const TCompanyInfoCfm &confirm);
    void showEmailInfo(const TEmailInfoCfm &confirm);
    void showSendResult(const TSendEmailCfm &confirm);

    // In wire order.
    std::array<QLineEdit *, 11> m_company {};
    QComboBox *cbEMailReport_StatusMailTiming = nullptr;
    QLineEdit *edtEMailReport_SmtpPort = nullptr;
    // In wire order, from the SMTP address to the third carbon copy.
    std::array<QLineEdit *, 7> m_email {};
    QLineEdit *edtEMailReport_SmtpPassword = nullptr;
    QLabel *lblEmailConfirm = nullptr;
};
