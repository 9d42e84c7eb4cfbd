/*
 * Builds the RFP update dialog around a TRfpSoftwareUpdate, which reads from the system-options
 * and RFP-management gateways and sends its requests through the host. Server confirmations are
 * routed from the session's event handlers into m_update, and m_update's signals drive the
 * widgets. The RFP list enables the type combo and the per-RFP tick boxes, upload progress fills
 * the bar, and each RFP report is added as a line of the status text. A type change unticks every
 * box and enables only the RFPs whose tag matches the chosen generation. m_update's IsUploading
 * and IsUpdating state decides whether an upload or update may start and which buttons are
 * enabled.
 */
#include "pages/RfpUpdateForm.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

// m_update is given a send function that forwards each request to the host.
TRfpUpdateForm::TRfpUpdateForm(TPageHost &host, QWidget *parent)
    : QDialog(parent),
      m_host(host),
      m_update(host.Session().Gateway().family<TSystemOptionsEventGateway>(),
               host.Session().Gateway().family<TRfpManagementEventGateway>(),
               [&host](TEventNduPtr request) { host.SendNdu(std::move(request)); })
{
    setObjectName("RfpUpdateForm");
    setWindowTitle(Tr("RFP Update"));

    cbRfpType = new QComboBox(this);
    cbRfpType->setObjectName("cbRfpType");
    cbRfpType->addItems({Tr("RFP4 (Infineon)"), Tr("RFP5")});
    // Starts on RFP5, index 1.
    cbRfpType->setCurrentIndex(1);
    // Until the RFP list tells which RFPs take which software.
    cbRfpType->setEnabled(false);
    lblRfpSwText = new QLabel(this);
    lblRfpSwText->setObjectName("lblRfpSwText");
    btnOpen = new QPushButton(Tr("Upload SW file..."), this);
    btnOpen->setObjectName("btnOpen");
    chkUseEmbeddedSw = new QCheckBox(Tr("Only use embedded SW"), this);
    chkUseEmbeddedSw->setObjectName("chkUseEmbeddedSw");
    pbUpload = new QProgressBar(this);
    pbUpload->setObjectName("pbUpload");
    // The progress bar and its cancel button stay hidden until setUploading shows them.
    pbUpload->setVisible(false);
    btnCancelUpload = new QPushButton(Tr("Cancel"), this);
    btnCancelUpload->setObjectName("btnCancelUpload");
    btnCancelUpload->setVisible(false);

    rgRfp = new QGroupBox(Tr(" RFPs to update "), this);
    rgRfp->setObjectName("rgRfp");
    rbUpdateAll = new QRadioButton(Tr("Update all RFPs"), rgRfp);
    rbUpdateAll->setObjectName("rbUpdateAll");
    rbUpdateAll->setChecked(true);
    rbUpdateSelected = new QRadioButton(Tr("Update selected RFPs"), rgRfp);
    rbUpdateSelected->setObjectName("rbUpdateSelected");
    auto *choice = new QVBoxLayout(rgRfp);
    choice->addWidget(rbUpdateAll);
    choice->addWidget(rbUpdateSelected);
    btnUpdateRfp = new QPushButton(Tr("Update RFPs"), this);
    btnUpdateRfp->setObjectName("btnUpdateRfp");
    lblWait = new QLabel(Tr("Please wait..."), this);
    lblWait->setObjectName("lblWait");
    lblWait->setVisible(false);
    reStatus = new QPlainTextEdit(this);
    reStatus->setObjectName("reStatus");
    reStatus->setReadOnly(true);

    auto *software = new QGridLayout;
    software->addWidget(new QLabel(Tr("RFP type:"), this), 0, 0);
    software->addWidget(cbRfpType, 0, 1);
    software->addWidget(lblRfpSwText, 0, 2, 1, 2);
    software->addWidget(btnOpen, 1, 0);
    software->addWidget(chkUseEmbeddedSw, 1, 1);
    software->addWidget(pbUpload, 1, 2);
    software->addWidget(btnCancelUpload, 1, 3);
    software->setColumnStretch(2, 1);

    auto *side = new QVBoxLayout;
    side->addWidget(rgRfp);
    side->addWidget(btnUpdateRfp);
    side->addWidget(lblWait);
    side->addWidget(reStatus, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName("sbRfps");
    // buildRfpTable fills m_boxes; that must happen before applyGenerationFilter runs below,
    // because the filter uses every box.
    scroll->setWidget(buildRfpTable());
    scroll->setWidgetResizable(true);
    auto *body = new QHBoxLayout;
    body->addWidget(scroll, 2);
    body->addLayout(side, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(software);
    layout->addLayout(body, 1);
    resize(900, 640);

    // A type change refilters, which also unticks every box.
    connect(cbRfpType, &QComboBox::currentIndexChanged, this, &TRfpUpdateForm::applyGenerationFilter);
    // Ticking "embedded SW" disables the upload button through updateButtons.
    connect(chkUseEmbeddedSw, &QCheckBox::toggled, this, &TRfpUpdateForm::updateButtons);
    connect(btnOpen, &QPushButton::clicked, this, [this] {
        const QString path = ChooseFile();
        // An empty path, as when the file dialog is cancelled, starts no upload.
        if (!path.isEmpty())
            UploadFile(path);
    });
    connect(btnCancelUpload, &QPushButton::clicked, this, &TRfpUpdateForm::CancelUpload);
    connect(btnUpdateRfp, &QPushButton::clicked, this, &TRfpUpdateForm::UpdateRfps);

    connect(&m_update, &TRfpSoftwareUpdate::rfpListRead, this, [this] {
        cbRfpType->setEnabled(true);
        applyGenerationFilter();
    });
    // An upload's file name: the selection stays.
    connect(&m_update, &TRfpSoftwareUpdate::softwareTextChanged, this, &TRfpUpdateForm::showSoftwareText);
    connect(&m_update, &TRfpSoftwareUpdate::uploadProgress, this, [this](qint64 held, qint64 size) {
        // On each report the range is reset to the total size and the value to the bytes held.
        pbUpload->setRange(0, int(size));
        pbUpload->setValue(int(held));
    });
    connect(&m_update, &TRfpSoftwareUpdate::uploadFinished, this, &TRfpUpdateForm::uploadFinished);
    connect(&m_update, &TRfpSoftwareUpdate::rfpReported, this,
            [this](int, int, const QString &line) { reStatus->appendPlainText(line); });
    connect(&m_update, &TRfpSoftwareUpdate::updateFinished, this, &TRfpUpdateForm::updateFinished);

    // The list and the uploads' answers only while shown; the update's
    // reports and the descriptions whenever the dialog exists.
    TEventHandlers &handlers = host.EventHandlers();
    handlers.On<TReadRfpPcsCfm>(this, [this](const TReadRfpPcsCfm &part) {
        if (isVisible())
            m_update.ReceiveRfpList(part);
    });
    handlers.On<TLoadFileCfm>(this, [this](const TLoadFileCfm &confirm) {
        // Load-file confirmations on PhoneBookChannel are not passed to the update.
        if (isVisible() && confirm.Channel != PhoneBookChannel)
            m_update.ReceiveLoadFile(confirm);
    });
    handlers.On<TEmbeddedRfpSwDesCfm>(this, [this](const TEmbeddedRfpSwDesCfm &confirm) {
        m_update.ReceiveSoftwareText(confirm);
        // New descriptions refilter, so they also clear any ticks.
        applyGenerationFilter();
    });
    handlers.On<TUpdateRfpSwProgressInd>(
        this, [this](const TUpdateRfpSwProgressInd &indication) { m_update.ReceiveProgress(indication); });

    applyGenerationFilter();
    m_update.ReadServerState();
}

// Two blocks of RfpsPerBlock RFPs lie side by side. Each block is a grid of RfpsPerRow columns
// headed "+0" to "+7", and each row is labelled with its first RFP. A box's RFP is block x 256 +
// row x 8 + column: block 1, row 3, column 5 gives 256 + 24 + 5 = 285. Each box is stored in
// m_boxes at its RFP number, for indices 0 to 511.
QWidget *TRfpUpdateForm::buildRfpTable()
{
    auto *table = new QWidget;
    table->setObjectName("pnlRfps");
    auto *blocks = new QHBoxLayout(table);
    for (int block = 0; block < 2; ++block) {
        const QString suffix = QString::number(block + 1);
        auto *grid = new QGridLayout;
        grid->setSpacing(2);
        for (int column = 0; column < RfpsPerRow; ++column) {
            auto *label = new QLabel(QStringLiteral("+%1").arg(column), table);
            label->setObjectName(QStringLiteral("lbl_C%1%2").arg(suffix).arg(column));
            label->setAlignment(Qt::AlignCenter);
            grid->addWidget(label, 0, column + 1);
        }
        int gridRow = 1;
        for (int row = 0; row < RfpsPerBlock / RfpsPerRow; ++row) {
            const int first = block * RfpsPerBlock + row * RfpsPerRow;
            auto *label = new QLabel(QString::number(first), table);
            label->setObjectName(QStringLiteral("lbl_H%1%2").arg(suffix).arg(row));
            grid->addWidget(label, gridRow, 0);
            for (int column = 0; column < RfpsPerRow; ++column) {
                const int rfp = first + column;
                auto *box = new QCheckBox(table);
                box->setObjectName(QStringLiteral("chkRfp_%1").arg(rfp));
                box->setToolTip(QString::number(rfp));
                m_boxes[std::size_t(rfp)] = box;
                grid->addWidget(box, gridRow, column + 1, Qt::AlignCenter);
            }
            ++gridRow;
            const int last = first + RfpsPerRow - 1;
            // A line follows every 64 RFPs except at a block's end: the row ending at 63 gets
            // separator "pnl_63", and the row ending at 255 gets none.
            if ((last + 1) % RfpsPerGroup == 0 && (last + 1) % RfpsPerBlock != 0) {
                auto *separator = new QFrame(table);
                separator->setObjectName(QStringLiteral("pnl_%1").arg(last));
                separator->setFrameShape(QFrame::HLine);
                // gridRow is advanced past the separator so the next row goes below it.
                grid->addWidget(separator, gridRow++, 0, 1, RfpsPerRow + 1);
            }
        }
        blocks->addLayout(grid);
    }
    return table;
}

QString TRfpUpdateForm::ChooseFile()
{
    return QFileDialog::getOpenFileName(this, Tr("RFP software"));
}

std::uint8_t TRfpUpdateForm::SelectedGeneration() const
{
    return TRfpSoftwareUpdate::GenerationOfIndex(cbRfpType->currentIndex());
}

// Ascending, because the boxes are scanned in RFP-number order.
std::vector<std::uint16_t> TRfpUpdateForm::CheckedRfps() const
{
    std::vector<std::uint16_t> rfps;
    for (std::size_t rfp = 0; rfp < m_boxes.size(); ++rfp)
        if (m_boxes[rfp]->isChecked())
            rfps.push_back(std::uint16_t(rfp));
    return rfps;
}

// Unticks every box, so a type change or new descriptions discard the selection. A box is enabled
// only if the tag for its RFP equals the selected generation.
void TRfpUpdateForm::applyGenerationFilter()
{
    const std::uint8_t generation = SelectedGeneration();
    for (std::size_t rfp = 0; rfp < m_boxes.size(); ++rfp) {
        m_boxes[rfp]->setChecked(false);
        m_boxes[rfp]->setEnabled(m_update.Tags().Tag(std::uint16_t(rfp)) == generation);
    }
    showSoftwareText();
}

void TRfpUpdateForm::showSoftwareText()
{
    lblRfpSwText->setText(m_update.SoftwareText(SelectedGeneration()));
}

void TRfpUpdateForm::UploadFile(const QString &path)
{
    // An upload does not start while an update runs.
    if (m_update.IsUploading() || m_update.IsUpdating())
        return;
    QFile file(path);
    QByteArray contents;
    if (file.open(QIODevice::ReadOnly))
        contents = file.readAll();
    // The error check after reading covers both a failed open and a failed read; a failed open
    // leaves the contents empty but sets the error.
    if (file.error() != QFileDevice::NoError) {
        m_host.ShowError(Tr("Could not read the file %1!").arg(path));
        return;
    }
    if (contents.isEmpty()) {
        m_host.ShowError(Tr("Selected file is empty!"));
        return;
    }
    // Only the file name, without its directory, goes to the upload.
    m_update.StartUpload(SelectedGeneration(), std::move(contents), QFileInfo(path).fileName());
    setUploading(true);
}

void TRfpUpdateForm::CancelUpload()
{
    m_update.CancelUpload();
}

// A complete upload shows a fixed status text, a cancelled one shows the given message in the
// status bar, and any other end shows the message as an error.
void TRfpUpdateForm::uploadFinished(TRfpSoftwareUpdate::UploadEnd end, const QString &message)
{
    setUploading(false);
    switch (end) {
    case TRfpSoftwareUpdate::UploadEnd::Complete:
        m_host.ShowStatusMessage(Tr("RFP software uploaded."), TPageHost::ToStatusBar);
        break;
    case TRfpSoftwareUpdate::UploadEnd::Cancelled:
        m_host.ShowStatusMessage(message, TPageHost::ToStatusBar);
        break;
    default:
        m_host.ShowError(message);
        break;
    }
}

void TRfpUpdateForm::setUploading(bool uploading)
{
    pbUpload->setVisible(uploading);
    btnCancelUpload->setVisible(uploading);
    // The wait label stays visible while an update still runs.
    lblWait->setVisible(uploading || m_update.IsUpdating());
    updateButtons();
}

void TRfpUpdateForm::updateButtons()
{
    const bool uploading = m_update.IsUploading();
    const bool updating = m_update.IsUpdating();
    // Upload needs no upload or update running and "embedded SW" unticked. The embedded box is
    // locked only during an upload, and the update button only during an update.
    btnOpen->setEnabled(!uploading && !updating && !chkUseEmbeddedSw->isChecked());
    chkUseEmbeddedSw->setEnabled(!uploading);
    btnUpdateRfp->setEnabled(!updating);
}

void TRfpUpdateForm::UpdateRfps()
{
    if (m_update.IsUpdating())
        return;
    // The log is cleared before the start, so a start that throws leaves it empty.
    reStatus->clear();
    try {
        // A start that throws shows its reason as an error, and the wait label stays hidden.
        m_update.StartUpdate(SelectedGeneration(), rbUpdateAll->isChecked(), CheckedRfps());
    } catch (const std::exception &error) {
        m_host.ShowError(QString::fromStdString(error.what()));
        return;
    }
    lblWait->setVisible(true);
    updateButtons();
}

void TRfpUpdateForm::updateFinished(bool succeeded, bool timedOut, const QString &message)
{
    // The wait label remains only if an upload is still running.
    lblWait->setVisible(m_update.IsUploading());
    updateButtons();
    // A failure or a timeout shows the message as an error and opens no result box.
    if (!succeeded || timedOut) {
        m_host.ShowError(message);
        return;
    }
    // A result box still open from an earlier update is closed before the new one opens.
    if (m_resultBox)
        m_resultBox->close();
    auto *box = new QMessageBox(QMessageBox::Information, windowTitle(), message, QMessageBox::Ok, this);
    box->setObjectName("UpdateResultBox");
    // The box deletes itself when closed, and the QPointer m_resultBox then reads null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_resultBox = box;
    // open() returns at once instead of waiting for the user.
    box->open();
}
