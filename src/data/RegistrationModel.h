#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class TRegistrationData;
struct TRegistrationEntry;

// The users grid over the registration table: one row per registered user,
// the grid's 19 columns. Rows follow PPID order until a column is sorted;
// sorting ranks the table with its row sorter and shows the ranks ascending
// or reversed. Qt::DisplayRole is the grid's text, Qt::UserRole the raw
// value (a number where the column holds one, nothing where the line type
// has no such field).
class TRegistrationModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column : int {
        ColPpid = 0,
        ColIpei,
        ColLocalNumber,
        ColName,
        ColStandbyText,
        ColPresentationText,
        ColAccessCode,
        ColLineType,
        ColConnector,
        ColPair,
        ColCardNumber,
        ColShelfNumber,
        ColPpPartNumber,
        ColPpPcs,
        ColTxGain,
        ColRxGain,
        ColServiceStatus,
        ColPbxConnection,
        ColSipStatus,
        ColumnCount,
    };

    // The table must outlive the model.
    explicit TRegistrationModel(TRegistrationData &data, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Sorts by the column's key (ranks are stored in the table).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Rebuilds the rows from the table in PPID order; the sort state returns
    // to column 0 ascending.
    void Refresh();
    // One entry was stored: appends its row, or updates it when shown.
    void EntryStored(int ppid);
    // Sorts by a grid column (0 to 18); throws std::out_of_range otherwise.
    void SortByColumn(int column, bool ascending);

    int SortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending; }
    // The PPID shown in a row.
    int PpidAt(int row) const { return m_ppids.at(std::size_t(row)); }
    // The table's sort key of a grid column: columns 8 to 11 share the
    // location key.
    static int SortKeyOf(int column);
    // The header texts, and names for machine-readable output.
    static QStringList HeaderTexts();
    static QStringList FieldNames();
    // The grid's text of a cell of an entry.
    static QString CellText(int ppid, const TRegistrationEntry &entry, int column);
    static QVariant CellValue(int ppid, const TRegistrationEntry &entry, int column);

private:
    TRegistrationData &m_data;
    std::vector<int> m_ppids;
    int m_sortColumn = 0;
    bool m_ascending = true;
};
