/*
 * A table model of logged NDUs with columns for direction, time, hex and ASCII. Each row stores
 * the raw bytes, and cell texts are decoded on request. The header is read as event byte,
 * sub-event byte and a little-endian 16-bit length. AddNdu collects rows in a pending list, and a
 * single-shot timer moves them into the model in one insert. Flushed is emitted after each batch,
 * and Clear drops both stored and pending rows.
 */
#include "NduMonitorModel.h"

#include "foundation/Translation.h"
#include "link/EventNdu.h"
#include "widgets/MonitorView.h"
#include "widgets/SerialMonitorModel.h"

#include <algorithm>

// Rows labelled "TX" are drawn red; every other label is drawn green.
const QColor TNduMonitorModel::TransmittedColour(255, 0, 0);
const QColor TNduMonitorModel::OtherColour(0, 128, 0);

namespace {

constexpr std::uint8_t FirstPrintable = 0x20;
const QString TransmittedLabel = QStringLiteral("TX");

struct TNduParts
{
    std::uint8_t event = 0;
    std::uint8_t subEvent = 0;
    unsigned length = 0;
    std::span<const std::uint8_t> data;
};

// Missing header bytes read as 0, and only data actually present is shown.
TNduParts split(std::span<const std::uint8_t> ndu)
{
    TNduParts parts;
    const auto byteAt = [&](std::size_t index) { return index < ndu.size() ? ndu[index] : std::uint8_t(0); };
    parts.event = byteAt(0);
    parts.subEvent = byteAt(1);
    // Little-endian: bytes 05 01 03 00 give length 3.
    parts.length = byteAt(2) | (byteAt(3) << 8);
    // Data is only taken when bytes follow the header.
    if (ndu.size() > TEventNdu::HeaderSize) {
        const std::size_t present = ndu.size() - TEventNdu::HeaderSize;
        parts.data
            = ndu.subspan(TEventNdu::HeaderSize,
                          std::min({std::size_t(parts.length), present, TNduMonitorModel::MaxShownData}));
    }
    return parts;
}

QString hexByte(std::uint8_t byte)
{
    // Two upper-case hex digits, zero-padded: 10 gives "0A".
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TNduMonitorModel::TNduMonitorModel(QObject *parent) : QAbstractTableModel(parent)
{
    FBatchTimer.setSingleShot(true);
    FBatchTimer.setInterval(BatchIntervalMs);
    connect(&FBatchTimer, &QTimer::timeout, this, &TNduMonitorModel::Flush);
}

QString TNduMonitorModel::HexText(std::span<const std::uint8_t> ndu)
{
    const TNduParts parts = split(ndu);
    // For 05 01 03 00 41 42 43 this builds "Header: 05 01 " and adds " Data: " with the data's
    // hex. It ends with "Length (dec): 3".
    QString text = "Header: " + hexByte(parts.event) + ' ' + hexByte(parts.subEvent) + ' ';
    // The Data part depends on the declared length, not on bytes present, so a length over an
    // empty body still adds the label.
    if (parts.length != 0)
        text += " Data: " + TSerialMonitorModel::HexText(parts.data);
    return text + "Length (dec): " + QString::number(parts.length);
}

QString TNduMonitorModel::AsciiText(std::span<const std::uint8_t> ndu)
{
    QString text;
    for (const std::uint8_t byte : split(ndu).data) {
        // Bytes from 0x20 up, including those at 0x80 and above, are shown as Latin-1 characters.
        // A control byte such as 0x0A becomes " [0x0A] ".
        if (byte >= FirstPrintable)
            text += QLatin1Char(char(byte));
        else
            text += " [0x" + hexByte(byte) + "] ";
    }
    return text;
}

void TNduMonitorModel::AddNdu(const QString &label, std::span<const std::uint8_t> ndu, const QString &time)
{
    // The bytes are copied into the pending row, so the caller's buffer may go away at once.
    FPending.push_back(
        {label, time, QByteArray(reinterpret_cast<const char *>(ndu.data()), qsizetype(ndu.size()))});
    // Started only when idle, so a stream of NDUs is flushed at most once per BatchIntervalMs
    // instead of restarting the wait each time.
    if (!FBatchTimer.isActive())
        FBatchTimer.start();
}

void TNduMonitorModel::Flush()
{
    // Stopped first because Flush also runs directly, and a timer left running would fire a
    // second, empty flush.
    FBatchTimer.stop();
    if (FPending.empty())
        return;
    const int first = int(FRows.size());
    // All pending rows go in as one insert after the last existing row, e.g. 10 rows and 3 pending
    // insert rows 10 to 12.
    beginInsertRows({}, first, first + int(FPending.size()) - 1);
    std::move(FPending.begin(), FPending.end(), std::back_inserter(FRows));
    endInsertRows();
    FPending.clear();
    emit Flushed();
}

void TNduMonitorModel::Clear()
{
    FBatchTimer.stop();
    // Pending rows are dropped too, so no batch from before Clear shows up afterwards.
    FPending.clear();
    beginResetModel();
    FRows.clear();
    endResetModel();
}

int TNduMonitorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TNduMonitorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TNduMonitorModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes and ones with a parent, so the row index below is in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TRow &row = FRows[std::size_t(index.row())];
    if (role == Qt::ForegroundRole)
        return row.label == TransmittedLabel ? TransmittedColour : OtherColour;
    if (role != Qt::DisplayRole)
        return {};
    const std::span<const std::uint8_t> ndu(reinterpret_cast<const std::uint8_t *>(row.ndu.constData()),
                                            std::size_t(row.ndu.size()));
    switch (index.column()) {
    case DevColumn:
        return row.label;
    case TimeColumn:
        return row.time;
    case HexColumn:
        // Decoding runs on every request, and the result is cut to MonitorView's character cap so
        // a long NDU cannot stall painting.
        return MonitorView::Shown(HexText(ndu));
    case AsciiColumn:
        return MonitorView::Shown(AsciiText(ndu));
    }
    return {};
}

QVariant TNduMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DevColumn:
        return Tr("Dev");
    case TimeColumn:
        return Tr("Time");
    case HexColumn:
        return Tr("Hex");
    case AsciiColumn:
        return Tr("Ascii");
    }
    return {};
}
