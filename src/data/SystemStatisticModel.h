#pragma once

#include "events/StatisticMessages.h"

#include <QAbstractTableModel>

#include <optional>

// The system statistics grid: 16 rows by 5 columns of fixed texts and the
// counters of the last system statistic confirm, with the dropped call and
// cancelled handover rates. Both the window and halvo-cli show this.
class TSystemStatisticModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int RowCount = 16;
    static constexpr int ColumnCount = 5;
    // Rows of the grid.
    enum Row {
        HeaderRow = 0,
        TimeRow = 1,
        CounterHeaderRow = 3,
        FirstCounterRow = 4,
        DroppedCallsRow = 12,
        HandoverHeaderRow = 14,
        HandoversRow = 15
    };
    // The column of the dropped call rate in its row.
    static constexpr int DroppedCallRateColumn = 3;

    explicit TSystemStatisticModel(QObject *parent = nullptr);

    void SetStatistic(const TSystemStatisticCfm &statistic);
    // Back to the fixed texts only.
    void Clear();
    const std::optional<TSystemStatisticCfm> &Statistic() const { return m_statistic; }

    // The grid's text of a cell.
    QString Cell(int column, int row) const;
    // A cell drawn as a header: column 0 and rows 0, 3 and 14.
    static bool IsHeaderCell(int column, int row);

    // "0 %" when nothing was released abnormally or there is nothing to
    // divide by, else "%.1f %%".
    static QString DroppedCallRateText(const TSystemStatisticCfm &statistic);
    // "0  (0 %)" without cancelled handovers, else "%d   (%.1f %%)".
    static QString CancelledHandoversText(const TSystemStatisticCfm &statistic);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Display: the cell's text; UserRole: the counter or rate behind it.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QVariant RawValue(int column, int row) const;

    std::optional<TSystemStatisticCfm> m_statistic;
};
