/*
 * Shows the RFP statistics as a Qt table. AppendEntry copies a reported entry into the model's own
 * TRfpStatisticData and records its RFP number in m_rows, which maps each view row to a number.
 * data and headerData read through that mapping, take the raw value from RawValue and format it
 * only for the display role. sort lets the data table rank every entry that is not empty, reorders
 * m_rows by those ranks and moves persistent indexes to follow their RFP.
 */
#include "data/RfpStatisticModel.h"

#include "data/RankedRows.h"
#include "foundation/Translation.h"

#include <array>

namespace {

// Indexed by column. The from and to handover columns share "Completed" and "Cancelled", and
// GroupHeader tells them apart. TrNoop only marks the texts; they are translated when shown.
constexpr std::array<const char *, TRfpStatisticModel::ColumnCount> Headers {
    TrNoop("RFP"),
    TrNoop("RPN"),
    TrNoop("Status"),
    TrNoop("Sync Errors"),
    TrNoop("Times Reset"),
    TrNoop("Completed"),
    TrNoop("Cancelled"),
    TrNoop("Completed"),
    TrNoop("Cancelled"),
    TrNoop("Cancel Handover Rate"),
    TrNoop("Active Calls Now"),
    TrNoop("Total Number Of Calls"),
    TrNoop("Number Of Dropped Calls"),
    TrNoop("Dropped Call Rate"),
    TrNoop("Times Busy"),
    TrNoop("0-3 sec"),
    TrNoop("4-8 sec"),
    TrNoop("9-15 sec"),
    TrNoop("16-45 sec"),
    TrNoop("46-120 sec"),
    TrNoop("121-300 sec"),
    TrNoop("> 300 sec"),
};

} // namespace

TRfpStatisticModel::TRfpStatisticModel(QObject *parent) : QAbstractTableModel(parent) { }

bool TRfpStatisticModel::AppendEntry(std::uint16_t rfpNumber, const TRfpStatisticEntry &entry)
{
    if (!TRfpStatisticData::IsValidRfpNumber(rfpNumber))
        throw std::out_of_range("RFP number out of range");
    if (entry.Empty)
        return false;
    // A result below rowCount() is the row already showing this RFP. That row is updated in place,
    // so an RFP never gets a second row.
    const int shown = RankedRows::RowOf(m_rows, rfpNumber);
    if (shown < rowCount()) {
        m_data.SetEntry(rfpNumber, entry);
        emit dataChanged(index(shown, 0), index(shown, ColumnCount - 1));
        return true;
    }
    // The entry copy and the new number both go in between begin and end, so a view never sees a
    // row without its entry.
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

const char *TRfpStatisticModel::GroupName(int column)
{
    if (column == CompletedFromColumn || column == CancelledFromColumn)
        return TrNoop("Handover (from)");
    if (column == CompletedToColumn || column == CancelledToColumn)
        return TrNoop("Handover (to)");
    if (column >= FirstBusyPeriodColumn && column < ColumnCount)
        return TrNoop("Number Of Busy Periods");
    return "";
}

QString TRfpStatisticModel::GroupHeader(int column)
{
    const char *name = GroupName(column);
    // An empty group name gives a null string rather than a translation of "".
    return *name ? Tr(name) : QString();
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
        // Any non-zero LinkUp counts as connected.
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
        // Unsigned counters go into the variant as unsigned numbers; the narrow fields go in as
        // int.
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
    // Vertical headers, other roles and sections outside the columns fall back to the base class.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::UserRole) || section < 0
        || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const char *header = Headers[std::size_t(section)];
    return role == Qt::UserRole ? QString::fromLatin1(header) : Tr(header);
}

void TRfpStatisticModel::sort(int column, Qt::SortOrder order)
{
    // Checking here keeps m_data.Sort from throwing ESortingIndexError, since ColumnCount equals
    // its SortColumnCount.
    if (column < 0 || column >= ColumnCount)
        return;
    emit layoutAboutToBeChanged({}, VerticalSortHint);
    m_data.Sort(column);
    // The ranking read here is the one m_data.Sort has just written; Ordered applies the requested
    // order to it.
    const auto ordered = RankedRows::Ordered(
        m_rows, [this](std::uint16_t number) { return m_data.entry(number).SortPosition; }, order);
    QModelIndexList moved;
    const QModelIndexList persistent = persistentIndexList();
    // Each persistent index looks up its RFP in the old m_rows and moves to that RFP's row in the
    // new order, keeping its column. This loop must run before m_rows is replaced.
    for (const QModelIndex &from : persistent)
        moved.push_back(index(RankedRows::RowOf(ordered, m_rows[std::size_t(from.row())]), from.column()));
    changePersistentIndexList(persistent, moved);
    m_rows = ordered;
    emit layoutChanged({}, VerticalSortHint);
}
