#pragma once

#include "data/RfpStatisticData.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

// The RFP statistics grid: one row per RFP the statistic job reported, in
// the order reported until sorted. The model keeps its own copy of each
// shown entry, taken when the job names it, so the view never reads the
// job's table while the job writes it.
class TRfpStatisticModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        RfpColumn,
        RpnColumn,
        StatusColumn,
        SyncErrorsColumn,
        TimesResetColumn,
        CompletedFromColumn,
        CancelledFromColumn,
        CompletedToColumn,
        CancelledToColumn,
        CancelHandoverRateColumn,
        ActiveCallsColumn,
        TotalCallsColumn,
        DroppedCallsColumn,
        DroppedCallRateColumn,
        TimesBusyColumn,
        FirstBusyPeriodColumn,
        ColumnCount = FirstBusyPeriodColumn + int(TExtendRfpStatisticRecord::BusyPeriodCount)
    };
    static_assert(ColumnCount == TRfpStatisticData::SortColumnCount);

    explicit TRfpStatisticModel(QObject *parent = nullptr);

    // Shows the entry of a reported RFP: a new row, or the RFP's row
    // updated. An empty entry adds nothing (false). Throws std::out_of_range
    // for a number above 511.
    bool AppendEntry(std::uint16_t rfpNumber, const TRfpStatisticEntry &entry);
    void Clear();

    std::uint16_t RfpNumberAt(int row) const { return m_rows.at(std::size_t(row)); }
    // The entry shown in a row, with its handover lists.
    const TRfpStatisticEntry &EntryAt(int row) const { return m_data.entry(RfpNumberAt(row)); }

    // "%.1f%%": "0.0%" for a rate without calls or handovers.
    static QString RateText(double rate);
    // "Handover (from)" over the from columns, "Handover (to)", "Number Of
    // Busy Periods"; empty for the columns without a group.
    static QString GroupHeader(int column);
    // The same untranslated; "" without a group.
    static const char *GroupName(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Display: the grid's texts; UserRole: the raw number or rate.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Display: the header as shown; UserRole: untranslated, the key of a JSON table.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Orders the rows by the table's ranking for the column; a column out of
    // range changes nothing.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    static QVariant RawValue(const TRfpStatisticEntry &entry, int column);

    TRfpStatisticData m_data;
    // RFP numbers, in the order shown.
    std::vector<std::uint16_t> m_rows;
};
