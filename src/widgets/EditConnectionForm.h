#pragma once

#include "session/ConnectionTest.h"
#include "settings/ConnectionData.h"
#include "transport/SerialPortDiscovery.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// Edits one stored connection; the caller sets the title and reads the
// record after acceptance.
class TEditConnectionForm : public QDialog
{
    Q_OBJECT

public:
    // Host names as long as the connection file keeps them.
    static constexpr int MaxIpAddressLength = TConnectionData::MaxIpAddressLength;
    static constexpr int MaxPortLength = 5;
    // Stored when the typed port is not a number.
    static constexpr std::uint16_t FallbackTcpPort = 100;

    explicit TEditConnectionForm(const SerialPortDiscovery::TPresenceList &presence,
                                 QWidget *parent = nullptr);

    void LoadRecord(const TConnectionData &record);
    // The loaded record with the fields of the page shown.
    TConnectionData Record() const { return m_record; }
    // "Test connection" tries the fields shown on a line of its own, without
    // leaving the editor; tests reach it to shorten its wait.
    TConnectionTest &ConnectionTest();

private:
    void bbtnOkClick();
    void bbtnTestClick();
    void TestFinished(TConnectionTest::Outcome outcome, const QString &reason);
    // The loaded record with the fields of the page shown, cut to the limits.
    TConnectionData FieldsRecord() const;

    TConnectionData m_record;
    QTabWidget *pcConnection;
    QWidget *tsNullModem;
    QWidget *tsModem;
    QWidget *tsTelnet;
    QLineEdit *edtName;
    QComboBox *cbComPort;
    QLineEdit *edtPbxPrefix;
    QLineEdit *edtPhoneNumber;
    QLineEdit *edtExtension;
    QLineEdit *edtWaitPause;
    QCheckBox *chkPulseDialing;
    QLineEdit *edtIpAddress;
    QLineEdit *edtPort;
    QPushButton *bbtnOk;
    QPushButton *bbtnCancel;
    QPushButton *bbtnTest;
    QLabel *lblTestResult;
    QLineEdit *edtTestPassword;
    TConnectionTest *m_test;
};
