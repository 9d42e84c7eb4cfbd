/*
 * Reads per-handset statistics for a PPID range by starting a TPpStatistic job on the session's
 * job host, and shows them in a sortable table. Read clears the model and starts the job over
 * m_data. Each progress report appends a row, moves the progress bar forward and widens the
 * columns to fit. The finished report hides the progress controls, reports a failure or
 * cancellation, and sorts the rows by the current sort column. m_reading and the job host's active
 * check stop a second read from starting, and Reset cancels and clears.
 */
#include "pages/PpStatisticPage.h"

#include "data/GridCsv.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/PpStatistic.h"
#include "pages/ColumnWidths.h"
#include "pages/CsvExportButton.h"
#include "pages/PageHost.h"
#include "session/ServerSession.h"
#include "widgets/GroupedHeaderView.h"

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
constexpr int HeaderRowHeight = 22;
// Values are in pixels. A column is its text width plus 10, but never narrower than 15, so a
// header 40 px wide gives a 50 px column.
constexpr int CellPadding = 10;
constexpr int MinColumnWidth = 15;
} // namespace

TPpStatisticPage::TPpStatisticPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsStatisticsUserPp"), parent), m_data(std::make_unique<TPpStatisticData>())
{
    bbtnPpStatisticReq = new QPushButton(Tr("Read PP Statistics"), this);
    bbtnPpStatisticReq->setObjectName(QStringLiteral("bbtnPpStatisticReq"));
    sePpFirst = new QSpinBox(this);
    sePpFirst->setObjectName(QStringLiteral("sePpFirst"));
    sePpLast = new QSpinBox(this);
    sePpLast->setObjectName(QStringLiteral("sePpLast"));
    // The table holds PPIDs 1 to 4,095; a wider range would ask for PPIDs
    // it cannot keep.
    for (QSpinBox *edit : {sePpFirst, sePpLast})
        edit->setRange(TPpStatisticData::FirstPpid, TPpStatisticData::LastPpid);
    sePpFirst->setValue(TPpStatisticData::FirstPpid);
    sePpLast->setValue(TPpStatisticData::LastPpid);
    lblPpStatisticWait = new QLabel(this);
    lblPpStatisticWait->setObjectName(QStringLiteral("lblPpStatisticWait"));
    pbPpStatistic = new QProgressBar(this);
    pbPpStatistic->setObjectName(QStringLiteral("pbPpStatistic"));
    bbtnCancelPpStatistic = new QPushButton(Tr("Cancel"), this);
    bbtnCancelPpStatistic->setObjectName(QStringLiteral("bbtnCancelPpStatistic"));
    m_export = new TCsvExportButton(
        host, Tr("Export PP statistics"),
        [this] { return GridCsv::FromModel(m_model, true, &TPpStatisticModel::GroupHeader); }, this);
    m_export->setObjectName(QStringLiteral("bbtnExportPpStatistic"));

    esgStatisticsUserPp = new QTableView(this);
    esgStatisticsUserPp->setObjectName(QStringLiteral("esgStatisticsUserPp"));
    m_header = new TGroupedHeaderView(&TPpStatisticModel::GroupHeader, esgStatisticsUserPp);
    m_header->SetRowHeight(HeaderRowHeight);
    esgStatisticsUserPp->setHorizontalHeader(m_header);
    esgStatisticsUserPp->setModel(&m_model);
    esgStatisticsUserPp->setSelectionBehavior(QAbstractItemView::SelectRows);
    esgStatisticsUserPp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    esgStatisticsUserPp->verticalHeader()->hide();
    // Each row is the font height plus 6 pixels.
    esgStatisticsUserPp->verticalHeader()->setDefaultSectionSize(esgStatisticsUserPp->fontMetrics().height()
                                                                 + 6);
    // These starting widths fit only the header texts; ReadProgress widens them later to fit the
    // data.
    for (int column = 0; column < TPpStatisticModel::ColumnCount; ++column)
        esgStatisticsUserPp->setColumnWidth(
            column,
            std::max(MinColumnWidth,
                     m_header->fontMetrics().horizontalAdvance(
                         m_model.headerData(column, Qt::Horizontal).toString())
                         + CellPadding));
    // The first sort mark shows the PPID column in ascending order, which matches m_sortColumn and
    // m_ascending.
    m_header->SetSortMark(m_sortColumn, m_ascending);

    auto *controls = new QHBoxLayout;
    controls->addWidget(bbtnPpStatisticReq);
    controls->addWidget(new QLabel(Tr("First PPID"), this));
    controls->addWidget(sePpFirst);
    controls->addWidget(new QLabel(Tr("Last PPID"), this));
    controls->addWidget(sePpLast);
    controls->addWidget(m_export);
    controls->addStretch(1);
    auto *progress = new QHBoxLayout;
    progress->addWidget(lblPpStatisticWait);
    progress->addWidget(pbPpStatistic, 1);
    progress->addWidget(bbtnCancelPpStatistic);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(progress);
    layout->addWidget(esgStatisticsUserPp, 1);
    // The progress controls stay hidden, and the read button enabled, until Read starts a job.
    showReading(false);

    connect(bbtnPpStatisticReq, &QPushButton::clicked, this, &TPpStatisticPage::Read);
    connect(bbtnCancelPpStatistic, &QPushButton::clicked, this, &TPpStatisticPage::Cancel);
    connect(m_header, &QHeaderView::sectionClicked, this, &TPpStatisticPage::HeaderClicked);
    OnJobProgress<TPpStatistic>(&host.Session(), this,
                                [this](const TPpStatisticProgress &progress) { ReadProgress(progress); });
    OnJobFinished<TPpStatistic>(&host.Session(), this,
                                [this](const TJobResult &result, const TPpStatisticOutcome &outcome) {
                                    ReadFinished(result, outcome);
                                });
}

TPpStatisticPage::~TPpStatisticPage() = default;

QString TPpStatisticPage::Caption() const
{
    return Tr("PP");
}

void TPpStatisticPage::Reset()
{
    // Cancel acts only on an active job. The reading state and the controls are cleared here
    // without waiting for the job's finished report.
    Cancel();
    m_reading = false;
    showReading(false);
    m_model.Clear();
}

void TPpStatisticPage::Read()
{
    TJobHost *jobs = Host().Session().Jobs();
    // The read does nothing while one is already running, without a job host, or while the host
    // already has a PP statistic job active.
    if (m_reading || !jobs || jobs->IsActive(TJobKind::PpStatistic))
        return;
    m_model.Clear();
    const auto first = std::uint16_t(sePpFirst->value());
    const auto last = std::uint16_t(sePpLast->value());
    // If the host ignores the start, the page stays idle with the model already cleared.
    if (jobs->Start(std::make_unique<TPpStatistic>(*m_data, last, first)) == TJobHost::StartResult::Ignored)
        return;
    m_reading = true;
    m_cancelled = false;
    // The upper bound is never below first, so First 10 and Last 5 give a range of 10 to 10
    // instead of an inverted bar.
    pbPpStatistic->setRange(first, std::max(first, last));
    pbPpStatistic->setValue(first);
    showReading(true);
}

void TPpStatisticPage::Cancel()
{
    if (TJobHost *jobs = Host().Session().Jobs(); jobs && jobs->IsActive(TJobKind::PpStatistic)) {
        // The flag is set before cancelling so that ReadFinished reports a cancellation rather
        // than an error.
        m_cancelled = true;
        jobs->Cancel(TJobKind::PpStatistic);
    }
}

void TPpStatisticPage::SetPpCount(int count)
{
    // A count of 5,000 becomes 4,095, and 0 becomes 1.
    sePpLast->setValue(std::clamp(count, int(TPpStatisticData::FirstPpid), int(TPpStatisticData::LastPpid)));
}

void TPpStatisticPage::showReading(bool reading)
{
    lblPpStatisticWait->setText(reading ? Tr("Reading PP statistic. Please wait...") : QString());
    lblPpStatisticWait->setVisible(reading);
    pbPpStatistic->setVisible(reading);
    bbtnCancelPpStatistic->setVisible(reading);
    bbtnPpStatisticReq->setEnabled(!reading);
}

void TPpStatisticPage::ReadProgress(const TPpStatisticProgress &progress)
{
    // Reports with an invalid PPID, or ones the model does not append, are dropped and do not move
    // the bar.
    if (!TPpStatisticData::IsValidPpid(progress.Ppid) || !m_model.AppendEntry(progress.Ppid, progress.Entry))
        return;
    // A PPID beyond the bar's maximum leaves the bar where it is.
    if (progress.Ppid <= pbPpStatistic->maximum())
        pbPpStatistic->setValue(progress.Ppid);
    // Only the newly appended last row is measured, so columns grow but never shrink during a
    // read.
    ColumnWidths::WidenToRow(*esgStatisticsUserPp, m_model.rowCount() - 1, MinColumnWidth, CellPadding);
}

void TPpStatisticPage::ReadFinished(const TJobResult &result, const TPpStatisticOutcome &)
{
    m_reading = false;
    showReading(false);
    // A successful read shows no message. exchange also clears m_cancelled, ready for the next
    // read.
    if (!result.Succeeded)
        Host().ShowStatusMessage(std::exchange(m_cancelled, false) ? Tr("PP statistic read cancelled")
                                                                   : Tr("PP statistic read error"),
                                 TPageHost::ToStatusBar);
    // The rows came in PPID order; show them in the order the arrow says.
    m_model.sort(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TPpStatisticPage::HeaderClicked(int column)
{
    // Clicks outside the model's columns are ignored.
    if (column < 0 || column >= TPpStatisticModel::ColumnCount)
        return;
    // Clicking the current column flips its direction; a new column keeps the current direction.
    // For example, PPID ascending becomes descending, and a later click on another column sorts it
    // descending too.
    if (column == m_sortColumn)
        m_ascending = !m_ascending;
    m_sortColumn = column;
    m_model.sort(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_header->SetSortMark(m_sortColumn, m_ascending);
}
