#pragma once

#include "data/PpStatisticData.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

// The PP statistics grid: one row per handset the statistic job reported,
// in the order reported until sorted. The model keeps its own copy of each
// shown entry, taken when the job names it, so the view never reads the
// job's table while the job writes it.
class TPpStatisticModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        PpidColumn,
        LocalNumberColumn,
        NameColumn,
        IncomingCallsColumn,
        OutgoingCallsColumn,
        HandoversCompletedColumn,
        HandoversCancelledColumn,
        DroppedIncomingColumn,
        DroppedOutgoingColumn,
        CancelledHandoverRateColumn,
        DroppedCallRateColumn,
        ColumnCount
    };
    static_assert(ColumnCount == TPpStatisticData::SortColumnCount);

    explicit TPpStatisticModel(QObject *parent = nullptr);

    // Shows the entry of a reported PPID: a new row, or the PPID's row
    // updated. An empty entry adds nothing (false). Throws std::out_of_range
    // for a PPID outside 1-4095.
    bool AppendEntry(std::uint16_t ppid, const TPpStatisticEntry &entry);
    void Clear();

    std::uint16_t PpidAt(int row) const { return m_rows.at(std::size_t(row)); }
    const TPpStatisticEntry &EntryAt(int row) const { return m_data.entry(PpidAt(row)); }

    // "%.4d/0x%.4X".
    static QString PpidText(std::uint16_t ppid);
    // "%.1f %%".
    static QString RateText(double rate);
    // "Calls", "Handover", "Dropped Calls" over the paired columns; empty for
    // the others.
    static QString GroupHeader(int column);
    // The same untranslated; "" without a group.
    static const char *GroupName(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Display: the grid's texts; UserRole: the raw number, text or rate.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Display: the header as shown; UserRole: untranslated, the key of a JSON table.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Orders the rows by the table's ranking for the column; a column out of
    // range changes nothing.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    static QVariant RawValue(const TPpStatisticEntry &entry, int column);

    TPpStatisticData m_data;
    // PPIDs, in the order shown.
    std::vector<std::uint16_t> m_rows;
};
