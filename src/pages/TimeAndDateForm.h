#pragma once

#include "pages/SettingsForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QTimeEdit;
class TIpAddressEdit;

// "Date and Time": the server's clock and, from "04g", its NTP settings.
class TTimeAndDateForm : public TSettingsForm
{
    Q_OBJECT

public:
    explicit TTimeAndDateForm(TPageHost &host, QWidget *parent = nullptr);

    // What the menu action does: shows the dialog and reads the time, and
    // the NTP settings where the server has them.
    void Open(bool ntpSupported);
    void Read() override;
    // The NTP settings go out only when they were read and are complete.
    void Write() override;

private:
    void readTime();
    void applyUseNtp();

    QDateEdit *dtpDate = nullptr;
    QTimeEdit *dtpTime = nullptr;
    QGroupBox *gbNtp = nullptr;
    QCheckBox *chkUseNtp = nullptr;
    QComboBox *cbNtpTimeZone = nullptr;
    TIpAddressEdit *jiaNtpServerIpAddress = nullptr;
    QLineEdit *edtNtpPosixStr = nullptr;
    // Only the answer to this dialog's read fills the pickers, so the
    // keep-alive's reads do not overwrite the user's edit.
    bool m_timeReadPending = false;
    bool m_ntpRead = false;
};
