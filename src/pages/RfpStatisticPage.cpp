/*
 * Builds the RFP statistics page: a range picker, a read button, a progress row and a sortable
 * grid with grouped headers backed by TRfpStatisticModel. Read starts a TRfpStatisticReader job on
 * the session's job host. The job's progress callback appends one row per RFP through
 * ReadProgress, and its finish callback ReadFinished hides the progress row, reports the outcome
 * and sorts the rows. m_reading and m_cancelled are the state shared by Read, Cancel, Reset and
 * ReadFinished. A click on a handover column opens the single TRfpHandoverForm with that row's
 * handover list.
 */
#include "pages/RfpStatisticPage.h"

#include "data/GridCsv.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/RfpStatisticReader.h"
#include "pages/ColumnWidths.h"
#include "pages/CsvExportButton.h"
#include "pages/PageHost.h"
#include "pages/RfpHandoverForm.h"
#include "session/ServerSession.h"
#include "widgets/GroupedHeaderView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// Pixel height given to each row of the grouped header.
constexpr int HeaderRowHeight = 22;
// Added to a text's pixel width when a column is sized.
constexpr int CellPadding = 10;
constexpr int MinColumnWidth = 15;
// Used by SetShelfCount: two shelves give a last RFP of 2 x 64 - 1 = 127.
constexpr int RfpsPerShelf = 64;
} // namespace

// m_data lives as long as the page, and each reader job is constructed with a reference to it.
TRfpStatisticPage::TRfpStatisticPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsStatisticsRfp"), parent), m_data(std::make_unique<TRfpStatisticData>())
{
    bbtnRfpStatisticReq = new QPushButton(Tr("Read RFP Statistics"), this);
    bbtnRfpStatisticReq->setObjectName(QStringLiteral("bbtnRfpStatisticReq"));
    seFirstRfp = new QSpinBox(this);
    seFirstRfp->setObjectName(QStringLiteral("seFirstRfp"));
    seLastRfp = new QSpinBox(this);
    seLastRfp->setObjectName(QStringLiteral("seLastRfp"));
    // Both ends span 0 to MaxRfpNumber, and the last starts at the maximum, so the default range
    // covers every RFP number.
    for (QSpinBox *edit : {seFirstRfp, seLastRfp})
        edit->setRange(0, TRfpStatisticData::MaxRfpNumber);
    seLastRfp->setValue(TRfpStatisticData::MaxRfpNumber);
    chkRfpStatisticOnlyShowConnected = new QCheckBox(Tr("Only shown connected"), this);
    chkRfpStatisticOnlyShowConnected->setObjectName(QStringLiteral("chkRfpStatisticOnlyShowConnected"));
    lblRfpStatistic = new QLabel(this);
    lblRfpStatistic->setObjectName(QStringLiteral("lblRfpStatistic"));
    lblRfpStatisticWait = new QLabel(this);
    lblRfpStatisticWait->setObjectName(QStringLiteral("lblRfpStatisticWait"));
    pbRfpStatistic = new QProgressBar(this);
    pbRfpStatistic->setObjectName(QStringLiteral("pbRfpStatistic"));
    bbtnCancelRfpStatistic = new QPushButton(Tr("Cancel"), this);
    bbtnCancelRfpStatistic->setObjectName(QStringLiteral("bbtnCancelRfpStatistic"));
    // The CSV is built from the model at each click, with the same GroupHeader function the grid's
    // header uses, so the export and the grid agree.
    m_export = new TCsvExportButton(
        host, Tr("Export RFP statistics"),
        [this] { return GridCsv::FromModel(m_model, true, &TRfpStatisticModel::GroupHeader); }, this);
    m_export->setObjectName(QStringLiteral("bbtnExportRfpStatistic"));
    // Created once as a child of the page; CellClicked reuses it and Reset closes it.
    m_handoverForm = new TRfpHandoverForm(this);

    esgStatisticsRfp = new QTableView(this);
    esgStatisticsRfp->setObjectName(QStringLiteral("esgStatisticsRfp"));
    esgStatisticsRfp->setToolTip(Tr("Click on the handover column for the individual handovers"));
    m_header = new TGroupedHeaderView(&TRfpStatisticModel::GroupHeader, esgStatisticsRfp);
    m_header->SetRowHeight(HeaderRowHeight);
    esgStatisticsRfp->setHorizontalHeader(m_header);
    esgStatisticsRfp->setModel(&m_model);
    esgStatisticsRfp->setSelectionBehavior(QAbstractItemView::SelectRows);
    esgStatisticsRfp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    esgStatisticsRfp->verticalHeader()->hide();
    esgStatisticsRfp->verticalHeader()->setDefaultSectionSize(esgStatisticsRfp->fontMetrics().height() + 6);
    // Starting widths fit the header text plus padding, at least MinColumnWidth: text of 40 px
    // gives 50 px, and text of 3 px gives 15 px. ReadProgress later adjusts them to each new row.
    for (int column = 0; column < TRfpStatisticModel::ColumnCount; ++column)
        esgStatisticsRfp->setColumnWidth(column,
                                         std::max(MinColumnWidth,
                                                  m_header->fontMetrics().horizontalAdvance(
                                                      m_model.headerData(column, Qt::Horizontal).toString())
                                                      + CellPadding));
    // The starting mark matches the starting sort, the RFP column ascending.
    m_header->SetSortMark(m_sortColumn, m_ascending);

    auto *controls = new QHBoxLayout;
    controls->addWidget(bbtnRfpStatisticReq);
    controls->addWidget(new QLabel(Tr("First RFP"), this));
    controls->addWidget(seFirstRfp);
    controls->addWidget(new QLabel(Tr("Last RFP"), this));
    controls->addWidget(seLastRfp);
    controls->addWidget(chkRfpStatisticOnlyShowConnected);
    controls->addWidget(m_export);
    controls->addStretch(1);
    auto *progress = new QHBoxLayout;
    progress->addWidget(lblRfpStatisticWait);
    progress->addWidget(pbRfpStatistic, 1);
    progress->addWidget(bbtnCancelRfpStatistic);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(progress);
    layout->addWidget(lblRfpStatistic);
    layout->addWidget(esgStatisticsRfp, 1);
    // The progress row stays hidden until a read starts.
    showReading(false);

    connect(bbtnRfpStatisticReq, &QPushButton::clicked, this, &TRfpStatisticPage::Read);
    connect(bbtnCancelRfpStatistic, &QPushButton::clicked, this, &TRfpStatisticPage::Cancel);
    connect(m_header, &QHeaderView::sectionClicked, this, &TRfpStatisticPage::HeaderClicked);
    connect(esgStatisticsRfp, &QTableView::clicked, this,
            [this](const QModelIndex &index) { CellClicked(index.row(), index.column()); });
    // Progress and finish of TRfpStatisticReader jobs arrive through the session, with the page as
    // context.
    OnJobProgress<TRfpStatisticReader>(
        &host.Session(), this, [this](const TRfpStatisticProgress &progress) { ReadProgress(progress); });
    OnJobFinished<TRfpStatisticReader>(&host.Session(), this,
                                       [this](const TJobResult &result, const TRfpStatisticOutcome &outcome) {
                                           ReadFinished(result, outcome);
                                       });
}

TRfpStatisticPage::~TRfpStatisticPage() = default;

QString TRfpStatisticPage::Caption() const
{
    return Tr("RFP");
}

// Cancels any running read, then clears m_reading and hides the progress row itself rather than
// waiting for ReadFinished. It then empties the rows and the time label, closes the handover
// window and announces the change.
void TRfpStatisticPage::Reset()
{
    Cancel();
    m_reading = false;
    showReading(false);
    m_model.Clear();
    ClearReadingTime();
    m_handoverForm->close();
    emit statisticsChanged();
}

void TRfpStatisticPage::ClearReadingTime()
{
    lblRfpStatistic->clear();
}

// Does nothing while a read is flagged, when the session has no job host, or while a reader job is
// already active.
void TRfpStatisticPage::Read()
{
    TJobHost *jobs = Host().Session().Jobs();
    if (m_reading || !jobs || jobs->IsActive(TJobKind::RfpStatisticReader))
        return;
    // The rows are cleared before the job is started, so a start the host ignores still leaves an
    // empty grid.
    m_model.Clear();
    auto job = std::make_unique<TRfpStatisticReader>(chkRfpStatisticOnlyShowConnected->isChecked(), *m_data);
    job->SetFirst(std::uint16_t(seFirstRfp->value()));
    job->SetLast(std::uint16_t(seLastRfp->value()));
    // The range is read back from the job after SetFirst and SetLast, so the progress bar uses the
    // range the job holds, not the raw spin box values.
    const int first = job->First();
    const int last = job->Last();
    // An ignored start leaves m_reading false and the read button enabled.
    if (jobs->Start(std::move(job)) == TJobHost::StartResult::Ignored)
        return;
    m_reading = true;
    // Clears a flag left by an earlier read, so it cannot change this read's outcome message.
    m_cancelled = false;
    pbRfpStatistic->setRange(first, last);
    pbRfpStatistic->setValue(first);
    showReading(true);
}

// Sets the flag and cancels only while a reader job is active; otherwise nothing happens.
// ReadFinished reads the flag.
void TRfpStatisticPage::Cancel()
{
    if (TJobHost *jobs = Host().Session().Jobs(); jobs && jobs->IsActive(TJobKind::RfpStatisticReader)) {
        m_cancelled = true;
        jobs->Cancel(TJobKind::RfpStatisticReader);
    }
}

void TRfpStatisticPage::SetShelfCount(int shelves)
{
    if (shelves < 1)
        return;
    // Capped at MaxRfpNumber: 3 shelves give 191, and a very large count gives MaxRfpNumber.
    seLastRfp->setValue(std::min(shelves * RfpsPerShelf - 1, int(TRfpStatisticData::MaxRfpNumber)));
}

void TRfpStatisticPage::showReading(bool reading)
{
    // While reading, the wait text, progress bar and cancel button show and the read button is
    // disabled; otherwise the reverse.
    lblRfpStatisticWait->setText(reading ? Tr("Reading RFP's. Please wait...") : QString());
    lblRfpStatisticWait->setVisible(reading);
    pbRfpStatistic->setVisible(reading);
    bbtnCancelRfpStatistic->setVisible(reading);
    bbtnRfpStatisticReq->setEnabled(!reading);
}

void TRfpStatisticPage::ReadProgress(const TRfpStatisticProgress &progress)
{
    // Progress carrying an invalid RFP number, or an entry the model refuses, changes nothing on
    // the page.
    if (!TRfpStatisticData::IsValidRfpNumber(progress.Rfp)
        || !m_model.AppendEntry(progress.Rfp, progress.Entry))
        return;
    lblRfpStatistic->setText(
        Tr("System time at last reading: %s")
            .replace(QLatin1String("%s"), progress.Entry.Statistic.CurrentTime.toQString()));
    // The bar moves only to numbers within its maximum.
    if (progress.Rfp <= pbRfpStatistic->maximum())
        pbRfpStatistic->setValue(progress.Rfp);
    // Fits the columns to the row just appended.
    ColumnWidths::WidenToRow(*esgStatisticsRfp, m_model.rowCount() - 1, MinColumnWidth, CellPadding);
}

// The outcome object is not used; only the result and the cancel flag choose the message.
void TRfpStatisticPage::ReadFinished(const TJobResult &result, const TRfpStatisticOutcome &)
{
    m_reading = false;
    showReading(false);
    // Reads and clears the cancel flag in one step, so the next read starts unflagged.
    const bool cancelled = std::exchange(m_cancelled, false);
    // Success takes precedence: a cancelled read whose result still reports success shows "All
    // RFP's read".
    Host().ShowStatusMessage(result.Succeeded ? Tr("All RFP's read")
                                 : cancelled  ? Tr("RFP statistic read cancelled")
                                              : Tr("RFP statistic read error!"),
                             TPageHost::ToStatusBar);
    // Rows arrive in read order during the job and are sorted once here by the current column and
    // direction.
    m_model.sort(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    emit statisticsChanged();
}

void TRfpStatisticPage::HeaderClicked(int column)
{
    // Columns outside the model's range are ignored.
    if (column < 0 || column >= TRfpStatisticModel::ColumnCount)
        return;
    // A click on the sorted column flips the direction; another column keeps it. Ascending by RFP,
    // clicking RFP gives descending, and clicking another column then sorts that column
    // descending.
    if (column == m_sortColumn)
        m_ascending = !m_ascending;
    m_sortColumn = column;
    m_model.sort(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_header->SetSortMark(m_sortColumn, m_ascending);
}

void TRfpStatisticPage::CellClicked(int row, int column)
{
    // Rows outside the model are ignored.
    if (row < 0 || row >= m_model.rowCount())
        return;
    const TRfpStatisticEntry &entry = m_model.EntryAt(row);
    const std::uint16_t rfp = m_model.RfpNumberAt(row);
    switch (column) {
    // The "from" columns show the entry's Statistic handovers and the "to" columns its Extended
    // handovers; any other column does nothing.
    case TRfpStatisticModel::CompletedFromColumn:
    case TRfpStatisticModel::CancelledFromColumn:
        m_handoverForm->ShowHandovers(rfp, TRfpHandoverForm::Direction::From, entry.Statistic.Handovers);
        return;
    case TRfpStatisticModel::CompletedToColumn:
    case TRfpStatisticModel::CancelledToColumn:
        m_handoverForm->ShowHandovers(rfp, TRfpHandoverForm::Direction::To, entry.Extended.Handovers);
        return;
    default:
        return;
    }
}
