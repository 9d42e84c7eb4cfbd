/*
 * Stores the serial monitor's rows and derives every text it shows from them. AddData and
 * AddComment only queue a row and start a single-shot batch timer. Flush, run by that timer or by
 * callers, moves the queued rows into the table in one insertion, trims the oldest rows by
 * CountAfterAppend and emits Flushed. RowText, RowHint and data build their texts from stored
 * strings, and Concatenate merges rows into the lowest one.
 */
#include "SerialMonitorModel.h"

#include "foundation/Translation.h"
#include "widgets/MonitorView.h"

#include <algorithm>

QString SmTr(const char *text)
{
    return TrDomain(Translation::SerialMonitorDomain, text);
}

const QColor TSerialMonitorModel::TransmittedColour(255, 0, 0);
const QColor TSerialMonitorModel::ReceivedColour(0, 128, 0);
const QColor TSerialMonitorModel::CommentColour(0, 0, 255);

namespace {

constexpr std::uint8_t FirstPrintable = 0x20;
constexpr char HexDigits[] = "0123456789ABCDEF";

// Hint lines end with a line feed where the original ended them with CR.
constexpr QChar HintLineEnd = u'\n';

// Cuts text into pieces of pieceLength characters, each ending in HintLineEnd: 100 characters with
// a length of 40 give pieces of 40, 40 and 20. Empty text adds nothing, not even a line end.
void appendPieces(QString &hint, const QString &text, int pieceLength)
{
    for (qsizetype from = 0; from < text.size(); from += pieceLength) {
        hint += text.mid(from, pieceLength);
        hint += HintLineEnd;
    }
}

} // namespace

TSerialMonitorModel::TSerialMonitorModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Single-shot and started only when idle, so a burst of rows waits at most one interval from
    // its first row instead of restarting the delay.
    FBatchTimer.setSingleShot(true);
    FBatchTimer.setInterval(BatchIntervalMs);
    connect(&FBatchTimer, &QTimer::timeout, this, &TSerialMonitorModel::Flush);
}

QString TSerialMonitorModel::HexText(std::span<const std::uint8_t> bytes)
{
    // Three characters per byte, written in place: 0x1F gives "1F ", so the text ends with a
    // space.
    QString text(qsizetype(bytes.size()) * 3, Qt::Uninitialized);
    QChar *out = text.data();
    for (const std::uint8_t byte : bytes) {
        *out++ = QLatin1Char(HexDigits[byte >> 4]);
        *out++ = QLatin1Char(HexDigits[byte & 0x0F]);
        *out++ = u' ';
    }
    return text;
}

QString TSerialMonitorModel::AsciiText(std::span<const std::uint8_t> bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (const std::uint8_t byte : bytes)
        *out++ = byte >= FirstPrintable ? QChar(QLatin1Char(char(byte))) : QChar(u'.');
    return text;
}

void TSerialMonitorModel::AddData(int direction, std::span<const std::uint8_t> bytes, const QString &time)
{
    // The count column holds the byte count as text, which Concatenate sums.
    Queue({direction == 0 ? Kind::Transmitted : Kind::Received, time, QString::number(bytes.size()),
           HexText(bytes), AsciiText(bytes)});
}

void TSerialMonitorModel::AddComment(const QString &text, const QString &time)
{
    Queue({Kind::Comment, time, QString(), text, QString()});
}

void TSerialMonitorModel::Queue(TRow row)
{
    FPending.push_back(std::move(row));
    if (!FBatchTimer.isActive())
        FBatchTimer.start();
}

int TSerialMonitorModel::CountAfterAppend(int count) const
{
    // A limit of 0 or less means no limit, and limits below SlackFromMaxLines are exact. Larger
    // limits let the table grow to FMaxLines + MaxLinesSlack and then cut it to FMaxLines -
    // MaxLinesSlack, so rows are removed in blocks: with a limit of 100 and a slack of 25, the
    // 126th row leaves 75.
    if (FMaxLines <= 0)
        return count;
    if (FMaxLines < SlackFromMaxLines)
        return std::min(count, FMaxLines);
    return count > FMaxLines + MaxLinesSlack ? FMaxLines - MaxLinesSlack : count;
}

void TSerialMonitorModel::Flush()
{
    FBatchTimer.stop();
    if (FPending.empty())
        return;
    // The rows left are the newest `kept` of the old and the new rows.
    int kept = int(FRows.size());
    // Applies the limit as if each pending row were appended alone. With 3 rows, 4 pending and an
    // exact limit of 5, kept ends at 5, so 2 rows drop, both of them old.
    for (std::size_t i = 0; i < FPending.size(); ++i)
        kept = CountAfterAppend(kept + 1);
    const std::size_t dropped = FRows.size() + FPending.size() - std::size_t(kept);
    const std::size_t droppedOld = std::min(dropped, FRows.size());
    // Removal and insertion are each reported as one range, so views update once per batch.
    if (droppedOld > 0) {
        beginRemoveRows({}, 0, int(droppedOld) - 1);
        FRows.erase(FRows.begin(), FRows.begin() + std::ptrdiff_t(droppedOld));
        endRemoveRows();
    }
    // Rows dropped beyond the old ones come from the front of the pending rows: 0 rows, 7 pending
    // and a limit of 5 skip the first 2 pending rows.
    const auto firstNew = FPending.begin() + std::ptrdiff_t(dropped - droppedOld);
    if (firstNew != FPending.end()) {
        const int first = int(FRows.size());
        beginInsertRows({}, first, first + int(FPending.end() - firstNew) - 1);
        std::move(firstNew, FPending.end(), std::back_inserter(FRows));
        endInsertRows();
    }
    FPending.clear();
    emit Flushed();
}

void TSerialMonitorModel::Clear()
{
    FBatchTimer.stop();
    FPending.clear();
    beginResetModel();
    FRows.clear();
    endResetModel();
}

void TSerialMonitorModel::SetMaxLines(int maxLines)
{
    FMaxLines = std::max(0, maxLines);
}

QString TSerialMonitorModel::Caption(int column) const
{
    switch (column) {
    case InfoColumn:
        return SmTr("Info");
    case TimeColumn:
        return SmTr("Time");
    case CountColumn:
        return SmTr("Count");
    case HexColumn:
        return SmTr("Hex / Comment");
    case AsciiColumn:
        return SmTr("Ascii");
    }
    return {};
}

QString TSerialMonitorModel::CellText(const TRow &row, int column) const
{
    switch (column) {
    case InfoColumn:
        switch (row.kind) {
        case Kind::Transmitted:
            return SmTr("TX");
        case Kind::Received:
            return SmTr("RX");
        case Kind::Comment:
            return SmTr("CT");
        }
        break;
    case TimeColumn:
        return row.time;
    case CountColumn:
        return row.count;
    case HexColumn:
        return row.hex;
    case AsciiColumn:
        return row.ascii;
    }
    return {};
}

QString TSerialMonitorModel::RowText(int row) const
{
    const TRow &entry = FRows.at(std::size_t(row));
    // Comments read "CT  Time: t => text"; data rows add the count, hex and ASCII under their
    // captions.
    QString text = CellText(entry, InfoColumn) + "  " + Caption(TimeColumn) + ": " + entry.time;
    if (entry.kind == Kind::Comment)
        return text + " => " + entry.hex;
    return text + ' ' + Caption(CountColumn) + ": " + entry.count + " => " + Caption(HexColumn) + ": "
        + entry.hex + "   => " + Caption(AsciiColumn) + ": " + entry.ascii;
}

QString TSerialMonitorModel::RowHint(int row) const
{
    const TRow &entry = FRows.at(std::size_t(row));
    QString hint;
    for (const int column : {InfoColumn, TimeColumn, CountColumn})
        hint += "* " + Caption(column) + ": " + CellText(entry, column) + HintLineEnd;
    for (const int column : {HexColumn, AsciiColumn}) {
        hint += "* " + Caption(column) + ": ";
        appendPieces(hint, CellText(entry, column), HintPieceLength);
    }
    return hint;
}

bool TSerialMonitorModel::Concatenate(QList<int> rows)
{
    // Sorted and deduplicated so the lowest row takes the others in table order and no row merges
    // twice; out-of-range rows or fewer than two rows change nothing.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.size() < 2 || rows.front() < 0 || rows.back() >= rowCount())
        return false;
    TRow &first = FRows[std::size_t(rows.front())];
    QStringList counts;
    qint64 sum = 0;
    bool allNumbers = true;
    for (const int row : rows) {
        const TRow &entry = FRows[std::size_t(row)];
        bool isNumber = false;
        sum += entry.count.toLongLong(&isNumber);
        allNumbers = allNumbers && isNumber;
        counts << entry.count;
        if (row != rows.front()) {
            first.hex += entry.hex;
            first.ascii += entry.ascii;
        }
    }
    // Counts "3" and "4" give "7". If any count fails to parse, such as an empty comment count,
    // the texts are joined instead, as in "3+".
    first.count = allNumbers ? QString::number(sum) : counts.join(u'+');
    emit dataChanged(index(rows.front(), 0), index(rows.front(), ColumnCount - 1));
    // Removes from the highest row down so lower indices stay valid, stopping at the row that
    // holds the merge.
    for (auto row = rows.crbegin(); *row != rows.front(); ++row) {
        beginRemoveRows({}, *row, *row);
        FRows.erase(FRows.begin() + *row);
        endRemoveRows();
    }
    return true;
}

int TSerialMonitorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TSerialMonitorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TSerialMonitorModel::data(const QModelIndex &index, int role) const
{
    // Rejects indices that have a parent or come from another model before FRows is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TRow &row = FRows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return MonitorView::Shown(CellText(row, index.column()));
    case Qt::ForegroundRole:
        switch (row.kind) {
        case Kind::Transmitted:
            return TransmittedColour;
        case Kind::Received:
            return ReceivedColour;
        case Kind::Comment:
            return CommentColour;
        }
        break;
    case Qt::ToolTipRole:
        return RowHint(index.row());
    case Qt::UserRole:
        return int(row.kind);
    }
    return {};
}

QVariant TSerialMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return Caption(section);
}
