#pragma once

#include "ExtStringGridModel.h"

#include <QStyle>
#include <QTableView>

class TExtStringGridDelegate;

// A string grid of columns x rows with fixed header cells, per-column and
// per-cell looks that inherit from the grid, locked cells and merged blocks.
class TExtStringGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr int DefaultColWidth = 64;
    static constexpr int DefaultRowHeight = 24;

    explicit TExtStringGrid(QWidget *parent = nullptr);
    ~TExtStringGrid() override;

    TExtStringGridModel *Model() const { return m_model; }

    QString Cell(int col, int row) const { return m_model->Cell(col, row); }
    void SetCell(int col, int row, const QString &text) { m_model->SetCell(col, row, text); }
    int ColCount() const { return m_model->ColCount(); }
    int RowCount() const { return m_model->RowCount(); }
    void SetColCount(int count) { m_model->SetColCount(count); }
    void SetRowCount(int count) { m_model->SetRowCount(count); }
    int ColWidth(int col) const { return columnWidth(col); }
    void SetColWidth(int col, int width) { setColumnWidth(col, width); }

    TColumnProperties &ColumnProperties(int col) { return m_model->ColumnProperties(col); }
    TCellProperties &CellProperties(int col, int row) { return m_model->CellProperties(col, row); }
    void ResetAllColumns() { m_model->ResetAllColumns(); }
    void MergeCells(int left, int top, int bottom, int right);
    void Clear() { m_model->Clear(); }
    void BeginUpdate();
    void EndUpdate();

    // The cell under a viewport position, (-1, -1) outside the cells; any
    // cell of a merged block gives the block's top-left cell.
    QPoint CellAt(const QPoint &position) const;

signals:
    void BeforeDrawCell(int col, int row, const QRect &rect, QStyle::State state);
    void AfterDrawCell(int col, int row, const QRect &rect, QStyle::State state);
    void CellClick(Qt::MouseButton button, Qt::KeyboardModifiers shift, int col, int row, int x, int y);
    void FixedCellClick(Qt::MouseButton button, Qt::KeyboardModifiers shift, int col, int row, int x, int y);
    void MouseEnterCell(int col, int row);
    void MouseLeaveCell(int col, int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void ApplySpans();

    TExtStringGridModel *m_model;
    TExtStringGridDelegate *m_delegate;
    QPoint m_hoverCell {-1, -1};
};
