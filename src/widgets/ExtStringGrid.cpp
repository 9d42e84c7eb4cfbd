/*
 * A table view over TExtStringGridModel that draws every cell, fixed headers included, through
 * TExtStringGridDelegate. Texts, looks and merged blocks live in the model. The view turns the
 * model's BlocksChanged into its own spans and repaints on StyleChanged. Mouse presses and
 * movements are mapped to cells, with every cell of a merged block mapped to its top-left cell,
 * and sent out as click, enter and leave signals. BeginUpdate and EndUpdate nest, and repainting
 * is held while any update is open.
 */
#include "ExtStringGrid.h"

#include "ExtStringGridDelegate.h"

#include <QHeaderView>
#include <QMouseEvent>

TExtStringGrid::TExtStringGrid(QWidget *parent)
    : QTableView(parent), m_model(new TExtStringGridModel(this)), m_delegate(new TExtStringGridDelegate(this))
{
    // The grid-level look starts from the widget's own font and palette.
    m_model->Font = font();
    m_model->FontColor = palette().color(QPalette::Text);
    m_model->FixedColor = palette().color(QPalette::Button);
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Fixed rows and columns are cells of the model, drawn by the delegate.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(DefaultColWidth);
    // Uniform row heights keep large grids fast: no per-row measuring.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    setWordWrap(true);
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_model, &TExtStringGridModel::BlocksChanged, this, &TExtStringGrid::ApplySpans);
    connect(m_model, &TExtStringGridModel::StyleChanged, viewport(), qOverload<>(&QWidget::update));
}

TExtStringGrid::~TExtStringGrid() = default;

void TExtStringGrid::MergeCells(int left, int top, int bottom, int right)
{
    // An editor open on the current cell is closed before the merge changes the layout under it.
    if (state() == QAbstractItemView::EditingState)
        closePersistentEditor(currentIndex());
    m_model->MergeCells(left, top, bottom, right);
}

void TExtStringGrid::ApplySpans()
{
    // Spans are rebuilt from the model's full block list each time. Single-cell blocks need no
    // span.
    clearSpans();
    for (const QRect &block : m_model->MergedBlocks())
        if (block.width() > 1 || block.height() > 1)
            setSpan(block.top(), block.left(), block.height(), block.width());
    viewport()->update();
}

void TExtStringGrid::BeginUpdate()
{
    // Only the outermost BeginUpdate disables painting. EndUpdate turns it back on once the
    // model's count returns to zero.
    if (m_model->UpdateCount() == 0)
        setUpdatesEnabled(false);
    m_model->BeginUpdate();
}

void TExtStringGrid::EndUpdate()
{
    m_model->EndUpdate();
    if (m_model->UpdateCount() == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

QPoint TExtStringGrid::CellAt(const QPoint &position) const
{
    const int row = rowAt(position.y());
    const int col = columnAt(position.x());
    if (row < 0 || col < 0)
        return {-1, -1};
    // A position inside a merged block gives the block's top-left cell.
    return m_model->BlockOrigin(col, row);
}

void TExtStringGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QPoint cell = CellAt(pos);
    QTableView::mousePressEvent(event);
    if (cell.x() < 0)
        return;
    // Fixed or not is decided for the block's origin cell, which is also the cell reported.
    if (m_model->IsFixed(cell.x(), cell.y()))
        emit FixedCellClick(event->button(), event->modifiers(), cell.x(), cell.y(), pos.x(), pos.y());
    else
        emit CellClick(event->button(), event->modifiers(), cell.x(), cell.y(), pos.x(), pos.y());
}

void TExtStringGrid::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const QPoint cell = CellAt(event->position().toPoint());
    // Moving within one cell or one merged block sends nothing. Otherwise the old cell's leave
    // comes before the new cell's enter.
    if (cell == m_hoverCell)
        return;
    if (m_hoverCell.x() >= 0)
        emit MouseLeaveCell(m_hoverCell.x(), m_hoverCell.y());
    m_hoverCell = cell;
    if (cell.x() >= 0)
        emit MouseEnterCell(cell.x(), cell.y());
}

void TExtStringGrid::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    if (m_hoverCell.x() >= 0)
        emit MouseLeaveCell(m_hoverCell.x(), m_hoverCell.y());
    // Reset so that coming back into the same cell sends an enter again.
    m_hoverCell = {-1, -1};
}
