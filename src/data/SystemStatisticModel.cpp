/*
 * Presents the last system statistic confirm as a fixed 16 by 5 Qt table model. FixedText supplies
 * labels and headers, CounterRows maps each counter row's columns to counter indices, and Cell
 * combines them. A cell with fixed text, or any cell while no statistic is held, shows that text;
 * otherwise it shows the time, rate, handover or counter value. SetStatistic and Clear replace the
 * one optional statistic and signal that the whole grid changed. data serves Cell under
 * DisplayRole and the unformatted number under UserRole.
 */
#include "data/SystemStatisticModel.h"

#include "data/StatisticRates.h"
#include "foundation/Translation.h"

#include <array>

namespace {

using Cfm = TSystemStatisticCfm;

// A counter row: its label and the counters of columns 1 to 4 (the last
// only for voice calls).
struct CounterRow
{
    const char *Label;
    std::array<int, 4> Counters;
};

// Marks a cell without a counter, such as column 4 of every row after the two voice rows.
// CounterAt also returns it outside the table.
constexpr int None = -1;

// Entry i describes grid row FirstCounterRow + i, so the eight entries fill rows 4 to 11 and their
// order must follow the rows.
constexpr std::array<CounterRow, 8> CounterRows {{
    {TrNoop("Voice Calls Incoming"),
     {Cfm::VoiceIncomingNow, Cfm::VoiceIncomingMax, Cfm::VoiceIncomingTotal, Cfm::VoiceIncomingAbnormal}},
    {TrNoop("Voice Calls Outgoing"),
     {Cfm::VoiceOutgoingNow, Cfm::VoiceOutgoingMax, Cfm::VoiceOutgoingTotal, Cfm::VoiceOutgoingAbnormal}},
    {TrNoop("Supplementary Service Calls Incoming"),
     {Cfm::ServiceIncomingNow, Cfm::ServiceIncomingMax, Cfm::ServiceIncomingTotal, None}},
    {TrNoop("Supplementary Service Calls Outgoing"),
     {Cfm::ServiceOutgoingNow, Cfm::ServiceOutgoingMax, Cfm::ServiceOutgoingTotal, None}},
    {TrNoop("Long Broadcast"), {Cfm::LongBroadcastNow, Cfm::LongBroadcastMax, Cfm::LongBroadcastTotal, None}},
    {TrNoop("Subscription Requests"),
     {Cfm::SubscriptionNow, Cfm::SubscriptionMax, Cfm::SubscriptionTotal, None}},
    {TrNoop("Subscription Terminate Requests"),
     {Cfm::SubscriptionTerminateNow, Cfm::SubscriptionTerminateMax, Cfm::SubscriptionTerminateTotal, None}},
    {TrNoop("Location Registrations"),
     {Cfm::LocationRegistrationNow, Cfm::LocationRegistrationMax, Cfm::LocationRegistrationTotal, None}},
}};

// The counter behind a cell of a counter row, None elsewhere.
int CounterAt(int column, int row)
{
    // Example: row 5, column 3 gives index 1 and slot 2, so VoiceOutgoingTotal. Row 12 gives index
    // 8 and returns None.
    const int index = row - TSystemStatisticModel::FirstCounterRow;
    if (index < 0 || index >= int(CounterRows.size()) || column < 1 || column > 4)
        return None;
    return CounterRows[std::size_t(index)].Counters[std::size_t(column - 1)];
}

// Text that does not depend on the statistic, meaning labels in column 0 and the three header
// rows. It is empty for every other cell, including all of rows 2 and 13, and Cell takes an empty
// result as the sign to look for a value.
QString FixedText(int column, int row)
{
    using M = TSystemStatisticModel;
    switch (row) {
    case M::HeaderRow:
        return column == 1 ? Tr("Reset") : column == 2 ? Tr("Current") : QString();
    case M::TimeRow:
        return column == 0 ? Tr("Date and Time") : QString();
    case M::CounterHeaderRow: {
        static constexpr std::array<const char *, 4> Headers {TrNoop("Now"), TrNoop("Max Simultaneous"),
                                                              TrNoop("Total"), TrNoop("Abnormal Released")};
        // Cell's range check keeps column below 5, so column c takes Headers[c - 1] and column 4
        // reads Abnormal Released.
        return column >= 1 ? Tr(Headers[std::size_t(column - 1)]) : QString();
    }
    case M::DroppedCallsRow:
        return column == 0 ? Tr("Dropped Calls") : QString();
    case M::HandoverHeaderRow:
        return column == 1 ? Tr("Completed") : column == 2 ? Tr("Cancelled") : QString();
    case M::HandoversRow:
        return column == 0 ? Tr("Handovers") : QString();
    default:
        // Column 0 of rows 4 to 11 gets the translated label of its CounterRows entry.
        if (column == 0 && row >= M::FirstCounterRow && row < M::FirstCounterRow + int(CounterRows.size()))
            return Tr(CounterRows[std::size_t(row - M::FirstCounterRow)].Label);
        return {};
    }
}

std::uint64_t AbnormalReleases(const Cfm &statistic)
{
    // Casting the first term makes the addition 64-bit, so the sum of the two counters does not
    // wrap.
    return std::uint64_t(statistic.counter(Cfm::VoiceIncomingAbnormal))
        + statistic.counter(Cfm::VoiceOutgoingAbnormal);
}

std::uint64_t CallsAndHandovers(const Cfm &statistic)
{
    // The divisor of the dropped call rate is every voice call in both directions plus completed
    // handovers, summed in 64 bits.
    return std::uint64_t(statistic.counter(Cfm::VoiceIncomingTotal))
        + statistic.counter(Cfm::VoiceOutgoingTotal) + statistic.counter(Cfm::HandoversCompleted);
}

} // namespace

TSystemStatisticModel::TSystemStatisticModel(QObject *parent) : QAbstractTableModel(parent) { }

void TSystemStatisticModel::SetStatistic(const TSystemStatisticCfm &statistic)
{
    m_statistic = statistic;
    // Every cell may change but the shape never does, so one dataChanged from (0,0) to (15,4) is
    // enough and no model reset is needed.
    emit dataChanged(index(0, 0), index(RowCount - 1, ColumnCount - 1));
}

void TSystemStatisticModel::Clear()
{
    // After this, Cell shows only fixed texts and RawValue returns an invalid QVariant for every
    // cell.
    m_statistic.reset();
    emit dataChanged(index(0, 0), index(RowCount - 1, ColumnCount - 1));
}

bool TSystemStatisticModel::IsHeaderCell(int column, int row)
{
    return column == 0 || row == HeaderRow || row == CounterHeaderRow || row == HandoverHeaderRow;
}

QString TSystemStatisticModel::DroppedCallRateText(const TSystemStatisticCfm &statistic)
{
    const std::uint64_t abnormal = AbnormalReleases(statistic);
    const std::uint64_t total = CallsAndHandovers(statistic);
    // Abnormal releases without any call counted would divide by zero.
    if (abnormal == 0 || total == 0)
        return QStringLiteral("0 %");
    // Printed with one decimal and a trailing " %", so a rate of 2.5 gives "2.5 %".
    return QString::asprintf("%.1f %%", StatisticRates::Percent(abnormal, total));
}

QString TSystemStatisticModel::CancelledHandoversText(const TSystemStatisticCfm &statistic)
{
    const std::uint32_t cancelled = statistic.counter(Cfm::HandoversCancelled);
    // With no cancelled handovers the rate is not computed at all.
    if (cancelled == 0)
        return QStringLiteral("0  (0 %)");
    // Example: 7 cancelled at a rate of 12.5 gives "7   (12.5 %)".
    return QString::asprintf("%u   (%.1f %%)", unsigned(cancelled), statistic.CancelledHandoverRate());
}

QString TSystemStatisticModel::Cell(int column, int row) const
{
    if (column < 0 || column >= ColumnCount || row < 0 || row >= RowCount)
        return {};
    const QString fixed = FixedText(column, row);
    // A fixed text wins over any value. A cell whose fixed text is empty goes on to the value
    // lookup only when a statistic is held.
    if (!fixed.isEmpty() || !m_statistic)
        return fixed;
    const TSystemStatisticCfm &statistic = *m_statistic;
    // Column 1 is under the "Reset" header and column 2 is under "Current".
    if (row == TimeRow) {
        if (column == 1)
            return statistic.ResetTime.toQString();
        if (column == 2)
            return statistic.CurrentTime.toQString();
        return {};
    }
    if (row == DroppedCallsRow)
        return column == DroppedCallRateColumn ? DroppedCallRateText(statistic) : QString();
    if (row == HandoversRow) {
        if (column == 1)
            return QString::number(statistic.counter(Cfm::HandoversCompleted));
        if (column == 2)
            return CancelledHandoversText(statistic);
        return {};
    }
    // What is left is either a counter cell or empty, because CounterAt gives None for rows
    // outside 4 to 11 and for unused columns.
    const int counter = CounterAt(column, row);
    return counter == None ? QString() : QString::number(statistic.Counters[std::size_t(counter)]);
}

// The numbers behind Cell's texts for UserRole. The dropped call rate comes from the statistic
// itself, not from the text helper. Label and header cells, cells without a counter and every cell
// while no statistic is held give an invalid QVariant.
QVariant TSystemStatisticModel::RawValue(int column, int row) const
{
    if (!m_statistic)
        return {};
    const TSystemStatisticCfm &statistic = *m_statistic;
    if (row == DroppedCallsRow && column == DroppedCallRateColumn)
        return statistic.DroppedCallRate();
    if (row == HandoversRow && column == 1)
        return statistic.counter(Cfm::HandoversCompleted);
    if (row == HandoversRow && column == 2)
        return statistic.counter(Cfm::HandoversCancelled);
    const int counter = CounterAt(column, row);
    return counter == None ? QVariant() : QVariant(statistic.Counters[std::size_t(counter)]);
}

int TSystemStatisticModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows and columns.
    return parent.isValid() ? 0 : RowCount;
}

int TSystemStatisticModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSystemStatisticModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes that belong to another model or lie outside the 16 by 5 grid.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::DisplayRole)
        return Cell(index.column(), index.row());
    if (role == Qt::UserRole)
        return RawValue(index.column(), index.row());
    return {};
}
