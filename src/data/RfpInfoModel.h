#pragma once

#include "data/RfpInfo.h"

#include <QAbstractTableModel>

// The Base Stations grid: one row per configured RFP in list order. The
// model owns the window's list; edits go through it so the views follow.
class TRfpInfoModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        RfpColumn,
        PcsColumn,
        PartNumberColumn,
        RegionColumn,
        TimeSlotColumn,
        RpnColumn,
        // Left empty: nothing reports an RFP's link with this list.
        LinkColumn,
        CableDelayColumn,
        ShelfColumn,
        CardColumn,
        ColumnCount
    };

    explicit TRfpInfoModel(QObject *parent = nullptr);

    const TRfpInfo &Info() const { return m_info; }
    // Replaces the whole list (a finished read, or a cleared one).
    void SetInfo(const TRfpInfo &info);
    // Replaces one RFP (an edited region or slot). Throws std::out_of_range
    // for a row outside the list.
    void SetDetails(int row, const TRfpInfoDetails &details);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Display: the grid's texts; UserRole: the raw number or code, null
    // for a region or time slot that could not be read.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Display: the header as shown; UserRole: untranslated, the key of a JSON table.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TRfpInfo m_info;
};
