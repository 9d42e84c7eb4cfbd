#pragma once

#include "jobs/RfpSoftwareUpdate.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TPageHost;

// "RFP Update": uploads RFP software into the server and has the server
// update the RFPs of one generation (all, or those ticked) with the software
// it holds, showing each RFP's outcome. The server's answers reach it while
// it is shown; it is created on first use and destroyed when closed.
class TRfpUpdateForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int RfpsPerRow = 8;
    static constexpr int RfpsPerBlock = 256;
    static constexpr int RfpsPerGroup = 64;

    // The host outlives the dialog. Asks for the RFP list and the software
    // descriptions at once.
    explicit TRfpUpdateForm(TPageHost &host, QWidget *parent = nullptr);

    // What "Upload" does once a file is chosen.
    void UploadFile(const QString &path);
    void CancelUpload();
    void UpdateRfps();
    // The generation the combo box selects: 4 or 5.
    std::uint8_t SelectedGeneration() const;
    // The RFPs ticked, ascending.
    std::vector<std::uint16_t> CheckedRfps() const;

    TRfpSoftwareUpdate &Update() { return m_update; }
    // The outcome box of the last update; null while none is open.
    QMessageBox *ResultBox() const { return m_resultBox; }

protected:
    // Seam for the tests: the file dialog.
    virtual QString ChooseFile();

private:
    QWidget *buildRfpTable();
    void applyGenerationFilter();
    void showSoftwareText();
    void uploadFinished(TRfpSoftwareUpdate::UploadEnd end, const QString &message);
    void updateFinished(bool succeeded, bool timedOut, const QString &message);
    void setUploading(bool uploading);
    void updateButtons();

    TPageHost &m_host;
    TRfpSoftwareUpdate m_update;
    QComboBox *cbRfpType = nullptr;
    QLabel *lblRfpSwText = nullptr;
    QPushButton *btnOpen = nullptr;
    QCheckBox *chkUseEmbeddedSw = nullptr;
    QGroupBox *rgRfp = nullptr;
    QRadioButton *rbUpdateAll = nullptr;
    QRadioButton *rbUpdateSelected = nullptr;
    QPushButton *btnUpdateRfp = nullptr;
    QPlainTextEdit *reStatus = nullptr;
    QLabel *lblWait = nullptr;
    QProgressBar *pbUpload = nullptr;
    QPushButton *btnCancelUpload = nullptr;
    std::array<QCheckBox *, RfpNumbering::RfpCount> m_boxes {};
    QPointer<QMessageBox> m_resultBox;
};
