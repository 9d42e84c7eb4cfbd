/*
 * Records byte chunks and comments into a TSerialMonitorModel table from any thread. LogData and
 * LogComment stamp the time on the caller's thread and, when needed, queue the work to the
 * window's thread. LogDataHere masks every chunk with the maskers for its direction before the
 * model sees it, and Accepting then decides whether a row is added. The model batches rows and
 * emits Flushed, which updates the line count and scrolls the list. Saving, copying and
 * concatenating flush pending rows first.
 */
#include "SerialMonitorForm.h"

#include "events/EventMessagesGateway.h"
#include "foundation/FileSaving.h"
#include "foundation/Timing.h"
#include "widgets/MonitorView.h"
#include "widgets/SerialMonitorModel.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSerialMonitor, "halvo.widgets.serialmonitor")

namespace {

constexpr int InitialWidth = 800;
constexpr int InitialHeight = 400;
constexpr int Transmitted = 0;

// The chunk with what any of the maskers finds masked.
std::vector<std::uint8_t> maskWithEach(std::vector<TLineSecretMasker> &maskers,
                                       std::span<const std::uint8_t> chunk)
{
    // Each byte starts as kept and takes the largest TMasking value that any masker gives it, so a
    // byte masked under one framing stays masked even when the other framing keeps it.
    TLineSecretMasker::TMasking combined(chunk.size(), TLineSecretMasker::KeepByte);
    for (TLineSecretMasker &masker : maskers) {
        const TLineSecretMasker::TMasking masking = masker.Judge(chunk);
        for (std::size_t i = 0; i < combined.size(); ++i)
            combined[i] = std::max(combined[i], masking[i]);
    }
    return TLineSecretMasker::Apply(chunk, combined);
}

QString timeNow()
{
    return QString::fromStdString(Timing::TimeStampText(true));
}

} // namespace

TSerialMonitorForm::TSerialMonitorForm(QWidget *parent)
    : QWidget(parent, Qt::Window), FModel(new TSerialMonitorModel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(SmTr("Serial Monitor"));
    resize(InitialWidth, InitialHeight);

    chkFollow = new QCheckBox(SmTr("Follow Data"), this);
    chkFollow->setObjectName("chkFollow");
    chkFollow->setChecked(true);
    lblMaxLines = new QLabel(SmTr("Max Lines (+/- 25)"), this);
    lblMaxLines->setObjectName("lblMaxLines");
    seMaxLines = new QSpinBox(this);
    seMaxLines->setObjectName("seMaxLines");
    // 0 is allowed, and the model treats 0 as no limit.
    seMaxLines->setRange(0, MaxMaxLines);
    seMaxLines->setValue(DefaultMaxLines);
    lblMaxLines->setBuddy(seMaxLines);
    chkOmitNewData = new QCheckBox(SmTr("Omit New Data"), this);
    chkOmitNewData->setObjectName("chkOmitNewData");
    chkStayOnTop = new QCheckBox(SmTr("Stay On Top"), this);
    chkStayOnTop->setObjectName("chkStayOnTop");
    chkStayOnTop->setChecked(true);
    // Set here to match the checked box, since its toggled handler is connected only later.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    bbtnSave = new QPushButton(SmTr("Save"), this);
    bbtnSave->setObjectName("bbtnSave");
    bbtnClear = new QPushButton(SmTr("Clear"), this);
    bbtnClear->setObjectName("bbtnClear");

    auto *controls = new QHBoxLayout;
    for (QWidget *control :
         std::initializer_list<QWidget *> {chkFollow, lblMaxLines, seMaxLines, chkOmitNewData, chkStayOnTop})
        controls->addWidget(control);
    controls->addStretch();
    controls->addWidget(bbtnSave);
    controls->addWidget(bbtnClear);

    FList = MonitorView::Create(FModel, this);
    FList->setObjectName("lvSerialMonitor");
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FList->setContextMenuPolicy(Qt::CustomContextMenu);

    FPopup = new QMenu(this);
    miCopySelection = FPopup->addAction(SmTr("Copy"), this, &TSerialMonitorForm::miCopySelectionClick);
    miConcatenate = FPopup->addAction(SmTr("Concatenate"), this, &TSerialMonitorForm::miConcatenateClick);
    miShow = FPopup->addAction(SmTr("Show"), this, &TSerialMonitorForm::miShowClick);
    connect(FList, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // Item states are set each time the menu opens: Concatenate needs two selected rows, while
        // Copy and Show need one.
        const qsizetype selected = SelectedRows().size();
        miCopySelection->setEnabled(selected > 0);
        miConcatenate->setEnabled(selected > 1);
        miShow->setEnabled(selected > 0);
        FPopup->popup(FList->viewport()->mapToGlobal(position));
    });

    auto *statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    FTraceResetPanel = new QLabel(this);
    FLinesUsedPanel = new QLabel(this);
    statusBar->addWidget(FTraceResetPanel, 1);
    statusBar->addWidget(FLinesUsedPanel, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(FList, 1);
    layout->addWidget(statusBar);

    connect(chkFollow, &QCheckBox::toggled, this, &TSerialMonitorForm::chkFollowClick);
    connect(seMaxLines, &QSpinBox::valueChanged, this, &TSerialMonitorForm::ApplyMaxLines);
    connect(chkStayOnTop, &QCheckBox::toggled, this, &TSerialMonitorForm::chkStayOnTopClick);
    connect(bbtnSave, &QPushButton::clicked, this, &TSerialMonitorForm::bbtnSaveClick);
    connect(bbtnClear, &QPushButton::clicked, this, &TSerialMonitorForm::bbtnClearClick);
    // Deleting many old rows repaints once, not per row.
    connect(FModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this] { FList->setUpdatesEnabled(false); });
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, [this] { FList->setUpdatesEnabled(true); });
    // Runs once per batch, so the label and the scrolling are not redone for every row.
    connect(FModel, &TSerialMonitorModel::Flushed, this, [this] {
        UpdateLinesUsed();
        if (chkFollow->isChecked())
            FList->scrollToBottom();
    });

    // Both framings are looked for in each direction until SetLineFraming narrows this to one.
    for (auto &maskers : FMaskers) {
        for (const auto framing :
             {TLineSecretMasker::Framing::DefaultMode, TLineSecretMasker::Framing::Unframed})
            maskers.emplace_back(framing, &TEventMessagesGateway::SecretRanges);
    }
    // Needed because setValue on the spin box ran before its valueChanged was connected, so the
    // model has no limit until this call.
    ApplyMaxLines();
    ResetTraceTime();
    UpdateLinesUsed();
}

TSerialMonitorForm::~TSerialMonitorForm() = default;

void TSerialMonitorForm::SetLineFraming(TLineSecretMasker::Framing framing)
{
    for (auto &maskers : FMaskers) {
        maskers.clear();
        maskers.emplace_back(framing, &TEventMessagesGateway::SecretRanges);
    }
}

void TSerialMonitorForm::ResetMaskers()
{
    for (auto &maskers : FMaskers) {
        for (TLineSecretMasker &masker : maskers)
            masker.Reset();
    }
}

void TSerialMonitorForm::LogData(int direction, TByteView bytes)
{
    if (bytes.empty())
        return;
    // A copy, since a queued call runs after LogData returns and the viewed bytes may be gone by
    // then.
    QByteArray chunk(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    // Stamped on the calling thread, so a queued row keeps the time at which it was logged.
    const QString time = timeNow();
    // Queued calls run in the order they were made from one thread. The maskers need this because
    // they follow the stream across chunks; comments take the same path.
    if (QThread::currentThread() == thread()) {
        LogDataHere(direction, std::move(chunk), time);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, direction, chunk, time] { LogDataHere(direction, chunk, time); }, Qt::QueuedConnection);
}

void TSerialMonitorForm::LogDataHere(int direction, QByteArray bytes, const QString &time)
{
    const std::span<const std::uint8_t> chunk(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                              std::size_t(bytes.size()));
    // The masker follows the whole stream, also what is not shown.
    const std::vector<std::uint8_t> shown = maskWithEach(FMaskers[direction == Transmitted ? 0 : 1], chunk);
    if (Accepting() && !shown.empty())
        FModel->AddData(direction, shown, time);
}

void TSerialMonitorForm::LogComment(const QString &text)
{
    const QString time = timeNow();
    if (QThread::currentThread() == thread())
        LogCommentHere(text, time);
    else
        QMetaObject::invokeMethod(
            this, [this, text, time] { LogCommentHere(text, time); }, Qt::QueuedConnection);
}

void TSerialMonitorForm::LogCommentHere(const QString &text, const QString &time)
{
    if (Accepting())
        FModel->AddComment(text, time);
}

bool TSerialMonitorForm::Accepting() const
{
    return !FBusy && !chkOmitNewData->isChecked();
}

void TSerialMonitorForm::SaveTrace(const QString &folder)
{
    SaveRows(QDir(folder).filePath(TraceFileName));
}

bool TSerialMonitorForm::SaveRows(const QString &fileName, QString *errorText)
{
    // Pending rows are moved in first so the file holds everything logged so far; the flush may
    // also drop old rows that are over the limit.
    FModel->Flush();
    QByteArray content;
    // Each row is its RowText followed by a line feed, encoded as UTF-8.
    for (int row = 0; row < FModel->rowCount(); ++row)
        content += (FModel->RowText(row) + u'\n').toUtf8();
    QString reason;
    if (FileSaving::SaveAtomically(fileName, content, &reason))
        return true;
    qCWarning(lcSerialMonitor) << "cannot write" << fileName << reason;
    if (errorText)
        *errorText = reason;
    return false;
}

QList<int> TSerialMonitorForm::SelectedRows() const
{
    QList<int> rows;
    // selectedRows follows the order of selection; sorting gives text in table order and makes the
    // first entry the lowest row.
    for (const QModelIndex &index : FList->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString TSerialMonitorForm::SelectedText() const
{
    QStringList texts;
    for (const int row : SelectedRows())
        texts << FModel->RowText(row);
    return texts.join(u'\n');
}

void TSerialMonitorForm::ApplyMaxLines()
{
    // A disabled spin box, which happens while Follow Data is off, passes 0, so the model keeps
    // every row.
    FModel->SetMaxLines(seMaxLines->isEnabled() ? seMaxLines->value() : 0);
}

void TSerialMonitorForm::UpdateLinesUsed()
{
    // The translated text uses a printf-style %d, so it is replaced by hand rather than through
    // arg.
    FLinesUsedPanel->setText(SmTr("Lines Used: %d").replace("%d", QString::number(FModel->rowCount())));
}

void TSerialMonitorForm::ResetTraceTime()
{
    const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    FTraceResetPanel->setText(SmTr("Trace Reset: %s").replace("%s", now));
}

void TSerialMonitorForm::chkFollowClick()
{
    seMaxLines->setEnabled(chkFollow->isChecked());
    ApplyMaxLines();
}

void TSerialMonitorForm::chkStayOnTopClick()
{
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, chkStayOnTop->isChecked());
    // Changing the flags hides a window.
    if (visible)
        show();
}

void TSerialMonitorForm::bbtnSaveClick()
{
    // The save dialog runs a nested event loop in which queued rows still arrive; with FBusy set,
    // they are dropped instead of being added mid-save.
    FBusy = true;
    QFileDialog dialog(this, SmTr("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("txt");
    dialog.setNameFilter(SmTr("Text files (*.txt *.TXT)"));
    QString reason;
    // Only a failed write, after an accepted and non-empty choice, opens the warning.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
        && !SaveRows(dialog.selectedFiles().constFirst(), &reason)) {
        // Not blocking: the monitor goes on recording.
        auto *box
            = new QMessageBox(QMessageBox::Warning, windowTitle(),
                              SmTr("Could not write %1: %2").arg(dialog.selectedFiles().constFirst(), reason),
                              QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("SaveFailedMessage"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    // Reset once open() returns, so rows are recorded again while the warning is up.
    FBusy = false;
}

void TSerialMonitorForm::bbtnClearClick()
{
    FBusy = true;
    ResetTraceTime();
    FModel->Clear();
    UpdateLinesUsed();
    FBusy = false;
}

void TSerialMonitorForm::miCopySelectionClick()
{
    // Flushed first so that pending rows are present, and rows over the limit are gone, before the
    // selection is read; the view's selection follows removed rows.
    FModel->Flush();
    QGuiApplication::clipboard()->setText(SelectedText());
}

void TSerialMonitorForm::miConcatenateClick()
{
    FModel->Flush();
    const QList<int> rows = SelectedRows();
    // Fails and changes nothing with fewer than two distinct rows. On success the merged row stays
    // at the lowest index, so selecting it there is valid.
    if (!FModel->Concatenate(rows))
        return;
    FList->selectRow(rows.constFirst());
    UpdateLinesUsed();
}

void TSerialMonitorForm::miShowClick()
{
    // Modal, yet its event loop keeps recording rows; the text is the selection at the moment of
    // opening, taken without a flush.
    QDialog dialog(this);
    dialog.setWindowTitle(windowTitle());
    dialog.resize(size());
    dialog.move(geometry().center() - dialog.rect().center());
    auto *text = new QPlainTextEdit(&dialog);
    text->setReadOnly(true);
    // The monospace hint lets Qt choose a fixed-pitch font when Courier is missing, which keeps
    // the hex columns aligned.
    QFont courier("Courier");
    courier.setStyleHint(QFont::Monospace);
    text->setFont(courier);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setPlainText(SelectedText());
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    dialog.exec();
}

void TSerialMonitorForm::closeEvent(QCloseEvent *event)
{
    // Set before the base handler so that rows queued between closing and deletion add nothing.
    FBusy = true;
    QWidget::closeEvent(event);
}

void TSerialMonitorForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Widths are fitted to sample texts: the three kind labels, the widest time stamp in the
    // list's font, and six digits for the count.
    MonitorView::FitColumn(FList, TSerialMonitorModel::InfoColumn,
                           {QStringLiteral("TX"), QStringLiteral("RX"), QStringLiteral("CT")});
    MonitorView::FitColumn(FList, TSerialMonitorModel::TimeColumn,
                           {MonitorView::WidestTimeStamp(FList->fontMetrics())});
    MonitorView::FitColumn(FList, TSerialMonitorModel::CountColumn, {QStringLiteral("000000")});
    MonitorView::ShareLastTwoColumns(FList);
}

void TSerialMonitorForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Splits the remaining width between the last two columns again at each resize.
    MonitorView::ShareLastTwoColumns(FList);
}
