/*
 * Presents a copy of a TRfpInfo as a Qt table model with one row per listed RFP. SetInfo replaces
 * the whole copy inside a model reset, and SetDetails replaces one row and reports it changed. The
 * display role gives text for every column. The user role gives numbers for the numeric columns
 * and falls through to the text for PCS and part number. Headers are translated for display and
 * left as written for the user role.
 */
#include "data/RfpInfoModel.h"

#include "foundation/Translation.h"

#include <array>
#include <stdexcept>

TRfpInfoModel::TRfpInfoModel(QObject *parent) : QAbstractTableModel(parent) { }

void TRfpInfoModel::SetInfo(const TRfpInfo &info)
{
    beginResetModel();
    m_info = info;
    endResetModel();
}

void TRfpInfoModel::SetDetails(int row, const TRfpInfoDetails &details)
{
    // A negative row would wrap when cast to std::size_t, so it is rejected here; TRfpInfo::Set
    // rejects rows at or beyond Count.
    if (row < 0)
        throw std::out_of_range("RFP list row out of range");
    m_info.Set(std::size_t(row), details);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int TRfpInfoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_info.Count());
}

int TRfpInfoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRfpInfoModel::data(const QModelIndex &index, int role) const
{
    // IndexIsValid also checks that the index belongs to this model and that its row and column
    // are in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)
        || (role != Qt::DisplayRole && role != Qt::UserRole))
        return {};
    const TRfpInfoDetails &details = m_info.at(std::size_t(index.row()));
    // Columns with no case below (PCS, part number) break out and fall through to their text.
    if (role == Qt::UserRole) {
        switch (index.column()) {
        case RfpColumn:
            return int(details.RfpNumber);
        case RpnColumn:
            // All derived from the RFP number. For example, RFP 75 gives RPN 75, shelf 75 / 64 + 1
            // = 2, and card ((75 >> 3) & 7) + 1 = 2.
            return TRfpInfoDetails::RpnOf(details.RfpNumber);
        case ShelfColumn:
            return TRfpInfoDetails::ShelfOf(details.RfpNumber);
        case CardColumn:
            return TRfpInfoDetails::SlotOf(details.RfpNumber);
        // A value that could not be read has no code to show.
        case RegionColumn:
            return details.FreqBandStatus == TRfpInfoDetails::StatusValid ? QVariant(int(details.FreqBand))
                                                                          : QVariant();
        case TimeSlotColumn:
            return details.TimeSlotStatus == TRfpInfoDetails::StatusValid ? QVariant(int(details.TimeSlot))
                                                                          : QVariant();
        // The Link column is empty in both roles.
        case LinkColumn:
            return {};
        case CableDelayColumn:
            return int(details.CableDelay);
        default:
            break;
        }
    }
    switch (index.column()) {
    case RfpColumn:
        return QString::number(details.RfpNumber);
    case PcsColumn:
        return QString::fromLatin1(details.Pcs);
    case PartNumberColumn:
        return QString::fromLatin1(details.PartNumber);
    case RegionColumn:
        return details.regionText();
    case TimeSlotColumn:
        return details.timeSlotText();
    case RpnColumn:
        return QString::number(TRfpInfoDetails::RpnOf(details.RfpNumber));
    case LinkColumn:
        return QString();
    case CableDelayColumn:
        return details.cableDelayText();
    case ShelfColumn:
        return QString::number(TRfpInfoDetails::ShelfOf(details.RfpNumber));
    case CardColumn:
        return QString::number(TRfpInfoDetails::SlotOf(details.RfpNumber));
    default:
        return {};
    }
}

QVariant TRfpInfoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // One header per column, in column order; the array's size is fixed by ColumnCount.
    static constexpr std::array<const char *, ColumnCount> Headers {
        TrNoop("RFP"), TrNoop("PCS"),  TrNoop("Part number"), TrNoop("Region"), TrNoop("Time slot in air"),
        TrNoop("RPN"), TrNoop("Link"), TrNoop("Cable delay"), TrNoop("Shelf"),  TrNoop("Card No."),
    };
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::UserRole) || section < 0
        || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const char *header = Headers[std::size_t(section)];
    // The user role gets the untranslated header, the display role the translation.
    return role == Qt::UserRole ? QString::fromLatin1(header) : Tr(header);
}
