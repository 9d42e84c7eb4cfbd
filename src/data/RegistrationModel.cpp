/*
 * Presents the registered users of a TRegistrationData as a Qt table model. m_ppids holds the PPID
 * shown in each row. For each cell, data() fetches a fresh copy of the entry through GetEntry, and
 * CellValue and CellText turn it into the raw value or the grid's text. Refresh reloads the rows
 * in PPID order, and EntryStored keeps the rows in step after one entry is stored by updating,
 * removing or appending its row. SortByColumn maps the column to a table sort key, ranks the
 * table, reorders the rows by rank and moves persistent indexes to follow their PPIDs.
 */
#include "data/RegistrationModel.h"

#include "data/RegistrationData.h"
#include "foundation/Translation.h"

#include <stdexcept>

namespace {

// One grid column: the header as an untranslated marker, translated when shown, and the field name
// used for machine-readable output.
struct TColumnInfo
{
    const char *Header;
    const char *Field;
};

// Sized by ColumnCount and read by Column value, so the entries must stay in the Column enum's
// order.
constexpr TColumnInfo Columns[TRegistrationModel::ColumnCount] = {
    {TrNoop("PPID"), "ppid"},
    {TrNoop("IPEI"), "ipei"},
    {TrNoop("Local Number (DN)"), "localNumber"},
    {TrNoop("Name"), "name"},
    {TrNoop("Standby Text"), "standbyText"},
    {TrNoop("Presentation Text"), "presentationText"},
    {TrNoop("Access Code"), "accessCode"},
    {TrNoop("Line Type"), "lineType"},
    {TrNoop("Connector"), "connector"},
    {TrNoop("Pair"), "pair"},
    {TrNoop("Card Number"), "cardNumber"},
    {TrNoop("Shelf Number"), "shelfNumber"},
    {TrNoop("PP Part Number"), "ppPartNumber"},
    {TrNoop("PP PCS"), "ppPcs"},
    {TrNoop("Tx Gain"), "txGain"},
    {TrNoop("Rx Gain"), "rxGain"},
    {TrNoop("Service Status"), "serviceStatus"},
    {TrNoop("PBX Connection"), "pbxConnection"},
    {TrNoop("SIP Status"), "sipStatus"},
};

// A port picks its connector by port / 4 and its pair by port % 4 + 1. For example, port 13 gives
// connector index 3, "D (bottom)", and pair 2.
constexpr const char *ConnectorTexts[] = {TrNoop("A (top)"), TrNoop("B"), TrNoop("C"), TrNoop("D (bottom)")};
constexpr int PairsPerConnector = 4;

// Maps the known line-type bytes to translated names.
QString LineTypeText(char lineType)
{
    switch (lineType) {
    case UserLineType::Analogue:
        return Tr("Analog");
    case UserLineType::DectToDect:
        return Tr("DECT to DECT");
    case UserLineType::Sip:
        return Tr("SIP");
    default:
        // A type the tool does not know is shown as the server sent it.
        return QString(QLatin1Char(lineType));
    }
}

bool IsAnalogue(const TUserRecord &user)
{
    return user.LineType == UserLineType::Analogue;
}

} // namespace

TRegistrationModel::TRegistrationModel(TRegistrationData &data, QObject *parent)
    : QAbstractTableModel(parent), m_data(data)
{
    Refresh();
}

int TRegistrationModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ppids.size());
}

int TRegistrationModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRegistrationModel::CellValue(int ppid, const TRegistrationEntry &entry, int column)
{
    const TUserRecord &u = entry.User;
    // The connector and pair come from the port byte the server sent: only
    // a port of the card (0 to 15) names them.
    const bool analogue = IsAnalogue(u);
    // portInRange needs both an analogue line and a port byte no higher than MaxPort, so that the
    // connector index stays within ConnectorTexts.
    const bool portInRange = analogue && u.Lid <= TLinePosition::MaxPort;
    switch (column) {
    case ColPpid:
        return ppid;
    case ColIpei:
        return u.Ipei.toQString();
    case ColLocalNumber:
        return u.LocalNumber.toQString();
    case ColName:
        return u.Name.toQString();
    case ColStandbyText:
        return u.StandbyText.toQString();
    case ColPresentationText:
        return u.PresentationText.toQString();
    case ColAccessCode:
        return u.AccessCode.toQString();
    case ColLineType:
        return LineTypeText(u.LineType);
    case ColConnector:
        // Out-of-range ports and non-analogue lines give a null QVariant, which CellText shows as
        // an empty cell.
        return portInRange ? QVariant(Tr(ConnectorTexts[u.Lid / PairsPerConnector])) : QVariant();
    case ColPair:
        return portInRange ? QVariant(u.Lid % PairsPerConnector + 1) : QVariant();
    case ColCardNumber:
        // Card and shelf are shown for any analogue user, even one whose port byte is out of
        // range.
        return analogue ? QVariant(int(u.Card)) : QVariant();
    case ColShelfNumber:
        return analogue ? QVariant(int(u.Shelf)) : QVariant();
    case ColPpPartNumber:
        return u.PpPartNumber.toQString();
    case ColPpPcs:
        return u.PpPcs.toQString();
    case ColTxGain:
        // Gains are raw integers here; CellText adds the unit.
        return int(entry.Gain.TxGain);
    case ColRxGain:
        return int(entry.Gain.RxGain);
    case ColServiceStatus:
        return u.ServiceStatus.toQString();
    case ColPbxConnection:
        return u.PbxConnection.toQString();
    case ColSipStatus:
        return u.SipStatus.toQString();
    default:
        return {};
    }
}

QString TRegistrationModel::CellText(int ppid, const TRegistrationEntry &entry, int column)
{
    const QVariant value = CellValue(ppid, entry, column);
    // Gain columns always show a number with "dB", and a null value would show as 0 dB.
    if (column == ColTxGain || column == ColRxGain)
        return Tr("%1 dB").arg(value.toInt());
    // Null cells, such as connector or pair on a non-analogue line, become an empty string rather
    // than a "null" text.
    return value.isNull() ? QString() : value.toString();
}

QVariant TRegistrationModel::data(const QModelIndex &index, int role) const
{
    // rowCount() with its default root parent gives the number of rows shown; only the display and
    // user roles are served.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount
        || (role != Qt::DisplayRole && role != Qt::UserRole))
        return {};
    const int ppid = m_ppids[std::size_t(index.row())];
    // Each call copies the entry under the table's lock, so a cell shows the table's current
    // contents even before EntryStored runs for it.
    const TRegistrationEntry entry = m_data.GetEntry(ppid);
    return role == Qt::DisplayRole ? QVariant(CellText(ppid, entry, index.column()))
                                   : CellValue(ppid, entry, index.column());
}

QVariant TRegistrationModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and out-of-range sections go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return Tr(Columns[section].Header);
}

// Both lists follow the Columns order; header texts are translated, field names are not.
QStringList TRegistrationModel::HeaderTexts()
{
    QStringList texts;
    for (const TColumnInfo &column : Columns)
        texts << Tr(column.Header);
    return texts;
}

QStringList TRegistrationModel::FieldNames()
{
    QStringList names;
    for (const TColumnInfo &column : Columns)
        names << QString::fromLatin1(column.Field);
    return names;
}

// Columns 0 to 7 equal their keys. Columns 8 to 11 (connector, pair, card, shelf) all sort by
// KeyLocation. Columns 12 to 18 shift down to keys 9 to 15; for example, ColTxGain 14 gives 14 -
// 12 + 9 = 11 = KeyTxGain.
int TRegistrationModel::SortKeyOf(int column)
{
    if (column < 0 || column >= ColumnCount)
        throw std::out_of_range(TRegistrationData::SortIndexError);
    if (column <= ColLineType)
        return column;
    if (column <= ColShelfNumber)
        return TRegistrationData::KeyLocation;
    return column - ColPpPartNumber + TRegistrationData::KeyPpPartNumber;
}

void TRegistrationModel::Refresh()
{
    beginResetModel();
    m_ppids = m_data.RegisteredPpids();
    // The stored ranks in the table are not cleared; only the model's record of the sort column
    // and direction goes back to column 0 ascending.
    m_sortColumn = 0;
    m_ascending = true;
    endResetModel();
}

void TRegistrationModel::EntryStored(int ppid)
{
    // GetEntry throws std::out_of_range for a PPID outside 1 to 4095, before any row is touched.
    const bool registered = m_data.GetEntry(ppid).IsRegistered();
    const auto shown = std::find(m_ppids.begin(), m_ppids.end(), ppid);
    if (shown != m_ppids.end()) {
        const int row = int(shown - m_ppids.begin());
        if (registered) {
            // Still registered, so every column of its row is reported as changed.
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        } else {
            beginRemoveRows({}, row, row);
            m_ppids.erase(shown);
            endRemoveRows();
        }
        return;
    }
    // Not shown and not registered: nothing to add.
    if (!registered)
        return;
    // A new row is appended at the end whatever the current sort, so it stays out of order until
    // the next sort.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_ppids.push_back(ppid);
    endInsertRows();
}

void TRegistrationModel::SortByColumn(int column, bool ascending)
{
    // SortKeyOf throws before layoutAboutToBeChanged is emitted, so a bad column leaves views
    // untouched.
    const int key = SortKeyOf(column);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The PPID behind each persistent index is recorded now, because the row numbers change below.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> ppidsBefore;
    for (const QModelIndex &index : before)
        ppidsBefore.push_back(m_ppids[std::size_t(index.row())]);
    m_data.Sort(key);
    m_ppids = m_data.RegisteredPpidsByRank();
    if (!ascending)
        std::reverse(m_ppids.begin(), m_ppids.end());
    m_sortColumn = column;
    m_ascending = ascending;
    QModelIndexList after;
    // Each old index moves to the row now holding the same PPID, in the same column. A PPID no
    // longer registered maps to an invalid index.
    for (std::size_t i = 0; i < ppidsBefore.size(); ++i) {
        const auto found = std::find(m_ppids.begin(), m_ppids.end(), ppidsBefore[i]);
        after << (found == m_ppids.end()
                      ? QModelIndex()
                      : index(int(found - m_ppids.begin()), before[qsizetype(i)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TRegistrationModel::sort(int column, Qt::SortOrder order)
{
    // Unlike SortByColumn, an out-of-range column such as -1 is ignored here instead of throwing.
    if (column < 0 || column >= ColumnCount)
        return;
    SortByColumn(column, order == Qt::AscendingOrder);
}
