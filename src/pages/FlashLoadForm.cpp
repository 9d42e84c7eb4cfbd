/*
 * Runs the firmware flash dialog. The user picks a .bin image, and Load Flash hands the image's
 * bytes to a TFlashLoader job on the session's job host. Burn Flash is enabled only after a
 * successful write while still connected; it sends the burn request with the image checksum and
 * then closes the dialog. The job reports back through the session's jobNotification signal,
 * filtered to the flash loader, and FlashLoaderNotification moves the form between idle,
 * transferring, written, failed and cancelled. m_transferring is the flag that gates the Load
 * button, Cancel, showEvent and reject. Progress notifications carry a byte position, which is
 * turned into a percentage and a time estimate against the image size.
 */
#include "pages/FlashLoadForm.h"

#include "foundation/Translation.h"
#include "jobs/FlashLoader.h"
#include "jobs/JobHost.h"
#include "jobs/JobNotification.h"
#include "pages/PageHost.h"
#include "session/ServerSession.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int FileFieldWidth = 320;

QString WrittenText()
{
    return Tr("Flash written to Gateway. Click \"Burn Flash\" to burn the code!");
}

QString FailedText()
{
    return Tr("Could not write flash to Gateway! The Gateway may need a manual reset!");
}

QString CancelledText()
{
    return Tr("Flash loading was cancelled!");
}

} // namespace

TFlashLoadForm::TFlashLoadForm(TPageHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName("FlashLoadForm");
    setWindowTitle(Tr("Load Flash"));

    gbSettings = new QGroupBox(Tr(" Settings "), this);
    gbSettings->setObjectName("gbSettings");
    bbtnFindRuntime = new QPushButton(Tr("Find Firmware Code"), gbSettings);
    bbtnFindRuntime->setObjectName("bbtnFindRuntime");
    // Every button except Load Flash has auto-default turned off, so Enter in the dialog starts
    // loading and never browses, cancels or burns.
    bbtnFindRuntime->setAutoDefault(false);
    connect(bbtnFindRuntime, &QPushButton::clicked, this, [this] { bbtnFindRuntimeClick(); });
    edtRuntimeFile = new QLineEdit(gbSettings);
    edtRuntimeFile->setObjectName("edtRuntimeFile");
    edtRuntimeFile->setReadOnly(true);
    edtRuntimeFile->setMinimumWidth(FileFieldWidth);
    // Ctrl+V takes a path from the clipboard; the field itself stays read-only.
    edtRuntimeFile->installEventFilter(this);
    auto *settings = new QHBoxLayout(gbSettings);
    settings->addWidget(bbtnFindRuntime);
    settings->addWidget(edtRuntimeFile, 1);

    gbProgress = new QGroupBox(Tr(" Flash Load Progress "), this);
    gbProgress->setObjectName("gbProgress");
    lblInfo = new QLabel(gbProgress);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setWordWrap(true);
    pbFlashBin = new QProgressBar(gbProgress);
    pbFlashBin->setObjectName("pbFlashBin");
    pbFlashBin->setRange(0, 100);
    pbFlashBin->setTextVisible(false);
    lblProgress = new QLabel(gbProgress);
    lblProgress->setObjectName("lblProgress");
    lblEstimatedTime = new QLabel(gbProgress);
    lblEstimatedTime->setObjectName("lblEstimatedTime");
    lblRemainingTime = new QLabel(gbProgress);
    lblRemainingTime->setObjectName("lblRemainingTime");
    auto *progress = new QGridLayout(gbProgress);
    progress->addWidget(lblInfo, 0, 0, 1, 3);
    progress->addWidget(pbFlashBin, 1, 0, 1, 2);
    progress->addWidget(lblProgress, 1, 2);
    progress->addWidget(new QLabel(Tr("Estimated time:"), gbProgress), 2, 0);
    progress->addWidget(lblEstimatedTime, 2, 1);
    progress->addWidget(new QLabel(Tr("Remaining time:"), gbProgress), 3, 0);
    progress->addWidget(lblRemainingTime, 3, 1);

    bbtnLoadFlash = new QPushButton(Tr("Load Flash"), this);
    bbtnLoadFlash->setObjectName("bbtnLoadFlash");
    bbtnLoadFlash->setDefault(true);
    connect(bbtnLoadFlash, &QPushButton::clicked, this, &TFlashLoadForm::bbtnLoadFlashClick);
    bbtnCancel = new QPushButton(Tr("Cancel"), this);
    bbtnCancel->setObjectName("bbtnCancel");
    bbtnCancel->setAutoDefault(false);
    connect(bbtnCancel, &QPushButton::clicked, this, &TFlashLoadForm::bbtnCancelClick);
    bbtnBurnFlash = new QPushButton(Tr("Burn Flash"), this);
    bbtnBurnFlash->setObjectName("bbtnBurnFlash");
    bbtnBurnFlash->setAutoDefault(false);
    connect(bbtnBurnFlash, &QPushButton::clicked, this, &TFlashLoadForm::bbtnBurnFlashClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbtnLoadFlash);
    buttons->addWidget(bbtnCancel);
    buttons->addWidget(bbtnBurnFlash);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbSettings);
    layout->addWidget(gbProgress);
    layout->addLayout(buttons);

    // All three buttons start disabled. UpdateLoadEnabled, showEvent and the loader notifications
    // decide when each one is enabled.
    bbtnLoadFlash->setEnabled(false);
    bbtnBurnFlash->setEnabled(false);
    bbtnCancel->setEnabled(false);

    // Notifications from other jobs arrive on this same signal; only the flash loader's number is
    // handled here.
    connect(&host.Session(), &TServerSession::jobNotification, this, [this](int number, int code, int value) {
        if (number == JobNotification::WM_FLASH_LOADER)
            FlashLoaderNotification(code, value);
    });
    // A link that went took the loader with it, and its failure notification.
    connect(&host.Session(), &TServerSession::jobFinished, this, [this](int kind, const TJobResult &result) {
        // This is checked only while a transfer is marked as running. A connection that closes
        // after success, failure or cancel therefore does not produce a second failure.
        if (kind == int(TJobKind::FlashLoader) && result.ConnectionClosed && m_transferring)
            FlashLoaderNotification(JobNotification::Failure, 0);
    });
    // The fixed failure text does not say why; the trace does.
    connect(&host.Session(), &TServerSession::jobFailed, this, [this](int kind, const QString &reason) {
        if (kind == int(TJobKind::FlashLoader))
            m_host.AddTraceLine(Tr("Flash loading failed: %1").arg(reason));
    });
}

void TFlashLoadForm::SetConnected(bool connected)
{
    m_connected = connected;
    // What was written went to a connection that is gone.
    if (!connected)
        bbtnBurnFlash->setEnabled(false);
    UpdateLoadEnabled();
}

void TFlashLoadForm::UpdateLoadEnabled()
{
    // Load needs all three conditions: a connection, a loaded image and no transfer in progress.
    // The state changes below call this method so the button keeps up with them.
    bbtnLoadFlash->setEnabled(m_connected && m_image.IsLoaded() && !m_transferring);
}

void TFlashLoadForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reopening the dialog during a transfer keeps its progress and buttons. Otherwise the dialog
    // starts idle with Burn disabled, so an earlier write cannot be burned after a reopen.
    if (m_transferring)
        return;
    bbtnBurnFlash->setEnabled(false);
    bbtnCancel->setEnabled(false);
    lblInfo->setText(Tr("idle"));
    ClearProgress();
    UpdateLoadEnabled();
}

void TFlashLoadForm::ClearProgress()
{
    lblProgress->clear();
    lblEstimatedTime->clear();
    lblRemainingTime->clear();
    pbFlashBin->reset();
}

bool TFlashLoadForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the paste shortcut on the path field is intercepted, and returning true stops the event
    // there. All other keys and widgets go on to the base filter.
    if (watched == edtRuntimeFile && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        PasteFileName();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFlashLoadForm::PasteFileName()
{
    // A paste is ignored while browsing is disabled, which is the case from the start of a load
    // until its outcome.
    if (!bbtnFindRuntime->isEnabled())
        return;
    // A path copied from a file manager or a shell often comes quoted.
    QString path = QApplication::clipboard()->text().trimmed();
    // Strips at most one quote from each end, so a pasted "/tmp/fw.bin" in quotes becomes
    // /tmp/fw.bin. The path then presets the file dialog; it is not loaded directly.
    if (path.startsWith(QLatin1Char('"')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('"')))
        path.chop(1);
    bbtnFindRuntimeClick(path);
}

QString TFlashLoadForm::ChooseFile(const QString &preset)
{
    return QFileDialog::getOpenFileName(this, Tr("Find Firmware Code"), preset,
                                        Tr("Runtime File") + QStringLiteral(" (*.bin)"));
}

void TFlashLoadForm::ShowError(const QString &text)
{
    QMessageBox::critical(this, windowTitle(), text);
}

bool TFlashLoadForm::ConfirmBurn()
{
    return QMessageBox::question(this, Tr("Burn Flash"),
                                 Tr("Burn the firmware into the Gateway's flash? The Gateway restarts "
                                    "afterwards."))
        == QMessageBox::Yes;
}

bool TFlashLoadForm::StartLoader(std::unique_ptr<TFlashLoader> loader)
{
    TJobHost *jobs = m_host.Session().Jobs();
    // Fails when the session has no job host or the host ignores the start; any other start result
    // counts as started.
    return jobs && jobs->Start(std::move(loader)) != TJobHost::StartResult::Ignored;
}

TFlashLoader *TFlashLoadForm::RunningLoader() const
{
    TJobHost *jobs = m_host.Session().Jobs();
    // Null when there is no job host or when no flash loader job is running.
    return jobs ? qobject_cast<TFlashLoader *>(jobs->Job(TJobKind::FlashLoader)) : nullptr;
}

void TFlashLoadForm::bbtnFindRuntimeClick(const QString &preset)
{
    const QString path = ChooseFile(preset);
    if (path.isEmpty())
        return;
    // The extension is checked before Load, so choosing a wrong file leaves the previous image and
    // the Burn button as they were.
    if (!TFirmwareImage::HasImageExtension(path)) {
        ShowError(TFirmwareImage::ErrorText(TFirmwareImage::LoadResult::WrongExtension, path));
        return;
    }
    // Whatever comes of it, the image written before is no longer the one
    // shown: it cannot be burned from here.
    bbtnBurnFlash->setEnabled(false);
    // A failed load clears the path field; whether the Load button stays enabled then depends on
    // what m_image.IsLoaded reports.
    const TFirmwareImage::LoadResult result = m_image.Load(path);
    if (result == TFirmwareImage::LoadResult::Loaded)
        edtRuntimeFile->setText(path);
    else
        edtRuntimeFile->clear();
    UpdateLoadEnabled();
    if (result != TFirmwareImage::LoadResult::Loaded)
        ShowError(TFirmwareImage::ErrorText(result, path));
}

void TFlashLoadForm::bbtnLoadFlashClick()
{
    // Guards against a second start, for example from the default button, while a transfer is
    // already running.
    if (!m_image.IsLoaded() || m_transferring)
        return;
    bbtnFindRuntime->setEnabled(false);
    bbtnLoadFlash->setEnabled(false);
    bbtnBurnFlash->setEnabled(false);
    // Start time for the time estimate that ShowProgress computes.
    m_startTime = Now();
    ClearProgress();
    lblInfo->setText(Tr("Writing to Gateway..."));
    auto loader = std::make_unique<TFlashLoader>();
    loader->SetImage(m_image.Bytes());
    // Set before StartLoader and undone if the start fails; that failure path also brings back the
    // browse and load buttons.
    m_transferring = true;
    if (!StartLoader(std::move(loader))) {
        m_transferring = false;
        lblInfo->setText(FailedText());
        bbtnFindRuntime->setEnabled(true);
        UpdateLoadEnabled();
        return;
    }
    // Cancel is enabled only once the job is actually running.
    bbtnCancel->setEnabled(true);
}

void TFlashLoadForm::bbtnCancelClick()
{
    bbtnCancel->setEnabled(false);
    // During a transfer, Cancel only asks the loader to stop after the current part, and the form
    // changes state when the FlashCancelled notification arrives. After a write, Cancel gives up
    // the chance to burn that image.
    if (m_transferring) {
        if (TFlashLoader *loader = RunningLoader())
            loader->CancelAfterPart();
        return;
    }
    lblInfo->setText(CancelledText());
    bbtnFindRuntime->setEnabled(true);
    bbtnBurnFlash->setEnabled(false);
    UpdateLoadEnabled();
}

void TFlashLoadForm::bbtnBurnFlashClick()
{
    // Nothing is sent unless the user answers yes.
    if (!ConfirmBurn())
        return;
    lblInfo->setText(Tr("Burning flash. Please wait for a restart..."));
    // The checksum comes from the image now shown. bbtnFindRuntimeClick disables Burn whenever a
    // new file passes the extension check, so a burn always follows a write of this same image.
    m_host.SendNdu(
        m_host.Session().Gateway().family<TSystemOptionsEventGateway>().BurnFlashReq(m_image.Checksum()));
    bbtnBurnFlash->setEnabled(false);
    bbtnLoadFlash->setEnabled(false);
    // burnSent is emitted before accept closes the dialog.
    emit burnSent();
    accept();
}

void TFlashLoadForm::reject()
{
    // Closing the window during a transfer ends it after the current part,
    // rather than leaving it running unseen.
    if (m_transferring) {
        if (TFlashLoader *loader = RunningLoader())
            loader->CancelAfterPart();
        bbtnCancel->setEnabled(false);
    }
    QDialog::reject();
}

void TFlashLoadForm::FlashLoaderNotification(int code, int value)
{
    switch (code) {
    case JobNotification::Success:
        m_transferring = false;
        lblInfo->setText(WrittenText());
        bbtnFindRuntime->setEnabled(true);
        // After success, Burn is enabled only if still connected. Cancel stays enabled so the
        // written image can be given up.
        bbtnBurnFlash->setEnabled(m_connected);
        bbtnCancel->setEnabled(true);
        break;
    case JobNotification::Failure:
        m_transferring = false;
        lblInfo->setText(FailedText());
        bbtnFindRuntime->setEnabled(true);
        bbtnCancel->setEnabled(false);
        break;
    // Progress returns early: the transfer continues, the buttons are left unchanged and
    // UpdateLoadEnabled is skipped.
    case JobNotification::FlashProgress:
        ShowProgress(value);
        return;
    case JobNotification::FlashCancelled:
        m_transferring = false;
        lblInfo->setText(CancelledText());
        bbtnFindRuntime->setEnabled(true);
        bbtnBurnFlash->setEnabled(false);
        bbtnCancel->setEnabled(false);
        break;
    // Unknown codes change nothing.
    default:
        return;
    }
    UpdateLoadEnabled();
}

int TFlashLoadForm::ProgressPercent(qint64 position, qint64 size)
{
    // A zero or negative size gives 0 instead of dividing by zero; for example, 1536 of 2048 bytes
    // gives 75.
    if (size <= 0)
        return 0;
    return int(std::lround(double(position) * 100.0 / double(size)));
}

QString TFlashLoadForm::FormatDuration(qint64 milliseconds)
{
    // Negative durations show as 00:00:00. For example, 3725000 ms is 3725 s, which shows as
    // 01:02:05.
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void TFlashLoadForm::ShowProgress(qint64 position)
{
    const int percent = ProgressPercent(position, m_image.Size());
    pbFlashBin->setValue(percent);
    lblProgress->setText(QStringLiteral("%1%").arg(percent));
    // No time is extrapolated until more than EstimateAfterBytes have been sent, so both labels
    // read "calculating" until then.
    if (position <= EstimateAfterBytes || m_image.Size() <= 0) {
        lblEstimatedTime->setText(Tr("calculating"));
        lblRemainingTime->setText(Tr("calculating"));
        return;
    }
    const qint64 elapsed = m_startTime.msecsTo(Now());
    // The total time scales the elapsed time by size over position. For example, 30 s for 512 KiB
    // of a 2 MiB image gives 120 s estimated and 90 s remaining.
    const auto total = qint64(double(elapsed) / double(position) * double(m_image.Size()));
    lblEstimatedTime->setText(FormatDuration(total));
    lblRemainingTime->setText(FormatDuration(total - elapsed));
}
