#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QColor>
#include <QTimer>

#include <cstdint>
#include <span>
#include <vector>

// The rows of the NDU monitor: every NDU sent or received, kept until
// cleared. The bytes are stored and formatted when shown; rows are inserted
// in batches.
class TNduMonitorModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { DevColumn, TimeColumn, HexColumn, AsciiColumn, ColumnCount };

    static constexpr int BatchIntervalMs = 50;
    // No NDU holds more data than this.
    static constexpr std::size_t MaxShownData = 2100;

    static const QColor TransmittedColour;
    static const QColor OtherColour;

    explicit TNduMonitorModel(QObject *parent = nullptr);

    void AddNdu(const QString &label, std::span<const std::uint8_t> ndu, const QString &time);
    void Flush();
    void Clear();

    // "Header: e s  Data: d d ... Length (dec): L" of an event NDU.
    static QString HexText(std::span<const std::uint8_t> ndu);
    // The data bytes, control bytes as " [0xNN] ".
    static QString AsciiText(std::span<const std::uint8_t> ndu);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void Flushed();

private:
    struct TRow
    {
        QString label;
        QString time;
        QByteArray ndu;
    };

    std::vector<TRow> FRows;
    std::vector<TRow> FPending;
    QTimer FBatchTimer;
};
