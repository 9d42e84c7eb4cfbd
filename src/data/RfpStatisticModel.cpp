#include "data/RfpStatisticModel.h"

#include "data/RankedRows.h"
#include "foundation/Translation.h"

#include <array>

namespace {

constexpr std::array<const char *, TRfpStatisticModel::ColumnCount> Headers {
    "RFP",
    "RPN",
    "Status",
    "Sync Errors",
    "Times Reset",
    "Completed",
    "Cancelled",
    "Completed",
    "Cancelled",
    "Cancel Handover Rate",
    "Active Calls Now",
    "Total Number Of Calls",
    "Number Of Dropped Calls",
    "Dropped Call Rate",
    "Times Busy",
    "0-3 sec",
    "4-8 sec",
    "9-15 sec",
    "16-45 sec",
    "46-120 sec",
    "121-300 sec",
    "> 300 sec",
};

} // namespace

TRfpStatisticModel::TRfpStatisticModel(QObject *parent) : QAbstractTableModel(parent) { }

bool TRfpStatisticModel::AppendEntry(std::uint16_t rfpNumber, const TRfpStatisticEntry &entry)
{
    if (!TRfpStatisticData::IsValidRfpNumber(rfpNumber))
        throw std::out_of_range("RFP number out of range");
    if (entry.Empty)
        return false;
    const int shown = RankedRows::RowOf(m_rows, rfpNumber);
    if (shown < rowCount()) {
        m_data.SetEntry(rfpNumber, entry);
        emit dataChanged(index(shown, 0), index(shown, ColumnCount - 1));
        return true;
    }
    beginInsertRows({}, rowCount(), rowCount());
    m_data.SetEntry(rfpNumber, entry);
    m_rows.push_back(rfpNumber);
    endInsertRows();
    return true;
}

void TRfpStatisticModel::Clear()
{
    beginResetModel();
    m_data.Clear();
    m_rows.clear();
    endResetModel();
}

QString TRfpStatisticModel::RateText(double rate)
{
    return QString::asprintf("%.1f%%", rate);
}

QString TRfpStatisticModel::GroupHeader(int column)
{
    if (column == CompletedFromColumn || column == CancelledFromColumn)
        return Tr("Handover (from)");
    if (column == CompletedToColumn || column == CancelledToColumn)
        return Tr("Handover (to)");
    if (column >= FirstBusyPeriodColumn && column < ColumnCount)
        return Tr("Number Of Busy Periods");
    return {};
}

int TRfpStatisticModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TRfpStatisticModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRfpStatisticModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)
        || (role != Qt::DisplayRole && role != Qt::UserRole))
        return {};
    const TRfpStatisticEntry &entry = EntryAt(index.row());
    const QVariant raw = RawValue(entry, index.column());
    if (role == Qt::UserRole)
        return raw;
    switch (index.column()) {
    case StatusColumn:
        return raw.toInt() != 0 ? Tr("Connected") : Tr("Not connected");
    case CancelHandoverRateColumn:
    case DroppedCallRateColumn:
        return RateText(raw.toDouble());
    default:
        // Plain decimal: a view would group the digits by locale.
        return raw.toString();
    }
}

QVariant TRfpStatisticModel::RawValue(const TRfpStatisticEntry &entry, int column)
{
    const TRfpStatisticRecord &plain = entry.Statistic;
    const TExtendRfpStatisticRecord &extended = entry.Extended;
    switch (column) {
    case RfpColumn:
        return int(plain.RfpNumber);
    case RpnColumn:
        return int(entry.rpn());
    case StatusColumn:
        return int(plain.LinkUp);
    case SyncErrorsColumn:
        return plain.SyncErrors;
    case TimesResetColumn:
        return plain.TimesReset;
    case CompletedFromColumn:
        return plain.HandoversCompletedFrom;
    case CancelledFromColumn:
        return plain.HandoversCancelledFrom;
    case CompletedToColumn:
        return extended.HandoversCompletedTo;
    case CancelledToColumn:
        return extended.HandoversCancelledTo;
    case CancelHandoverRateColumn:
        return entry.cancelHandoverRate();
    case ActiveCallsColumn:
        return int(plain.ActiveCalls);
    case TotalCallsColumn:
        return plain.TotalCalls;
    case DroppedCallsColumn:
        return extended.DroppedCalls;
    case DroppedCallRateColumn:
        return entry.droppedCallRate();
    case TimesBusyColumn:
        return plain.TimesBusy;
    default:
        return extended.BusyPeriods.at(std::size_t(column - FirstBusyPeriodColumn));
    }
}

QVariant TRfpStatisticModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return Tr(Headers[std::size_t(section)]);
}

void TRfpStatisticModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, VerticalSortHint);
    m_data.Sort(column);
    const auto ordered = RankedRows::Ordered(
        m_rows, [this](std::uint16_t number) { return m_data.entry(number).SortPosition; }, order);
    QModelIndexList moved;
    const QModelIndexList persistent = persistentIndexList();
    for (const QModelIndex &from : persistent)
        moved.push_back(index(RankedRows::RowOf(ordered, m_rows[std::size_t(from.row())]), from.column()));
    changePersistentIndexList(persistent, moved);
    m_rows = ordered;
    emit layoutChanged({}, VerticalSortHint);
}
