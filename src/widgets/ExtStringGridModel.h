#pragma once

#include "GridProperties.h"
#include "foundation/HalvoException.h"

#include <QAbstractTableModel>
#include <QRect>

#include <vector>

class EGridError : public EHalvoException
{
public:
    using EHalvoException::EHalvoException;
};

// The look of one cell after grid, column and cell values are combined.
struct TCellStyle
{
    QFont Font;
    QColor BackColor;
    QColor ForeColor;
    Qt::Alignment Alignment;
    bool Fixed = false;
    bool Locked = false;
};

// Texts and properties of an extended string grid. Fixed rows and columns
// are ordinary cells here, drawn in the fixed colour, so that merged header
// blocks work like any other block.
class TExtStringGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Raw roles for the drawing delegate.
    enum Role { FixedRole = Qt::UserRole + 1, LockedRole };

    explicit TExtStringGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    int ColCount() const { return m_colCount; }
    int RowCount() const { return m_rowCount; }
    void SetColCount(int count);
    void SetRowCount(int count);
    int FixedCols() const { return m_fixedCols; }
    int FixedRows() const { return m_fixedRows; }
    void SetFixedCols(int count);
    void SetFixedRows(int count);
    bool IsFixed(int col, int row) const { return col < m_fixedCols || row < m_fixedRows; }
    bool IsEditable() const { return m_editable; }
    void SetEditable(bool editable) { m_editable = editable; }

    TColumnProperties &ColumnProperties(int col);
    // Created on first access.
    TCellProperties &CellProperties(int col, int row);
    // Null when the cell has no properties of its own.
    const TCellProperties *FindCellProperties(int col, int row) const;
    void ResetAllColumns();
    // Throws EGridError for corners outside the grid or an overlap.
    void MergeCells(int left, int top, int bottom, int right);
    const std::vector<QRect> &MergedBlocks() const { return m_blocks; }
    // The top-left cell of the block holding the cell, else the cell.
    QPoint BlockOrigin(int col, int row) const;
    // Resets all columns and empties every text.
    void Clear();
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);

    // While non-zero, text changes are not signalled one by one; ending the
    // last update signals them together.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

    // Grid-wide look.
    QFont Font;
    QColor FontColor {Qt::black};
    QColor Color {Qt::white};
    QColor FixedColor {Qt::lightGray};
    TAlignHoriz AlignHoriz = TAlignHoriz::a_left;
    TAlignVert AlignVert = TAlignVert::a_top;
    TTextOptions TextOptions;
    TLockedCell LockedCell;
    TFixedFont FixedFont;

    TCellStyle ResolvedStyle(int col, int row) const;
    void CheckCoords(int col, int row) const;

signals:
    void BlocksChanged();
    void StyleChanged();

private:
    std::size_t Offset(int col, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_colCount)
            + static_cast<std::size_t>(col);
    }
    const QRect *BlockAt(int col, int row) const;
    // Drops blocks reaching outside the grid and the merge marks of their cells.
    void DropBlocksOutside();
    void DropBlocksTouching(int col, int row);
    void UnmarkBlock(const QRect &block);
    void ResizeTexts(int cols, int rows);

    int m_colCount = 5;
    int m_rowCount = 5;
    int m_fixedCols = 1;
    int m_fixedRows = 1;
    int m_updateCount = 0;
    bool m_pendingChange = false;
    bool m_editable = false;
    std::vector<QString> m_texts; // row-major
    std::vector<TColumnProperties> m_columns;
    std::vector<QRect> m_blocks;
};
