#pragma once

#include "jobs/FileUpload.h"
#include "pages/Page.h"

#include <QTimer>

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QWidget;
struct TLoadFileCfm;
struct TPhoneBookConfigurationReadWriteCfm;

// The Phonebook Configuration page: the server's central phone book source
// (none, an imported CSV file or an LDAP directory), its parameters, and the
// upload of a CSV file on the phone book's transfer channel.
class TPhonebookConfigurationPage : public TPage
{
    Q_OBJECT

public:
    // Without an answer for this long the upload ends.
    static constexpr int DefaultUploadTimeoutMs = 10000;

    explicit TPhonebookConfigurationPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;

    void Read();
    void Write();
    // Uploads the file: what "Load" does once a file is chosen.
    void LoadCsvFile(const QString &path);
    void CancelUpload();
    bool IsUploading() const { return m_upload.IsRunning(); }
    void SetUploadTimeoutMs(int milliseconds) { m_uploadTimer.setInterval(milliseconds); }

private:
    void chooseCsvFile();
    void sendAll(TFileUpload::Requests requests);
    void showConfiguration(const TPhoneBookConfigurationReadWriteCfm &confirm);
    void uploadAnswered(const TLoadFileCfm &confirm);
    void uploadTimedOut();
    void endUpload();

    QRadioButton *rbPhonebookDisabled = nullptr;
    QRadioButton *rbPhonebookImportCsv = nullptr;
    QRadioButton *rbPhonebookLdap = nullptr;
    QButtonGroup *m_source = nullptr;
    QLineEdit *edtCsvNumberFields = nullptr;
    QRadioButton *rbCsvUtf8 = nullptr;
    QRadioButton *rbCsvIsoIec8859_1 = nullptr;
    QRadioButton *rbCsvWindows1252 = nullptr;
    QButtonGroup *m_encoding = nullptr;
    QLineEdit *edtCsvImport = nullptr;
    QPushButton *bbtnCsvImport = nullptr;
    // The ten LDAP texts in wire order, from the URI to the interval.
    std::array<QLineEdit *, 10> m_ldap {};
    QPushButton *bbtnLdapRead = nullptr;
    QPushButton *bbtnLdapWrite = nullptr;
    QWidget *pnlCsvUpload = nullptr;
    QProgressBar *pbCsvUpload = nullptr;
    QPushButton *bbtnCsvCancel = nullptr;

    TFileUpload m_upload;
    QTimer m_uploadTimer;
    // A refusal of a write is shown; one of a read changes nothing.
    bool m_writePending = false;
};
