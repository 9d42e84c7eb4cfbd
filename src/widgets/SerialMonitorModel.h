#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

// Texts of the serial monitor come from its own catalogue.
QString SmTr(const char *text);

// The rows of the serial monitor: raw line chunks (TX, RX) and information
// lines (CT). Rows are collected and inserted in batches, so a busy line
// does not flood the view with one insertion per chunk; the trimming rule is
// applied as if every row had been added on its own.
class TSerialMonitorModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { InfoColumn, TimeColumn, CountColumn, HexColumn, AsciiColumn, ColumnCount };
    enum class Kind : std::uint8_t { Transmitted, Received, Comment };

    // Batches are inserted at most this long after their first row.
    static constexpr int BatchIntervalMs = 50;
    // Below this maximum the list is cut to the maximum at once; from it
    // on, it may run MaxLinesSlack rows over and is then cut to as many under.
    static constexpr int SlackFromMaxLines = 125;
    static constexpr int MaxLinesSlack = 25;
    static constexpr int HintPieceLength = 96;

    static const QColor TransmittedColour;
    static const QColor ReceivedColour;
    static const QColor CommentColour;

    explicit TSerialMonitorModel(QObject *parent = nullptr);

    // direction 0 is transmitted, 1 received.
    void AddData(int direction, std::span<const std::uint8_t> bytes, const QString &time);
    void AddComment(const QString &text, const QString &time);
    // Inserts the rows collected so far and trims; runs by itself after
    // BatchIntervalMs.
    void Flush();
    void Clear();

    // 0 switches trimming off.
    void SetMaxLines(int maxLines);
    int MaxLines() const { return FMaxLines; }

    QString RowText(int row) const;
    QString RowHint(int row) const;
    // Joins the rows (at least two, in ascending order) into the first;
    // returns false when there is nothing to join.
    bool Concatenate(QList<int> rows);

    static QString HexText(std::span<const std::uint8_t> bytes);
    static QString AsciiText(std::span<const std::uint8_t> bytes);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A batch was inserted (and the list trimmed).
    void Flushed();

private:
    struct TRow
    {
        Kind kind = Kind::Comment;
        QString time;
        QString count;
        QString hex; // the comment on comment rows
        QString ascii;
    };

    void Queue(TRow row);
    int CountAfterAppend(int count) const;
    QString Caption(int column) const;
    QString CellText(const TRow &row, int column) const;

    std::deque<TRow> FRows;
    std::vector<TRow> FPending;
    QTimer FBatchTimer;
    int FMaxLines = 0;
};
