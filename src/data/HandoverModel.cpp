/*
 * Presents a THandoverList transposed: each entry becomes a column and its two counters fill the
 * two fixed rows. So data picks the entry by column and the counter by row.
 */
#include "data/HandoverModel.h"

#include "foundation/Translation.h"

THandoverModel::THandoverModel(QObject *parent) : QAbstractTableModel(parent) { }

void THandoverModel::SetHandovers(const THandoverList &handovers)
{
    beginResetModel();
    m_handovers = handovers;
    endResetModel();
}

int THandoverModel::rowCount(const QModelIndex &parent) const
{
    // There are two rows even with no entries, so the view shows its row headers over zero
    // columns.
    return parent.isValid() ? 0 : RowCount;
}

int THandoverModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_handovers.size());
}

QVariant THandoverModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)
        || (role != Qt::DisplayRole && role != Qt::UserRole))
        return {};
    const THandoverEntry &entry = m_handovers.at(std::size_t(index.column()));
    // Any row other than CompletedRow reads Cancelled; checkIndex has already limited rows to the
    // two.
    const std::uint32_t count = index.row() == CompletedRow ? entry.Completed : entry.Cancelled;
    return role == Qt::UserRole ? QVariant(count) : QVariant(QString::number(count));
}

QVariant THandoverModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 && section < RowCount)
        return section == CompletedRow ? Tr("Completed") : Tr("Cancelled");
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) {
        const std::uint16_t rfpNumber = m_handovers.at(std::size_t(section)).RfpNumber;
        // The placeholder is replaced after translation, so a translated text must keep %d. For
        // example, RFP number 12 gives "RFP 12".
        if (role == Qt::DisplayRole)
            return Tr("RFP %d").replace(QLatin1String("%d"), QString::number(rfpNumber));
        if (role == Qt::UserRole)
            return int(rfpNumber);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
