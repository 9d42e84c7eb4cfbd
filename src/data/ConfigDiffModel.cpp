/*
 * Presents a list of differences as a three-column Qt table model. Cells are formatted through
 * TConfigDiff::ValueText, so they match the printed compare. SetDifferences replaces the whole
 * list inside a model reset, so attached views reload rather than read rows that have changed
 * under them.
 */
#include "data/ConfigDiffModel.h"

#include "foundation/Translation.h"

// The Server column header stays this until SetDifferences supplies another.
TConfigDiffModel::TConfigDiffModel(QObject *parent)
    : QAbstractTableModel(parent), m_serverHeader(Tr("Server"))
{
}

void TConfigDiffModel::SetDifferences(std::vector<TConfigDifference> differences, const QString &serverHeader)
{
    beginResetModel();
    m_differences = std::move(differences);
    m_serverHeader = serverHeader;
    endResetModel();
}

int TConfigDiffModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_differences.size());
}

int TConfigDiffModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TConfigDiffModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index that outlived a reset.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TConfigDifference &d = m_differences[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case SettingColumn:
            return d.ReadOnly ? d.Setting() + Tr(" (read-only)") : d.Setting();
        case FileColumn:
            return TConfigDiff::ValueText(d, true);
        case ServerColumn:
            return TConfigDiff::ValueText(d, false);
        default:
            return {};
        }
    // UserRole gives the bare setting name, without the read-only mark shown in the first column.
    case Qt::UserRole:
        return d.Setting();
    case ReadOnlyRole:
        return d.ReadOnly;
    default:
        return {};
    }
}

QVariant TConfigDiffModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case SettingColumn:
        return Tr("Setting");
    case FileColumn:
        return Tr("File");
    case ServerColumn:
        return m_serverHeader;
    default:
        return {};
    }
}
