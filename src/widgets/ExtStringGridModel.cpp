/*
 * A table model for the extended string grid. Texts sit in one row-major vector of m_colCount
 * cells per row. Each column has its properties plus a sparse, lazily grown list of per-cell
 * properties. Merged blocks are kept as inclusive rectangles. A cell's look is resolved grid, then
 * column, then cell, then locked or fixed overrides. Text changes emit dataChanged at once, or,
 * between BeginUpdate and EndUpdate, set a flag for one whole-grid dataChanged at the end. The
 * view listens to BlocksChanged for spans and StyleChanged for repaints.
 */
#include "ExtStringGridModel.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace {

// For example, a_center with a_middle gives AlignHCenter | AlignVCenter. a_bottom leaves the
// switch and falls to the last return.
Qt::Alignment ToAlignment(TAlignHoriz horiz, TAlignVert vert)
{
    Qt::Alignment align;
    switch (horiz) {
    case TAlignHoriz::a_left:
        align = Qt::AlignLeft;
        break;
    case TAlignHoriz::a_center:
        align = Qt::AlignHCenter;
        break;
    case TAlignHoriz::a_right:
        align = Qt::AlignRight;
        break;
    }
    switch (vert) {
    case TAlignVert::a_top:
        return align | Qt::AlignTop;
    case TAlignVert::a_middle:
        return align | Qt::AlignVCenter;
    case TAlignVert::a_bottom:
        break;
    }
    return align | Qt::AlignBottom;
}

// Where a level's inherit flags are off, its values replace the ones above.
void ApplyLook(const TLookProperties &look, TCellStyle &style, TAlignHoriz &horiz, TAlignVert &vert)
{
    // Font and font colour go together under InheritFont.
    if (!look.InheritFont) {
        style.Font = look.Font;
        style.ForeColor = look.FontColor;
    }
    if (!look.InheritColor)
        style.BackColor = look.Color;
    if (!look.InheritAlign) {
        horiz = look.AlignHoriz;
        vert = look.AlignVert;
    }
}

// The application's Base colour is the default background for the grid and for each new or reset
// column.
QColor WindowColor()
{
    return QGuiApplication::palette().color(QPalette::Base);
}

} // namespace

TExtStringGridModel::TExtStringGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Sized from the starting counts, with every column reset to the window colour.
    m_texts.resize(Offset(0, m_rowCount));
    m_columns.resize(static_cast<std::size_t>(m_colCount));
    for (TColumnProperties &column : m_columns)
        column.Reset(WindowColor());
    Color = WindowColor();
}

int TExtStringGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TExtStringGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_colCount;
}

QVariant TExtStringGridModel::data(const QModelIndex &index, int role) const
{
    // An index from another model gets no data.
    if (!index.isValid() || index.model() != this)
        return {};
    const int col = index.column();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_texts[Offset(col, row)];
    case Qt::FontRole:
        return ResolvedStyle(col, row).Font;
    case Qt::BackgroundRole:
        return ResolvedStyle(col, row).BackColor;
    case Qt::ForegroundRole:
        return ResolvedStyle(col, row).ForeColor;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ResolvedStyle(col, row).Alignment);
    case FixedRole:
        return IsFixed(col, row);
    case LockedRole:
        return ResolvedStyle(col, row).Locked;
    default:
        return {};
    }
}

bool TExtStringGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only EditRole writes, and only to cells whose flags allow editing, so locked, fixed and
    // merged cells refuse.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    SetCell(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags TExtStringGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    const int col = index.column();
    const int row = index.row();
    // Merged cells cannot be selected at all, locked ones not edited.
    if (BlockAt(col, row))
        return Qt::ItemIsEnabled;
    if (IsFixed(col, row))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable && !ResolvedStyle(col, row).Locked)
        result |= Qt::ItemIsEditable;
    return result;
}

void TExtStringGridModel::CheckCoords(int col, int row) const
{
    // Throws EGridError on coordinates outside the grid, before any change is made.
    if (col < 0 || col >= m_colCount || row < 0 || row >= m_rowCount)
        throw EGridError(QStringLiteral("Grid coords [%1,%2] out of range").arg(col).arg(row).toStdString());
}

QString TExtStringGridModel::Cell(int col, int row) const
{
    CheckCoords(col, row);
    return m_texts[Offset(col, row)];
}

void TExtStringGridModel::SetCell(int col, int row, const QString &text)
{
    CheckCoords(col, row);
    QString &cell = m_texts[Offset(col, row)];
    // Writing the same text changes nothing and emits nothing.
    if (cell == text)
        return;
    cell = text;
    // Inside an update only the flag is set; EndUpdate reports the whole grid once.
    if (m_updateCount > 0) {
        m_pendingChange = true;
        return;
    }
    const QModelIndex at = index(row, col);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

void TExtStringGridModel::ResizeTexts(int cols, int rows)
{
    // Copies into a new layout of cols per row. Growing from 3 x 2 to 4 x 2 moves cell (2, 1) from
    // offset 5 to 1 * 4 + 2 = 6. Cells beyond the new size are dropped.
    std::vector<QString> texts(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
    const int keepCols = std::min(cols, m_colCount);
    const int keepRows = std::min(rows, m_rowCount);
    for (int row = 0; row < keepRows; ++row)
        for (int col = 0; col < keepCols; ++col)
            texts[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols)
                  + static_cast<std::size_t>(col)]
                = std::move(m_texts[Offset(col, row)]);
    m_texts = std::move(texts);
}

void TExtStringGridModel::SetColCount(int count)
{
    count = std::max(count, 0);
    if (count == m_colCount)
        return;
    // Qt requires the begin call before the data changes and the end call after.
    if (count > m_colCount)
        beginInsertColumns({}, m_colCount, count - 1);
    else
        beginRemoveColumns({}, count, m_colCount - 1);
    // Runs while m_colCount still holds the old width, which the copy reads from.
    ResizeTexts(count, m_rowCount);
    const bool grows = count > m_colCount;
    m_columns.resize(static_cast<std::size_t>(count));
    for (int col = m_colCount; col < count; ++col)
        m_columns[static_cast<std::size_t>(col)].Reset(WindowColor());
    m_colCount = count;
    if (grows) {
        endInsertColumns();
    } else {
        endRemoveColumns();
        // Blocks reaching past the new right edge are dissolved once the columns are gone.
        DropBlocksOutside();
    }
}

void TExtStringGridModel::SetRowCount(int count)
{
    count = std::max(count, 0);
    if (count == m_rowCount)
        return;
    const bool grows = count > m_rowCount;
    if (grows)
        beginInsertRows({}, m_rowCount, count - 1);
    else
        beginRemoveRows({}, count, m_rowCount - 1);
    if (grows) {
        m_texts.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(m_colCount));
    } else {
        // Texts are row-major, so cutting the vector to count rows removes whole trailing rows.
        // Per-cell lists are cut to match.
        m_texts.resize(Offset(0, count));
        for (TColumnProperties &column : m_columns)
            if (column.Cells.size() > static_cast<std::size_t>(count))
                column.Cells.resize(static_cast<std::size_t>(count));
    }
    m_rowCount = count;
    if (grows) {
        endInsertRows();
    } else {
        endRemoveRows();
        DropBlocksOutside();
    }
}

// The fixed count changes only how cells look and behave, so just a repaint is asked for.
void TExtStringGridModel::SetFixedCols(int count)
{
    m_fixedCols = std::max(count, 0);
    emit StyleChanged();
}

void TExtStringGridModel::SetFixedRows(int count)
{
    m_fixedRows = std::max(count, 0);
    emit StyleChanged();
}

TColumnProperties &TExtStringGridModel::ColumnProperties(int col)
{
    CheckCoords(col, 0);
    // Emitted before the caller changes the returned column. QWidget::update only schedules a
    // paint, so the change still shows at the next paint.
    emit StyleChanged();
    return m_columns[static_cast<std::size_t>(col)];
}

TCellProperties &TExtStringGridModel::CellProperties(int col, int row)
{
    CheckCoords(col, row);
    auto &cells = m_columns[static_cast<std::size_t>(col)].Cells;
    // The per-cell list grows up to this row on demand. Null entries in it mean no cell-level
    // properties.
    if (cells.size() <= static_cast<std::size_t>(row))
        cells.resize(static_cast<std::size_t>(row) + 1);
    auto &cell = cells[static_cast<std::size_t>(row)];
    if (!cell)
        cell = std::make_unique<TCellProperties>();
    emit StyleChanged();
    return *cell;
}

const TCellProperties *TExtStringGridModel::FindCellProperties(int col, int row) const
{
    CheckCoords(col, row);
    const auto &cells = m_columns[static_cast<std::size_t>(col)].Cells;
    // Null for a cell that has never had properties.
    return static_cast<std::size_t>(row) < cells.size() ? cells[static_cast<std::size_t>(row)].get()
                                                        : nullptr;
}

void TExtStringGridModel::ResetAllColumns()
{
    for (TColumnProperties &column : m_columns)
        column.Reset(WindowColor());
    m_blocks.clear();
    emit BlocksChanged();
    emit StyleChanged();
}

const QRect *TExtStringGridModel::BlockAt(int col, int row) const
{
    for (const QRect &block : m_blocks)
        if (block.contains(col, row))
            return &block;
    return nullptr;
}

void TExtStringGridModel::MergeCells(int left, int top, int bottom, int right)
{
    CheckCoords(left, top);
    CheckCoords(right, bottom);
    // Normalised, so swapped corners work: left 3 and right 1 give columns 1 to 3 inclusive.
    const QRect block(QPoint(std::min(left, right), std::min(top, bottom)),
                      QPoint(std::max(left, right), std::max(top, bottom)));
    // Any overlap throws before the block is added or any cell is marked.
    for (const QRect &other : m_blocks)
        if (other.intersects(block))
            throw EGridError("Blocks overlap!");
    m_blocks.push_back(block);
    for (int col = block.left(); col <= block.right(); ++col) {
        for (int row = block.top(); row <= block.bottom(); ++row) {
            // Each cell of the block records the block's bounds. Each call also emits
            // StyleChanged.
            TCellProperties &cell = CellProperties(col, row);
            cell.Merged = true;
            cell.MergeLeft = block.left();
            cell.MergeTop = block.top();
            cell.MergeRight = block.right();
            cell.MergeBottom = block.bottom();
        }
    }
    emit BlocksChanged();
}

QPoint TExtStringGridModel::BlockOrigin(int col, int row) const
{
    const QRect *block = BlockAt(col, row);
    return block ? block->topLeft() : QPoint(col, row);
}

void TExtStringGridModel::UnmarkBlock(const QRect &block)
{
    // The block may reach past a grid that has shrunk, so columns are clamped and rows stop at the
    // end of each cell list.
    for (int col = block.left(); col <= std::min(block.right(), m_colCount - 1); ++col) {
        const auto &cells = m_columns[static_cast<std::size_t>(col)].Cells;
        for (int row = block.top(); row <= block.bottom() && static_cast<std::size_t>(row) < cells.size();
             ++row)
            if (cells[static_cast<std::size_t>(row)])
                cells[static_cast<std::size_t>(row)]->Merged = false;
    }
}

void TExtStringGridModel::DropBlocksOutside()
{
    const QRect grid(0, 0, m_colCount, m_rowCount);
    // A block counts as outside unless it lies wholly within the current grid.
    const auto outside = [&](const QRect &block) { return !grid.contains(block); };
    if (std::none_of(m_blocks.begin(), m_blocks.end(), outside))
        return;
    // Cells are unmarked before their blocks are erased, while the bounds are still known.
    for (const QRect &block : m_blocks)
        if (outside(block))
            UnmarkBlock(block);
    std::erase_if(m_blocks, outside);
    emit BlocksChanged();
}

void TExtStringGridModel::DropBlocksTouching(int col, int row)
{
    // A negative coordinate leaves that axis out, so (col, -1) matches blocks spanning that
    // column.
    const auto touches = [&](const QRect &block) {
        return (col >= 0 && col >= block.left() && col <= block.right())
            || (row >= 0 && row >= block.top() && row <= block.bottom());
    };
    if (std::none_of(m_blocks.begin(), m_blocks.end(), touches))
        return;
    for (const QRect &block : m_blocks)
        if (touches(block))
            UnmarkBlock(block);
    std::erase_if(m_blocks, touches);
    emit BlocksChanged();
}

void TExtStringGridModel::Clear()
{
    // Wrapped in an update so the reset and the emptied texts are reported once, as one whole-grid
    // change.
    BeginUpdate();
    ResetAllColumns();
    std::fill(m_texts.begin(), m_texts.end(), QString());
    m_pendingChange = true;
    EndUpdate();
}

void TExtStringGridModel::MoveColumn(int from, int to)
{
    CheckCoords(from, 0);
    CheckCoords(to, 0);
    if (from == to)
        return;
    // A block cannot follow a single moved column; it is dissolved.
    DropBlocksTouching(from, -1);
    DropBlocksTouching(to, -1);
    // Qt counts the destination before the removal: moving column 1 to 3 passes 4.
    beginMoveColumns({}, from, from, {}, to > from ? to + 1 : to);
    for (int row = 0; row < m_rowCount; ++row) {
        auto first = m_texts.begin() + static_cast<std::ptrdiff_t>(Offset(0, row));
        // For each row, [a b c d] with from 1 and to 3 becomes [a c d b].
        if (from < to)
            std::rotate(first + from, first + from + 1, first + to + 1);
        else
            std::rotate(first + to, first + from, first + from + 1);
    }
    if (from < to)
        std::rotate(m_columns.begin() + from, m_columns.begin() + from + 1, m_columns.begin() + to + 1);
    else
        std::rotate(m_columns.begin() + to, m_columns.begin() + from, m_columns.begin() + from + 1);
    endMoveColumns();
}

void TExtStringGridModel::MoveRow(int from, int to)
{
    CheckCoords(0, from);
    CheckCoords(0, to);
    if (from == to)
        return;
    DropBlocksTouching(-1, from);
    DropBlocksTouching(-1, to);
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    const auto move = [&](auto first) {
        if (from < to)
            std::rotate(first + from, first + from + 1, first + to + 1);
        else
            std::rotate(first + to, first + from, first + from + 1);
    };
    // Rows of texts are whole runs of m_colCount cells.
    std::vector<std::vector<QString>> rows(static_cast<std::size_t>(m_rowCount));
    // Each row is moved out into its own vector, the rows are rotated as whole units, and then
    // they are written back.
    for (int row = 0; row < m_rowCount; ++row)
        rows[static_cast<std::size_t>(row)].assign(
            std::make_move_iterator(m_texts.begin() + Offset(0, row)),
            std::make_move_iterator(m_texts.begin() + Offset(0, row + 1)));
    move(rows.begin());
    for (int row = 0; row < m_rowCount; ++row)
        std::move(rows[static_cast<std::size_t>(row)].begin(), rows[static_cast<std::size_t>(row)].end(),
                  m_texts.begin() + Offset(0, row));
    for (TColumnProperties &column : m_columns) {
        // Per-cell lists are padded to the row count, so rotating moves each cell's properties
        // with its row.
        if (column.Cells.size() < static_cast<std::size_t>(m_rowCount))
            column.Cells.resize(static_cast<std::size_t>(m_rowCount));
        move(column.Cells.begin());
    }
    endMoveRows();
}

void TExtStringGridModel::BeginUpdate()
{
    ++m_updateCount;
}

void TExtStringGridModel::EndUpdate()
{
    // An EndUpdate with no open update is ignored. Nested ones only count down.
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    // A whole-grid dataChanged only if a text changed, and never on an empty grid. StyleChanged
    // always, since looks may have changed.
    if (m_pendingChange && m_rowCount > 0 && m_colCount > 0) {
        m_pendingChange = false;
        emit dataChanged(index(0, 0), index(m_rowCount - 1, m_colCount - 1));
    }
    emit StyleChanged();
}

TCellStyle TExtStringGridModel::ResolvedStyle(int col, int row) const
{
    const TColumnProperties &column = m_columns[static_cast<std::size_t>(col)];
    const TCellProperties *cell = FindCellProperties(col, row);

    TCellStyle style;
    style.Font = Font;
    style.ForeColor = FontColor;
    style.BackColor = Color;
    TAlignHoriz horiz = AlignHoriz;
    TAlignVert vert = AlignVert;
    // Column settings override the grid's, and cell settings override the column's, each wherever
    // its inherit flag is off.
    ApplyLook(column, style, horiz, vert);
    if (cell)
        ApplyLook(*cell, style, horiz, vert);

    style.Fixed = IsFixed(col, row);
    style.Locked = column.Locked || (cell && cell->Locked);
    // Locked wins over fixed: a locked fixed cell takes the locked colours and the alignment
    // already resolved.
    if (style.Locked) {
        style.BackColor = LockedCell.BackColor;
        if (LockedCell.UseLockedFont)
            style.Font = LockedCell.LockedFont;
        style.ForeColor = LockedCell.ForeColor;
    } else if (style.Fixed) {
        style.BackColor = FixedColor;
        if (FixedFont.UseFixedFont)
            style.Font = FixedFont.FixedFont;
        if (!FixedFont.ParentAlign) {
            horiz = FixedFont.AlignHoriz;
            vert = FixedFont.AlignVert;
        }
    }
    style.Alignment = ToAlignment(horiz, vert);
    return style;
}
