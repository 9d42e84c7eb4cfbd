#pragma once

#include "jobs/FirmwareImage.h"

#include <QDateTime>
#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TFlashLoader;
class TPageHost;

// The "Load Flash" dialog: picks a firmware file, transfers it into the
// server's flash buffer with the TFlashLoader job, then burns it. "Burn
// Flash" is offered only for the image that was written last: loading
// another file, a failed load or a new transfer takes it away. A burn is
// confirmed by the user first; the server restarts after it.
class TFlashLoadForm : public QDialog
{
    Q_OBJECT

public:
    // Positions up to this show no time estimate: too early to tell.
    static constexpr qint64 EstimateAfterBytes = 10000;

    // The host outlives the dialog.
    explicit TFlashLoadForm(TPageHost &host, QWidget *parent = nullptr);

    // The main window: a logged-in connection can take a transfer.
    void SetConnected(bool connected);
    // WM_FLASH_LOADER: 0 written, 1 failed, 2 progress (value = bytes sent),
    // 3 cancelled.
    void FlashLoaderNotification(int code, int value);

    const TFirmwareImage &Image() const { return m_image; }
    bool IsTransferring() const { return m_transferring; }

    // Progress in percent, rounded to the nearest integer; 0 for no image.
    static int ProgressPercent(qint64 position, qint64 size);
    // "hh:mm:ss" of a duration in milliseconds.
    static QString FormatDuration(qint64 milliseconds);

signals:
    // The burn request went out; the main window shows its trace.
    void burnSent();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

    // Seams for the tests: the file dialog, the boxes, the job's start, the
    // clock.
    virtual QString ChooseFile(const QString &preset);
    virtual void ShowError(const QString &text);
    virtual bool ConfirmBurn();
    virtual bool StartLoader(std::unique_ptr<TFlashLoader> loader);
    virtual QDateTime Now() const { return QDateTime::currentDateTimeUtc(); }

private:
    void bbtnFindRuntimeClick(const QString &preset = {});
    void bbtnLoadFlashClick();
    void bbtnCancelClick();
    void bbtnBurnFlashClick();
    void PasteFileName();
    void ShowProgress(qint64 position);
    void ClearProgress();
    void UpdateLoadEnabled();
    TFlashLoader *RunningLoader() const;

    TPageHost &m_host;
    TFirmwareImage m_image;
    QDateTime m_startTime;
    bool m_connected = false;
    bool m_transferring = false;

    QGroupBox *gbSettings = nullptr;
    QGroupBox *gbProgress = nullptr;
    QPushButton *bbtnFindRuntime = nullptr;
    QLineEdit *edtRuntimeFile = nullptr;
    QPushButton *bbtnLoadFlash = nullptr;
    QPushButton *bbtnCancel = nullptr;
    QPushButton *bbtnBurnFlash = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblProgress = nullptr;
    QLabel *lblEstimatedTime = nullptr;
    QLabel *lblRemainingTime = nullptr;
    QProgressBar *pbFlashBin = nullptr;
};
