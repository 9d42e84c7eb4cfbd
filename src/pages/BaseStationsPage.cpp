/*
 * Builds the Base Stations page: a table view over m_model listing the RFPs, buttons that start a
 * TRfpConfig read job or a TRfpWriteConfig write job, and a context menu for one row. That menu
 * edits the row's region and slot, copies them to all rows, or sends single-RFP write and reset
 * requests. m_job is set only through showBusy; it records which job this page started, blocks new
 * jobs and tells onWriteAnswer whether confirms belong to the write job. Job reports arrive
 * through session callbacks, and confirms for single-RFP requests arrive through the handlers set
 * up in registerHandlers. Menu edits change only the model until a write sends them.
 */
#include "pages/BaseStationsPage.h"

#include "events/EventMessagesGateway.h"
#include "events/SharedEventDataGateway.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/RfpConfig.h"
#include "jobs/RfpWriteConfig.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "widgets/GridExport.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {
constexpr int CellPadding = 10;
constexpr int TitleWidth = 36;

// A code sent in requests, paired with untranslated text that is translated when the menu is
// built.
struct Choice
{
    std::uint8_t Code;
    const char *Text;
};
// China is not offered.
constexpr std::array<Choice, 4> Regions {
    {{0, TrNoop("Europe")}, {2, TrNoop("South America")}, {3, TrNoop("Taiwan")}, {4, TrNoop("USA")}}};
// Slot codes 0 to 2, the same range SlotKnown accepts.
constexpr std::array<Choice, 3> Slots {{{0, TrNoop("Even")}, {1, TrNoop("Odd")}, {2, TrNoop("Follow RFP")}}};

// Known means a valid status and a band from 0 to 4; this includes 1, which the Region menu does
// not offer.
bool RegionKnown(const TRfpInfoDetails &details)
{
    return details.FreqBandStatus == TRfpInfoDetails::StatusValid && details.FreqBand <= 4;
}

bool SlotKnown(const TRfpInfoDetails &details)
{
    // Example: slot 2 with a valid status is known, while slot 3 or any non-valid status is not.
    return details.TimeSlotStatus == TRfpInfoDetails::StatusValid && details.TimeSlot <= 2;
}

void UpdateError(TRfpInfoDetails &details)
{
    // Error follows the two statuses only, not the values. A valid status with band 7 sets no
    // error, although RegionKnown is false for it.
    details.Error = details.FreqBandStatus != TRfpInfoDetails::StatusValid
        || details.TimeSlotStatus != TRfpInfoDetails::StatusValid;
}
} // namespace

TBaseStationsPage::TBaseStationsPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsBaseStations"), parent)
{
    auto *group = new QGroupBox(Tr(" RFP Configurations "), this);
    bbtnReadAllRfp = new QPushButton(Tr("Read All"), group);
    bbtnReadAllRfp->setObjectName(QStringLiteral("bbtnReadAllRfp"));
    bbtnWriteAllRfp = new QPushButton(Tr("Write All"), group);
    bbtnWriteAllRfp->setObjectName(QStringLiteral("bbtnWriteAllRfp"));
    lblRfpProgress = new QLabel(group);
    lblRfpProgress->setObjectName(QStringLiteral("lblRfpProgress"));
    pbRfp = new QProgressBar(group);
    pbRfp->setObjectName(QStringLiteral("pbRfp"));
    bbtnCancelRfp = new QPushButton(Tr("Cancel"), group);
    bbtnCancelRfp->setObjectName(QStringLiteral("bbtnCancelRfp"));

    sgRfpInfo = new QTableView(group);
    sgRfpInfo->setObjectName(QStringLiteral("sgRfpInfo"));
    sgRfpInfo->setModel(&m_model);
    sgRfpInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgRfpInfo->setSelectionMode(QAbstractItemView::SingleSelection);
    sgRfpInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgRfpInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    sgRfpInfo->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels.
    sgRfpInfo->verticalHeader()->setDefaultSectionSize(sgRfpInfo->fontMetrics().height() + 6);

    PopupMenuRfpConfig = new QMenu(this);
    PopupMenuRfpConfig->setObjectName(QStringLiteral("PopupMenuRfpConfig"));
    actTitle = PopupMenuRfpConfig->addAction(QString());
    actTitle->setEnabled(false);
    PopupMenuRfpConfig->addSeparator();
    QMenu *region = PopupMenuRfpConfig->addMenu(Tr("Region"));
    region->setObjectName(QStringLiteral("mnuRegion"));
    for (const Choice &choice : Regions)
        region->addAction(Tr(choice.Text), this, [this, code = choice.Code] { SetRegion(code); });
    QMenu *slot = PopupMenuRfpConfig->addMenu(Tr("Slot"));
    slot->setObjectName(QStringLiteral("mnuSlot"));
    for (const Choice &choice : Slots)
        slot->addAction(Tr(choice.Text), this, [this, code = choice.Code] { SetSlot(code); });
    actUseOnAll = PopupMenuRfpConfig->addAction(QString(), this, &TBaseStationsPage::UseOnAll);
    actUseOnAll->setObjectName(QStringLiteral("actUseOnAll"));
    PopupMenuRfpConfig->addSeparator();
    PopupMenuRfpConfig
        ->addAction(Tr("Write Region/Slot to single RFP"), this, &TBaseStationsPage::WriteSingle)
        ->setObjectName(QStringLiteral("actWriteSingle"));
    PopupMenuRfpConfig->addAction(Tr("Reset single RFP"), this, &TBaseStationsPage::ResetSingle)
        ->setObjectName(QStringLiteral("actResetSingle"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbtnReadAllRfp);
    buttons->addWidget(bbtnWriteAllRfp);
    buttons->addWidget(lblRfpProgress);
    buttons->addWidget(pbRfp, 1);
    buttons->addWidget(bbtnCancelRfp);
    buttons->addStretch();
    auto *inner = new QVBoxLayout(group);
    inner->addLayout(buttons);
    inner->addWidget(sgRfpInfo, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    showBusy(Job::None, QString());
    resizeColumns();

    connect(bbtnReadAllRfp, &QPushButton::clicked, this, &TBaseStationsPage::ReadAll);
    connect(bbtnWriteAllRfp, &QPushButton::clicked, this, &TBaseStationsPage::WriteAll);
    connect(bbtnCancelRfp, &QPushButton::clicked, this, &TBaseStationsPage::CancelJob);
    // A right-click on a row shows the RFP menu. Anywhere else, or when PopupFor refuses, the grid
    // export menu is shown if the view has one.
    connect(sgRfpInfo, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = sgRfpInfo->indexAt(position);
        const QPoint global = sgRfpInfo->viewport()->mapToGlobal(position);
        if (QMenu *menu = index.isValid() ? PopupFor(index.row()) : nullptr)
            menu->popup(global);
        else if (TGridExport *grid = TGridExport::Of(*sgRfpInfo))
            grid->PopupAt(global);
    });
    OnJobProgress<TRfpConfig>(&host.Session(), this,
                              [this](const TRfpConfigProgress &progress) { ReadProgress(progress); });
    OnJobFinished<TRfpConfig>(&host.Session(), this,
                              [this](const TJobResult &result, const TRfpConfigOutcome &outcome) {
                                  ReadFinished(result, outcome);
                              });
    OnJobProgress<TRfpWriteConfig>(&host.Session(), this,
                                   [this](const TRfpWriteProgress &progress) { WriteProgress(progress); });
    OnJobFinished<TRfpWriteConfig>(&host.Session(), this,
                                   [this](const TJobResult &result, const TRfpWriteOutcome &outcome) {
                                       WriteFinished(result, outcome);
                                   });
    // Handlers are registered once, here, for as long as the page exists.
    registerHandlers();
}

QString TBaseStationsPage::Caption() const
{
    return Tr("Base Stations");
}

void TBaseStationsPage::registerHandlers()
{
    TEventHandlers &handlers = Host().EventHandlers();
    handlers.SetFamily<TRfpManagementEventGateway>(QStringLiteral("ProcessRfpManagementNdu"),
                                                   TEventHandlers::Unlisted::Ignored);
    // The hardware PCS answer is only traced.
    handlers.On<TRFPHwPcsReadCfm>(this, [this](const TRFPHwPcsReadCfm &confirm) {
        Host().AddTraceLine(Tr("RFP: %1 - HW PCS: %2 (Error Code: %3)")
                                .arg(confirm.Rfp)
                                .arg(confirm.Pcs.toQString(),
                                     SharedEventDataGateway::RfpManagementStatusToStr(confirm.Status)));
    });
    // The answers to the single-RFP actions; the write job examines its own.
    handlers.On<TRFPFreqBandWriteCfm>(this, [this](const TRFPFreqBandWriteCfm &confirm) {
        // The name is passed untranslated and translated in onWriteAnswer.
        onWriteAnswer(confirm, TrNoop("frequency band"));
    });
    handlers.On<TRFPTimeslotWriteCfm>(
        this, [this](const TRFPTimeslotWriteCfm &confirm) { onWriteAnswer(confirm, TrNoop("time slot")); });
    handlers.On<TRFPResetCfm>(this, [this](const TRFPResetCfm &confirm) {
        // A reset confirm is reported whether or not a job runs.
        if (confirm.Status == TRfpInfoDetails::StatusValid)
            Host().ShowStatusMessage(Tr("RFP %1 reset").arg(confirm.Rfp), TPageHost::ToStatusBar);
        else
            Host().ShowError(
                Tr("RFP %1: reset: %2").arg(confirm.Rfp).arg(TRfpInfoDetails::StatusText(confirm.Status)));
    });
}

void TBaseStationsPage::onWriteAnswer(const TRfpWriteAnswer &answer, const char *what)
{
    // While this page's write job runs, its confirms are left to the job, so single-RFP messages
    // are not shown for them.
    if (m_job == Job::Write)
        return;
    if (answer.Status == TRfpInfoDetails::StatusValid)
        Host().ShowStatusMessage(Tr("RFP %1: %2 written").arg(answer.Rfp).arg(Tr(what)),
                                 TPageHost::ToStatusBar);
    else
        Host().ShowError(
            Tr("RFP %1: %2: %3").arg(answer.Rfp).arg(Tr(what), TRfpInfoDetails::StatusText(answer.Status)));
}

void TBaseStationsPage::Reset()
{
    CancelJob();
    showBusy(Job::None, QString());
    m_model.SetInfo(TRfpInfo());
    resizeColumns();
}

void TBaseStationsPage::showBusy(Job job, const QString &text)
{
    m_job = job;
    // m_job being Job::None is the only idle state; Read and Write return to it.
    const bool busy = job != Job::None;
    lblRfpProgress->setText(text);
    lblRfpProgress->setVisible(busy);
    pbRfp->setVisible(busy);
    bbtnCancelRfp->setVisible(busy);
    bbtnReadAllRfp->setEnabled(!busy);
    bbtnWriteAllRfp->setEnabled(!busy);
    // A range of 0 to 0 shows an indeterminate bar until a progress report with a count sets the
    // real range.
    if (busy)
        pbRfp->setRange(0, 0);
}

void TBaseStationsPage::ReadAll()
{
    TJobHost *jobs = Host().Session().Jobs();
    // Either job kind being active blocks the start, so a read and a write never run together,
    // whoever started them.
    if (m_job != Job::None || !jobs || jobs->IsActive(TJobKind::RfpConfig)
        || jobs->IsActive(TJobKind::RfpWriteConfig))
        return;
    // The list is emptied before the read starts, so rows from an earlier read do not stay next to
    // new ones.
    m_model.SetInfo(TRfpInfo());
    if (jobs->Start(std::make_unique<TRfpConfig>()) == TJobHost::StartResult::Ignored)
        return;
    showBusy(Job::Read, Tr("Reading RFP configurations. Please wait..."));
}

void TBaseStationsPage::WriteAll()
{
    if (m_job != Job::None)
        return;
    // An empty list means no read has filled the model, so there is nothing to write.
    if (m_model.Info().Count() == 0) {
        Host().ShowError(Tr("There is no data to parse. Please read from system first!"));
        return;
    }
    TJobHost *jobs = Host().Session().Jobs();
    if (!jobs || jobs->IsActive(TJobKind::RfpConfig) || jobs->IsActive(TJobKind::RfpWriteConfig))
        return;
    auto job = std::make_unique<TRfpWriteConfig>();
    // The job receives the model's list as it stands now; later edits need another write.
    job->CopyListFrom(m_model.Info());
    if (jobs->Start(std::move(job)) == TJobHost::StartResult::Ignored)
        return;
    showBusy(Job::Write, Tr("Writing RFP configurations. Please wait..."));
}

void TBaseStationsPage::CancelJob()
{
    TJobHost *jobs = Host().Session().Jobs();
    if (!jobs)
        return;
    // Cancels whichever of the two jobs is active and does not change m_job itself.
    for (const TJobKind kind : {TJobKind::RfpConfig, TJobKind::RfpWriteConfig})
        if (jobs->IsActive(kind))
            jobs->Cancel(kind);
}

void TBaseStationsPage::ReadProgress(const TRfpConfigProgress &progress)
{
    // A report with a count of 0 leaves the bar indeterminate. Example: Count 12 and Done 3 show 3
    // of 12.
    if (progress.Count > 0) {
        pbRfp->setRange(0, progress.Count);
        pbRfp->setValue(progress.Done);
    }
}

void TBaseStationsPage::ReadFinished(const TJobResult &result, const TRfpConfigOutcome &outcome)
{
    showBusy(Job::None, QString());
    // On failure the model is not filled.
    if (!result.Succeeded) {
        // A list read in part would offer guessed values to the write.
        Host().ShowStatusMessage(Tr("RFP Config Error"), TPageHost::ToStatusBar);
        if (!result.Reason.isEmpty())
            Host().AddTraceLine(Tr("RFP Config Error: %1").arg(result.Reason));
        return;
    }
    m_model.SetInfo(outcome.List);
    resizeColumns();
    Host().ShowStatusMessage(Tr("RFP Config Success"), TPageHost::ToStatusBar);
}

void TBaseStationsPage::WriteProgress(const TRfpWriteProgress &progress)
{
    // Uses the same rule as ReadProgress: a count of 0 keeps the indeterminate bar.
    if (progress.Count > 0) {
        pbRfp->setRange(0, progress.Count);
        pbRfp->setValue(progress.Done);
    }
}

void TBaseStationsPage::WriteFinished(const TJobResult &result, const TRfpWriteOutcome &outcome)
{
    // The error dialog lists each refusal on its own line; when there are none, it shows the job's
    // reason.
    showBusy(Job::None, QString());
    if (!result.Succeeded) {
        Host().ShowStatusMessage(Tr("RFP Write Config Error"), TPageHost::ToStatusBar);
        // Each refusal by name; otherwise why the job stopped.
        Host().ShowError(outcome.Refusals.isEmpty() ? Tr("RFP Write Config Error: %1").arg(result.Reason)
                                                    : outcome.Refusals.join(QLatin1Char('\n')));
        return;
    }
    // Skipped counts RFPs the job left out because their region and slot were not read; it is
    // reported as part of a success.
    if (outcome.Skipped > 0)
        Host().ShowStatusMessage(
            Tr("RFP Write Config Success; %1 RFPs left out: region and slot not read").arg(outcome.Skipped),
            TPageHost::ToStatusBar);
    else
        Host().ShowStatusMessage(Tr("RFP Write Config Success"), TPageHost::ToStatusBar);
}

void TBaseStationsPage::resizeColumns()
{
    // Each column is as wide as the wider of its header and its widest cell, plus CellPadding.
    const QFontMetrics metrics = sgRfpInfo->fontMetrics();
    for (int column = 0; column < TRfpInfoModel::ColumnCount; ++column) {
        int width = metrics.horizontalAdvance(m_model.headerData(column, Qt::Horizontal).toString());
        for (int row = 0; row < m_model.rowCount(); ++row)
            width = std::max(width, metrics.horizontalAdvance(m_model.index(row, column).data().toString()));
        sgRfpInfo->setColumnWidth(column, width + CellPadding);
    }
}

QMenu *TBaseStationsPage::PopupFor(int row)
{
    // Refused for rows outside the model. The row is stored for the menu items, which act after
    // the menu closes.
    if (row < 0 || row >= m_model.rowCount())
        return nullptr;
    m_popupRow = row;
    const TRfpInfoDetails &details = m_model.Info().at(std::size_t(row));
    actTitle->setText(Tr("RFP %1").arg(details.RfpNumber).leftJustified(TitleWidth));
    // Copying to all rows is offered only when both values are known. An unknown value is shown as
    // the word Unknown rather than a code.
    const bool known = RegionKnown(details) && SlotKnown(details);
    const QString unknown = Tr("Unknown");
    actUseOnAll->setText(
        Tr("Change all RFP's to %1/%2")
            .arg(RegionKnown(details) ? TRfpInfoDetails::FreqBandText(details.FreqBand) : unknown,
                 SlotKnown(details) ? TRfpInfoDetails::TimeSlotText(details.TimeSlot) : unknown));
    actUseOnAll->setEnabled(known);
    return PopupMenuRfpConfig;
}

void TBaseStationsPage::changeRow(const std::function<void(TRfpInfoDetails &)> &change)
{
    // Checks the row again, since the model may have been emptied or refilled after the menu
    // opened.
    if (m_popupRow < 0 || m_popupRow >= m_model.rowCount())
        return;
    // Works on a copy of the row: the change is applied, Error recomputed, and the result stored
    // back through SetDetails so the view updates.
    TRfpInfoDetails details = m_model.Info().at(std::size_t(m_popupRow));
    change(details);
    UpdateError(details);
    m_model.SetDetails(m_popupRow, details);
    resizeColumns();
}

// A value the user sets is known from then on, so the write sends it.
void TBaseStationsPage::SetRegion(std::uint8_t band)
{
    changeRow([band](TRfpInfoDetails &details) {
        details.FreqBand = band;
        details.FreqBandStatus = TRfpInfoDetails::StatusValid;
    });
}

void TBaseStationsPage::SetSlot(std::uint8_t slot)
{
    changeRow([slot](TRfpInfoDetails &details) {
        details.TimeSlot = slot;
        details.TimeSlotStatus = TRfpInfoDetails::StatusValid;
    });
}

void TBaseStationsPage::UseOnAll()
{
    // Checks the row again, since the model may have changed after the menu opened.
    if (m_popupRow < 0 || m_popupRow >= m_model.rowCount())
        return;
    const TRfpInfoDetails source = m_model.Info().at(std::size_t(m_popupRow));
    // Both values are checked again because the source row may have changed after the item was
    // enabled.
    if (!RegionKnown(source) || !SlotKnown(source))
        return;
    // Every row, the source included, gets both values with valid statuses, and Error is
    // recomputed for each row.
    for (int row = 0; row < m_model.rowCount(); ++row) {
        TRfpInfoDetails details = m_model.Info().at(std::size_t(row));
        details.FreqBand = source.FreqBand;
        details.FreqBandStatus = TRfpInfoDetails::StatusValid;
        details.TimeSlot = source.TimeSlot;
        details.TimeSlotStatus = TRfpInfoDetails::StatusValid;
        UpdateError(details);
        m_model.SetDetails(row, details);
    }
    resizeColumns();
}

void TBaseStationsPage::WriteSingle()
{
    if (m_popupRow < 0 || m_popupRow >= m_model.rowCount())
        return;
    const TRfpInfoDetails &details = m_model.Info().at(std::size_t(m_popupRow));
    const bool band = RegionKnown(details);
    const bool slot = SlotKnown(details);
    // A value that could not be read is never sent as a guess.
    if (!band && !slot) {
        Host().ShowError(
            Tr("RFP %1: region and time slot are unknown; choose them first.").arg(details.RfpNumber));
        return;
    }
    const auto &rfps = Host().Session().Gateway().family<TRfpManagementEventGateway>();
    if (band)
        Host().SendNdu(rfps.RFPFreqBandWriteReq(details.RfpNumber, details.FreqBand));
    if (slot)
        Host().SendNdu(rfps.RFPTimeslotWriteReq(details.RfpNumber, details.TimeSlot));
}

void TBaseStationsPage::ResetSingle()
{
    if (m_popupRow < 0 || m_popupRow >= m_model.rowCount())
        return;
    const TRfpInfoDetails &details = m_model.Info().at(std::size_t(m_popupRow));
    // The confirm is reported by the TRFPResetCfm handler in registerHandlers.
    Host().SendNdu(
        Host().Session().Gateway().family<TRfpManagementEventGateway>().RFPResetReq(details.RfpNumber));
}
