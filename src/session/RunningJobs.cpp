/*
 * Table model of the session's jobs with at most one row per job kind. Bind forwards the session's
 * job signals to Started, Waiting, Progressed, Ended and Clear, and sends cancelRequested back to
 * the session's job host. Started and Waiting add a row or reset the existing one. Progressed
 * turns the job's QVariant progress into a percentage and text through Describe. Ended removes the
 * row and Clear empties the table. data exposes the name or the text for display, and the
 * percentage and kind through the custom roles.
 */
#include "session/RunningJobs.h"

#include "foundation/Translation.h"
#include "jobs/AnalogueConfig.h"
#include "jobs/ConfigApply.h"
#include "jobs/ConfigExport.h"
#include "jobs/FlashLoader.h"
#include "jobs/InstallationSummary.h"
#include "jobs/JobHost.h"
#include "jobs/PpStatistic.h"
#include "jobs/RfpConfig.h"
#include "jobs/RfpStatisticReader.h"
#include "jobs/RfpWriteConfig.h"
#include "jobs/StartupTest.h"
#include "jobs/SystemConfig.h"
#include "jobs/User.h"
#include "jobs/UserDataBackup.h"
#include "session/ServerSession.h"

#include <algorithm>

namespace {

int PercentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return -1;
    // A total of zero or less yields -1 (unknown). Otherwise integer division clamped to 0..100;
    // for example, 3 of 8 gives 300 / 8 = 37.
    return int(std::clamp<qint64>(done * 100 / total, 0, 100));
}

TRunningJobs::Row Described(int percent, const QString &text)
{
    TRunningJobs::Row row;
    row.Percent = percent;
    row.Text = text;
    return row;
}

} // namespace

TRunningJobs::TRunningJobs(QObject *parent) : QAbstractTableModel(parent) { }

void TRunningJobs::Bind(TServerSession &session)
{
    connect(&session, &TServerSession::jobStarted, this, &TRunningJobs::Started);
    connect(&session, &TServerSession::jobWaiting, this, &TRunningJobs::Waiting);
    connect(&session, &TServerSession::jobProgress, this, &TRunningJobs::Progressed);
    connect(&session, &TServerSession::jobEnded, this, &TRunningJobs::Ended);
    connect(&session, &TServerSession::jobsDropped, this, &TRunningJobs::Clear);
    // Runs in the session's context. With no job host it does nothing. A firmware loader finishes
    // its current part; any other job goes through the host's Cancel.
    connect(this, &TRunningJobs::cancelRequested, &session, [&session](TJobKind kind) {
        TJobHost *jobs = session.Jobs();
        if (!jobs)
            return;
        // qobject_cast yields null when there is no job of that kind or it is not a flash loader,
        // so those fall through to the host's Cancel.
        if (auto *loader = qobject_cast<TFlashLoader *>(jobs->Job(kind)))
            loader->CancelAfterPart();
        else
            jobs->Cancel(kind);
    });
}

QString TRunningJobs::Name(TJobKind kind)
{
    switch (kind) {
    case TJobKind::StartupTest:
        return Tr("Communication test");
    case TJobKind::InstallationSummary:
        return Tr("System information");
    case TJobKind::FlashLoader:
        return Tr("Firmware transfer");
    case TJobKind::UserDataBackup:
        return Tr("User data backup or restore");
    case TJobKind::RfpConfig:
        return Tr("Reading base stations");
    case TJobKind::AnalogueConfig:
        return Tr("Analogue settings");
    case TJobKind::User:
        return Tr("Reading users");
    case TJobKind::SystemConfig:
        return Tr("Configuration report");
    case TJobKind::PpStatistic:
        return Tr("PP statistics");
    case TJobKind::RfpWriteConfig:
        return Tr("Writing base stations");
    case TJobKind::RfpStatisticReader:
        return Tr("RFP statistics");
    case TJobKind::ConfigExport:
        return Tr("Reading the configuration");
    case TJobKind::ConfigApply:
        return Tr("Writing the configuration");
    }
    // Reached only for a value outside the listed kinds, giving an empty name.
    return {};
}

TRunningJobs::Row TRunningJobs::Describe(TJobKind kind, const QVariant &progress)
{
    switch (kind) {
    case TJobKind::StartupTest:
        return Described(-1, Tr("Waiting for the server's answer"));
    case TJobKind::InstallationSummary: {
        const int stage = progress.value<int>();
        // Stages run from SystemSizeStage to SupplyStage inclusive. Being at SystemSizeStage
        // counts as one stage done, and SupplyStage as all of them.
        return Described(
            PercentOf(stage - TInstallationSummery__::SystemSizeStage + 1,
                      TInstallationSummery__::SupplyStage - TInstallationSummery__::SystemSizeStage + 1),
            Tr("Stage %1").arg(stage));
    }
    case TJobKind::FlashLoader: {
        const auto sent = progress.value<TFlashLoadProgress>();
        return Described(PercentOf(sent.BytesSent, sent.ImageSize),
                         Tr("%1 of %2 bytes").arg(sent.BytesSent).arg(sent.ImageSize));
    }
    case TJobKind::UserDataBackup: {
        const auto moved = progress.value<TUserDataBackup::Progress>();
        // A restore reports a percentage directly; a backup only counts received bytes, so its
        // percentage is unknown.
        if (moved.Direction == TUserDataBackup::Mode::Restore)
            return Described(std::clamp(moved.Value, 0, 100), Tr("%1 % sent").arg(moved.Value));
        return Described(-1, Tr("%1 bytes received").arg(moved.Value));
    }
    case TJobKind::RfpConfig: {
        const auto read = progress.value<TRfpConfigProgress>();
        return Described(PercentOf(read.Done, read.Count), Tr("%1 of %2").arg(read.Done).arg(read.Count));
    }
    case TJobKind::RfpWriteConfig: {
        const auto written = progress.value<TRfpWriteProgress>();
        return Described(PercentOf(written.Done, written.Count),
                         Tr("%1 of %2").arg(written.Done).arg(written.Count));
    }
    case TJobKind::AnalogueConfig: {
        const auto card = progress.value<TAnalogueProgress>();
        constexpr int Shelves = TAnalogueSettings::Shelves;
        constexpr int Cards = TAnalogueSettings::Cards;
        // Shelves count from 1 and cards accumulate across them. With C cards per shelf, shelf 2
        // card 3 is C + 3 of Shelves × C.
        return Described(PercentOf((card.Shelf - 1) * Cards + card.Card, Shelves * Cards),
                         Tr("Shelf %1, card %2").arg(card.Shelf).arg(card.Card));
    }
    case TJobKind::User: {
        const auto user = progress.value<TUserReadProgress>();
        return Described(PercentOf(user.Ppid, user.LastPpid),
                         Tr("PPID %1 of %2").arg(user.Ppid).arg(user.LastPpid));
    }
    case TJobKind::SystemConfig: {
        const auto read = progress.value<TSystemConfigProgress>();
        return Described(PercentOf(read.Read, read.Reads), Tr("%1 of %2").arg(read.Read).arg(read.Reads));
    }
    // These two report only the current PPID or RFP, so no percentage.
    case TJobKind::PpStatistic:
        return Described(-1, Tr("PPID %1").arg(progress.value<TPpStatisticProgress>().Ppid));
    case TJobKind::RfpStatisticReader:
        return Described(-1, Tr("RFP %1").arg(progress.value<TRfpStatisticProgress>().Rfp));
    case TJobKind::ConfigExport: {
        const auto read = progress.value<TConfigExportProgress>();
        return Described(PercentOf(read.Done, read.Total), read.Part);
    }
    case TJobKind::ConfigApply: {
        const auto written = progress.value<TConfigApplyProgress>();
        return Described(PercentOf(written.Done, written.Total), written.Unit);
    }
    }
    // Only for an unlisted kind: a default row with -1 and empty text, from which Progressed uses
    // just those two fields.
    return {};
}

int TRunningJobs::find(TJobKind kind) const
{
    const auto it
        = std::find_if(m_rows.begin(), m_rows.end(), [kind](const Row &row) { return row.Kind == kind; });
    // Returns the first match. place never adds a second row for a kind, so it is the only one.
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

void TRunningJobs::place(TJobKind kind, bool waiting)
{
    const int existing = find(kind);
    // A repeated Started or Waiting reuses the row. It resets the text to "Waiting" or empty but
    // keeps the last percentage.
    if (existing >= 0) {
        m_rows[std::size_t(existing)].Waiting = waiting;
        m_rows[std::size_t(existing)].Text = waiting ? Tr("Waiting") : QString();
        emit dataChanged(index(existing, 0), index(existing, ColumnCount - 1));
        return;
    }
    // New rows are appended, so rows keep the order in which their kinds first appeared.
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    Row row;
    row.Kind = kind;
    row.Waiting = waiting;
    row.Text = waiting ? Tr("Waiting") : QString();
    m_rows.push_back(row);
    endInsertRows();
}

void TRunningJobs::Started(int kind)
{
    place(TJobKind(kind), false);
}

void TRunningJobs::Waiting(int kind)
{
    place(TJobKind(kind), true);
}

void TRunningJobs::Progressed(int kind, const QVariant &progress)
{
    const int at = find(TJobKind(kind));
    // Progress for a kind with no row is dropped.
    if (at < 0)
        return;
    Row described = Describe(TJobKind(kind), progress);
    Row &row = m_rows[std::size_t(at)];
    row.Percent = described.Percent;
    row.Text = described.Text;
    emit dataChanged(index(at, 0), index(at, ColumnCount - 1));
}

void TRunningJobs::Ended(int kind)
{
    const int at = find(TJobKind(kind));
    if (at < 0)
        return;
    beginRemoveRows({}, at, at);
    m_rows.erase(m_rows.begin() + at);
    endRemoveRows();
}

void TRunningJobs::Clear()
{
    if (m_rows.empty())
        return;
    // One reset rather than a removal per row; an empty table emits nothing.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TRunningJobs::Cancel(int row)
{
    // Rows out of range and kinds that CanCancel refuses are ignored without a signal.
    if (row < 0 || row >= int(m_rows.size()) || !CanCancel(m_rows[std::size_t(row)].Kind))
        return;
    emit cancelRequested(m_rows[std::size_t(row)].Kind);
}

int TRunningJobs::rowCount(const QModelIndex &parent) const
{
    // Flat table: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TRunningJobs::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRunningJobs::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    // The custom roles answer for any column; display text depends on the column.
    if (role == KindRole)
        return int(row.Kind);
    if (role == PercentRole)
        return row.Percent;
    if (role != Qt::DisplayRole)
        return {};
    return index.column() == JobColumn ? Name(row.Kind) : row.Text;
}

QVariant TRunningJobs::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Every section other than JobColumn is labelled "Progress".
    return section == JobColumn ? Tr("Job") : Tr("Progress");
}
