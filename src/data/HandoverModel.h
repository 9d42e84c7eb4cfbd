#pragma once

#include "data/HandoverList.h"

#include <QAbstractTableModel>

// One RFP's handover list as the handover window shows it: a column per
// other RFP ("RFP %d"), the rows "Completed" and "Cancelled".
class THandoverModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Row { CompletedRow, CancelledRow, RowCount };

    explicit THandoverModel(QObject *parent = nullptr);

    void SetHandovers(const THandoverList &handovers);
    const THandoverList &Handovers() const { return m_handovers; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Display: the count as text; UserRole: the count.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Columns "RFP %d" (UserRole: the RFP number), rows "Completed", "Cancelled".
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    THandoverList m_handovers;
};
