/*
 * Builds the Analogue Settings page: a grid filled from m_model, buttons that start or cancel a
 * TAnalogueConfig job, a popup menu and a window-modal form for one card. Read starts the job with
 * no settings given, and Write hands it the model's settings. The session relays the job's reports
 * to JobProgress and JobFinished, which fill the model and redraw the grid. m_busy is set only
 * through showBusy; while it is true, new jobs and cell clicks are refused. A click stores
 * m_shelf, m_card and m_column, which the two menu items read later.
 */
#include "pages/AnalogueSettingsPage.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "jobs/AnalogueConfig.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "pages/PageHost.h"
#include "session/ServerSession.h"
#include "widgets/AnalogueSettingsForm.h"
#include "widgets/ExtStringGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int CellPadding = 10;
constexpr int TitleWidth = 29;
// Grid rows are the header rows followed by one row per card position, so model row r sits at grid
// row HeaderRows + r; with two header rows, model row 0 is grid row 2.
constexpr int GridRows = TAnalogueSettingsModel::HeaderRows + TAnalogueSettingsModel::RowCount;
using M = TAnalogueSettingsModel;

// Shared by the status bar text and the menu title, so both name a position the same way.
QString PositionText(int shelf, int card)
{
    return Tr("Shelf: %1 , Card: %2").arg(shelf).arg(card);
}
} // namespace

TAnalogueSettingsPage::TAnalogueSettingsPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsAnalogueSettings"), parent)
{
    bbtnReadABSettings = new QPushButton(Tr("Read"), this);
    bbtnReadABSettings->setObjectName(QStringLiteral("bbtnReadABSettings"));
    bbtnWriteABSettings = new QPushButton(Tr("Write"), this);
    bbtnWriteABSettings->setObjectName(QStringLiteral("bbtnWriteABSettings"));
    bbtnAnalogueDefault = new QPushButton(Tr("Reset to default values"), this);
    bbtnAnalogueDefault->setObjectName(QStringLiteral("bbtnAnalogueDefault"));
    lblAnalogueProgress = new QLabel(this);
    lblAnalogueProgress->setObjectName(QStringLiteral("lblAnalogueProgress"));
    pbAnalogue = new QProgressBar(this);
    pbAnalogue->setObjectName(QStringLiteral("pbAnalogue"));
    // The range matches the number of positions because JobProgress sets RowOf + 1, so the bar is
    // full once the last position reports.
    pbAnalogue->setRange(0, M::RowCount);
    bbtnCancelAnalogue = new QPushButton(Tr("Cancel"), this);
    bbtnCancelAnalogue->setObjectName(QStringLiteral("bbtnCancelAnalogue"));

    esgAnalogue = new TExtStringGrid(this);
    esgAnalogue->setObjectName(QStringLiteral("esgAnalogue"));
    setUpGrid();

    // Window-modal, so the page stays blocked while a card is edited.
    m_form = new TAnalogueSettingsForm(this);
    m_form->setWindowModality(Qt::WindowModal);
    // Accepting only writes the form's card back into the model at the shelf and card the form
    // reports; nothing reaches the system until Write runs.
    connect(m_form, &QDialog::accepted, this, [this] {
        m_model.SetCard(m_form->Shelf(), m_form->CardNumber(), m_form->Card());
        redraw();
    });

    PopupMenuAnalogue = new QMenu(this);
    PopupMenuAnalogue->setObjectName(QStringLiteral("PopupMenuAnalogue"));
    // A disabled item that acts as the menu's heading; CellClicked fills in its text for each
    // click.
    actTitle = PopupMenuAnalogue->addAction(QString());
    actTitle->setEnabled(false);
    PopupMenuAnalogue->addSeparator();
    actUseAll = PopupMenuAnalogue->addAction(Tr("Use [all settings] on all cards"), this,
                                             &TAnalogueSettingsPage::UseAllSettingsOnAll);
    actUseAll->setObjectName(QStringLiteral("actUseAll"));
    actUseValue = PopupMenuAnalogue->addAction(QString(), this, &TAnalogueSettingsPage::UseValueOnAll);
    actUseValue->setObjectName(QStringLiteral("actUseValue"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbtnReadABSettings);
    buttons->addWidget(bbtnWriteABSettings);
    buttons->addWidget(bbtnAnalogueDefault);
    buttons->addWidget(lblAnalogueProgress);
    buttons->addWidget(pbAnalogue, 1);
    buttons->addWidget(bbtnCancelAnalogue);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(esgAnalogue, 1);
    // Hides the progress widgets and enables Read and Write until a job starts.
    showBusy(false, QString());

    connect(bbtnReadABSettings, &QPushButton::clicked, this, &TAnalogueSettingsPage::Read);
    connect(bbtnWriteABSettings, &QPushButton::clicked, this, &TAnalogueSettingsPage::Write);
    connect(bbtnAnalogueDefault, &QPushButton::clicked, this, &TAnalogueSettingsPage::AskResetToDefaults);
    connect(bbtnCancelAnalogue, &QPushButton::clicked, this, &TAnalogueSettingsPage::CancelJob);
    // The same handler serves data cells and fixed cells, so CellClicked alone decides what a
    // click does; x and y are mapped from the viewport to the screen.
    const auto clicked
        = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int column, int row, int x, int y) {
              if (QMenu *menu = CellClicked(button, column, row))
                  menu->popup(esgAnalogue->viewport()->mapToGlobal(QPoint(x, y)));
          };
    connect(esgAnalogue, &TExtStringGrid::CellClick, this, clicked);
    connect(esgAnalogue, &TExtStringGrid::FixedCellClick, this, clicked);
    OnJobProgress<TAnalogueConfig>(&host.Session(), this,
                                   [this](const TAnalogueProgress &progress) { JobProgress(progress); });
    OnJobFinished<TAnalogueConfig>(
        &host.Session(), this,
        [this](const TJobResult &result, const TAnalogueOutcome &outcome) { JobFinished(result, outcome); });
}

QString TAnalogueSettingsPage::Caption() const
{
    return Tr("Analogue Settings");
}

// Fixed rows and columns follow the model. A column with a group header shows the group in row 0
// and its own header in row 1; any other column shows its header in row 0 only.
void TAnalogueSettingsPage::setUpGrid()
{
    esgAnalogue->SetColCount(M::ColumnCount);
    esgAnalogue->SetRowCount(GridRows);
    esgAnalogue->Model()->SetFixedRows(M::HeaderRows);
    esgAnalogue->Model()->SetFixedCols(M::FirstSettingColumn);
    esgAnalogue->Model()->FixedFont.SetAlignHoriz(TAlignHoriz::a_center);
    esgAnalogue->Model()->FixedFont.SetAlignVert(TAlignVert::a_middle);
    for (const QRect &block : M::MergedBlocks())
        esgAnalogue->MergeCells(block.left(), block.top(), block.bottom(), block.right());
    esgAnalogue->BeginUpdate();
    for (int column = 0; column < M::ColumnCount; ++column) {
        const QString group = M::GroupHeader(column);
        const QString header = m_model.headerData(column, Qt::Horizontal).toString();
        if (group.isEmpty()) {
            esgAnalogue->SetCell(column, 0, header);
        } else {
            esgAnalogue->SetCell(column, 0, group);
            esgAnalogue->SetCell(column, 1, header);
        }
    }
    esgAnalogue->EndUpdate();
    redraw();
}

// Rewrites every data cell from the model and then resizes the columns, so it must follow every
// change to the model.
void TAnalogueSettingsPage::redraw()
{
    esgAnalogue->BeginUpdate();
    for (int row = 0; row < M::RowCount; ++row)
        for (int column = 0; column < M::ColumnCount; ++column)
            esgAnalogue->SetCell(column, M::HeaderRows + row, m_model.index(row, column).data().toString());
    esgAnalogue->EndUpdate();
    // Each column as wide as its widest text; a group header spans several.
    const QFontMetrics metrics = esgAnalogue->fontMetrics();
    for (int column = 0; column < M::ColumnCount; ++column) {
        int width = 0;
        // A column under a group header is measured from row 1. The group text spans several
        // columns and would otherwise widen just one of them. Example: with a widest text of 80
        // pixels, the column gets 90.
        const int firstRow = M::GroupHeader(column).isEmpty() ? 0 : 1;
        for (int row = firstRow; row < GridRows; ++row)
            width = std::max(width, metrics.horizontalAdvance(esgAnalogue->Cell(column, row)));
        esgAnalogue->SetColWidth(column, width + CellPadding);
    }
}

// Cancels any running job, clears the busy state and empties the model. HasData goes false, so
// Write refuses until a new read succeeds.
void TAnalogueSettingsPage::Reset()
{
    CancelJob();
    showBusy(false, QString());
    m_model.SetSettings(TAnalogueSettings());
    m_model.SetHasData(false);
    redraw();
}

// The progress value goes back to 0 on every call. Read and Write are disabled while busy, but the
// defaults button stays enabled.
void TAnalogueSettingsPage::showBusy(bool busy, const QString &text)
{
    m_busy = busy;
    lblAnalogueProgress->setText(text);
    lblAnalogueProgress->setVisible(busy);
    pbAnalogue->setVisible(busy);
    pbAnalogue->setValue(0);
    bbtnCancelAnalogue->setVisible(busy);
    bbtnReadABSettings->setEnabled(!busy);
    bbtnWriteABSettings->setEnabled(!busy);
}

void TAnalogueSettingsPage::Read()
{
    TJobHost *jobs = Host().Session().Jobs();
    // Refused while busy, without a job host, or while an analogue job of any origin runs.
    if (m_busy || !jobs || jobs->IsActive(TJobKind::AnalogueConfig))
        return;
    // If the host ignores the start, the page stays idle and no busy state is shown.
    if (jobs->Start(std::make_unique<TAnalogueConfig>()) == TJobHost::StartResult::Ignored)
        return;
    showBusy(true, Tr("Reading settings. Please wait..."));
}

void TAnalogueSettingsPage::Write()
{
    if (m_busy)
        return;
    bool anyCard = false;
    // Stops at the first card found present.
    for (int row = 0; row < M::RowCount && !anyCard; ++row)
        anyCard = m_model.Settings().at(M::ShelfOfRow(row), M::CardOfRow(row)).IsPresent();
    // Writing needs data from a read and at least one present card; otherwise the job would have
    // nothing to send.
    if (!m_model.HasData() || !anyCard) {
        Host().ShowError(Tr("There is no data to parse. Please read from system first!"));
        return;
    }
    TJobHost *jobs = Host().Session().Jobs();
    if (!jobs || jobs->IsActive(TJobKind::AnalogueConfig))
        return;
    auto job = std::make_unique<TAnalogueConfig>();
    job->SetSettings(m_model.Settings());
    if (jobs->Start(std::move(job)) == TJobHost::StartResult::Ignored)
        return;
    showBusy(true, Tr("Writing settings. Please wait..."));
}

// Cancels only an active analogue job and does not clear the busy state itself.
void TAnalogueSettingsPage::CancelJob()
{
    if (TJobHost *jobs = Host().Session().Jobs(); jobs && jobs->IsActive(TJobKind::AnalogueConfig))
        jobs->Cancel(TJobKind::AnalogueConfig);
}

void TAnalogueSettingsPage::JobProgress(const TAnalogueProgress &progress)
{
    // RowOf gives a zero-based position, and the bar counts the positions done. Example: the
    // report for row 0 shows 1 of RowCount.
    pbAnalogue->setValue(M::RowOf(progress.Shelf, progress.Card) + 1);
}

void TAnalogueSettingsPage::JobFinished(const TJobResult &result, const TAnalogueOutcome &outcome)
{
    showBusy(false, QString());
    // On failure the model keeps its earlier contents. The reason is traced only when the job gave
    // one.
    if (!result.Succeeded) {
        Host().ShowStatusMessage(Tr("Analogue Config Error"), TPageHost::ToStatusBar);
        if (!result.Reason.isEmpty())
            Host().AddTraceLine(Tr("Analogue Config Error: %1").arg(result.Reason));
        return;
    }
    m_model.SetSettings(outcome.Settings);
    m_model.SetHasData(true);
    redraw();
    Host().ShowStatusMessage(Tr("Analogue Config Success"), TPageHost::ToStatusBar);
}

void TAnalogueSettingsPage::AskResetToDefaults()
{
    // At most one question box at a time; a second click while it is open does nothing.
    if (m_resetQuestion)
        return;
    m_resetQuestion
        = new QMessageBox(QMessageBox::Warning, Caption(), Tr("Reset all cards to default values?"),
                          QMessageBox::Ok | QMessageBox::Cancel, this);
    m_resetQuestion->setObjectName(QStringLiteral("ResetDefaultsBox"));
    // The box deletes itself once closed, so the finished handler clears the pointer before
    // anything else.
    m_resetQuestion->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_resetQuestion, &QMessageBox::finished, this, [this](int answer) {
        m_resetQuestion = nullptr;
        if (answer != QMessageBox::Ok)
            return;
        // Shelf and card 0: every card.
        Host().SendNdu(
            Host().Session().Gateway().family<TIwuCardConfigurationEventGateway>().IwuAbSettingDefaultReq(0,
                                                                                                          0));
    });
    // open() does not block; the answer arrives through the finished handler.
    m_resetQuestion->open();
}

QMenu *TAnalogueSettingsPage::CellClicked(Qt::MouseButton button, int column, int row)
{
    // Refused for header rows, cells outside the grid and while a job runs.
    if (row < M::HeaderRows || row >= GridRows || column < 0 || column >= M::ColumnCount || m_busy)
        return nullptr;
    const int shelf = M::ShelfOfRow(row - M::HeaderRows);
    const int card = M::CardOfRow(row - M::HeaderRows);
    // Positions without a present card give no menu and no form.
    if (!m_model.Settings().at(shelf, card).IsPresent())
        return nullptr;
    // Stored for UseAllSettingsOnAll and UseValueOnAll, which run after the menu closes.
    m_shelf = shelf;
    m_card = card;
    m_column = column;
    Host().ShowStatusMessage(PositionText(shelf, card) + QLatin1Char(' '), TPageHost::ToStatusBar);
    if (button == Qt::RightButton) {
        // Padded with spaces to TitleWidth characters.
        actTitle->setText(PositionText(shelf, card).leftJustified(TitleWidth));
        // Shelf and card numbers are addresses, not settings.
        const bool setting = M::IsSettingColumn(column);
        // The item shows the clicked cell's current text. For address columns it shows an empty
        // value and stays disabled.
        actUseValue->setText(
            Tr("Use [%1] on all cards").arg(setting ? esgAnalogue->Cell(column, row) : QString()));
        actUseValue->setEnabled(setting);
        return PopupMenuAnalogue;
    }
    if (button == Qt::LeftButton) {
        m_form->SetCard(shelf, card, m_model.Settings().at(shelf, card));
        m_form->open();
    }
    return nullptr;
}

void TAnalogueSettingsPage::UseAllSettingsOnAll()
{
    // m_shelf starts at 0; while it is 0 the item does nothing.
    if (m_shelf == 0 || m_busy)
        return;
    Host().ShowStatusMessage(PositionText(m_shelf, m_card) + QLatin1Char(' '), TPageHost::ToStatusBar);
    // Copies the chosen card onto the present cards in the model only; Write must still send them.
    m_model.CopyCardToPresent(m_shelf, m_card);
    redraw();
}

void TAnalogueSettingsPage::UseValueOnAll()
{
    // Also checks the column again, since only setting columns can be copied.
    if (m_shelf == 0 || m_busy || !M::IsSettingColumn(m_column))
        return;
    m_model.CopyValueToPresent(m_shelf, m_card, m_column);
    redraw();
}
