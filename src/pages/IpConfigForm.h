#pragma once

#include "pages/SettingsForm.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class TIpAddressEdit;

// "IP Address": the address, DHCP and DNS settings of one card, its status
// texts and, from "04g", the card's status report.
class TIpConfigForm : public TSettingsForm
{
    Q_OBJECT

public:
    explicit TIpConfigForm(TPageHost &host, QWidget *parent = nullptr);

    // What the menu action does: shows the dialog, with the status report
    // where the server has it, and reads.
    void Open(bool statusReport);
    // DHCP and the DNS settings exist only on servers with the SIP feature.
    void SetExtendedFields(bool on);
    // The address the current connection reaches the server at (Telnet);
    // writing the card that has it asks first.
    void SetConnectionAddress(const QString &address) { m_connectionAddress = address; }
    void Read() override;
    void Write() override;

private:
    void applyDhcp();
    void applyAutomaticDns();
    void showIpStatus(std::uint8_t status);
    void sendConfiguration();

    QSpinBox *seShelf = nullptr;
    QSpinBox *seCard = nullptr;
    TIpAddressEdit *jiaIpAddress = nullptr;
    TIpAddressEdit *jiaGateway = nullptr;
    TIpAddressEdit *jiaSubnetMask = nullptr;
    QCheckBox *chkIpModeDhcp = nullptr;
    QLineEdit *jiaStatusIpAddress = nullptr;
    QLineEdit *jiaStatusGateway = nullptr;
    QLineEdit *jiaStatusSubnetMask = nullptr;
    QGroupBox *gbDns = nullptr;
    QCheckBox *chkDnsModeAutomatic = nullptr;
    QLineEdit *edtDnsDomain = nullptr;
    TIpAddressEdit *jiaDnsPrimary = nullptr;
    TIpAddressEdit *jiaDnsSecondary = nullptr;
    QPlainTextEdit *reStatus = nullptr;
    const QString m_baseCaption;
    QString m_connectionAddress;
};
