/*
 * Shows TPpStatisticData as a Qt table. m_data holds copies of the reported entries and m_rows
 * lists the shown PPIDs, so a view row maps to a PPID through m_rows and to its entry through
 * m_data. AppendEntry inserts or refreshes a row. sort asks m_data to rank the entries, then
 * reorders m_rows with RankedRows and moves persistent indexes along. Display texts are formatted
 * here, while UserRole hands out the raw values.
 */
#include "data/PpStatisticModel.h"

#include "data/RankedRows.h"
#include "foundation/Translation.h"

#include <array>
#include <stdexcept>

namespace {

// These are only marked for translation: Tr runs when a header is shown, and the untranslated text
// serves as the UserRole key. The order follows the Column enum; GroupName tells apart the two
// Incoming and the two Outgoing headers.
constexpr std::array<const char *, TPpStatisticModel::ColumnCount> Headers {
    TrNoop("PPID"),     TrNoop("Local Number (DN)"),   TrNoop("Name"),          TrNoop("Incoming"),
    TrNoop("Outgoing"), TrNoop("Completed"),           TrNoop("Cancelled"),     TrNoop("Incoming"),
    TrNoop("Outgoing"), TrNoop("Cancelled Handovers"), TrNoop("Dropped Calls"),
};

} // namespace

TPpStatisticModel::TPpStatisticModel(QObject *parent) : QAbstractTableModel(parent) { }

bool TPpStatisticModel::AppendEntry(std::uint16_t ppid, const TPpStatisticEntry &entry)
{
    if (!TPpStatisticData::IsValidPpid(ppid))
        throw std::out_of_range("PPID out of range");
    if (entry.Empty)
        return false;
    // RowOf returns the row count when the PPID is not shown. Example: with rows {5, 9}, PPID 9
    // gives 1 and updates that row, while PPID 12 gives 2 and is appended.
    const int shown = RankedRows::RowOf(m_rows, ppid);
    if (shown < rowCount()) {
        m_data.SetEntry(ppid, entry);
        emit dataChanged(index(shown, 0), index(shown, ColumnCount - 1));
        return true;
    }
    beginInsertRows({}, rowCount(), rowCount());
    // Stored between begin and end so the view finds the entry when the insert is announced.
    m_data.SetEntry(ppid, entry);
    m_rows.push_back(ppid);
    endInsertRows();
    return true;
}

void TPpStatisticModel::Clear()
{
    beginResetModel();
    m_data.Clear();
    m_rows.clear();
    endResetModel();
}

QString TPpStatisticModel::PpidText(std::uint16_t ppid)
{
    // Example: PPID 300 gives "0300/0x012C".
    return QString::asprintf("%.4d/0x%.4X", int(ppid), unsigned(ppid));
}

QString TPpStatisticModel::RateText(double rate)
{
    // Example: 12.34 gives "12.3 %".
    return QString::asprintf("%.1f %%", rate);
}

const char *TPpStatisticModel::GroupName(int column)
{
    switch (column) {
    case IncomingCallsColumn:
    case OutgoingCallsColumn:
        return TrNoop("Calls");
    case HandoversCompletedColumn:
    case HandoversCancelledColumn:
        return TrNoop("Handover");
    case DroppedIncomingColumn:
    case DroppedOutgoingColumn:
        return TrNoop("Dropped Calls");
    default:
        return "";
    }
}

QString TPpStatisticModel::GroupHeader(int column)
{
    const char *name = GroupName(column);
    // An empty name returns an empty string without passing "" to translation.
    return *name ? Tr(name) : QString();
}

int TPpStatisticModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TPpStatisticModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPpStatisticModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)
        || (role != Qt::DisplayRole && role != Qt::UserRole))
        return {};
    const TPpStatisticEntry &entry = EntryAt(index.row());
    const QVariant raw = RawValue(entry, index.column());
    if (role == Qt::UserRole)
        return raw;
    switch (index.column()) {
    case PpidColumn:
        // The text comes from the row's PPID in m_rows, not from the record.
        return PpidText(PpidAt(index.row()));
    case CancelledHandoverRateColumn:
    case DroppedCallRateColumn:
        return RateText(raw.toDouble());
    default:
        // Plain decimal: a view would group the digits by locale.
        return raw.toString();
    }
}

QVariant TPpStatisticModel::RawValue(const TPpStatisticEntry &entry, int column)
{
    const TPpStatisticRecord &record = entry.Statistic;
    switch (column) {
    case PpidColumn:
        return int(record.Ppid);
    case LocalNumberColumn:
        return record.LocalNumber.toQString();
    case NameColumn:
        return record.Name.toQString();
    case IncomingCallsColumn:
        return record.IncomingCalls;
    case OutgoingCallsColumn:
        return record.OutgoingCalls;
    case HandoversCompletedColumn:
        return record.HandoversCompleted;
    case HandoversCancelledColumn:
        return record.HandoversCancelled;
    case DroppedIncomingColumn:
        return record.DroppedIncoming;
    case DroppedOutgoingColumn:
        return record.DroppedOutgoing;
    case CancelledHandoverRateColumn:
        return entry.CancelledHandoverRate;
    default:
        return entry.DroppedCallRate;
    }
}

QVariant TPpStatisticModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::UserRole) || section < 0
        || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const char *header = Headers[std::size_t(section)];
    return role == Qt::UserRole ? QString::fromLatin1(header) : Tr(header);
}

void TPpStatisticModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, VerticalSortHint);
    // m_data only gains non-empty entries through AppendEntry, so this ranks exactly the shown
    // rows and every one of them gets a rank.
    m_data.Sort(column);
    const auto ordered = RankedRows::Ordered(
        m_rows, [this](std::uint16_t ppid) { return m_data.entry(ppid).SortPosition; }, order);
    QModelIndexList moved;
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex &from : persistent)
        moved.push_back(index(RankedRows::RowOf(ordered, m_rows[std::size_t(from.row())]), from.column()));
    changePersistentIndexList(persistent, moved);
    m_rows = ordered;
    emit layoutChanged({}, VerticalSortHint);
}
