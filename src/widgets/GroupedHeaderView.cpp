/*
 * Draws a horizontal header in two bands: columns that share a group text get one caption spanning
 * them in the upper half, with their own titles below. Columns without a group text are drawn as a
 * single full-height section. The group text for each column comes from the function handed to the
 * constructor. A sort arrow is drawn only on the column given to SetSortMark. The height is always
 * twice the row height that was set.
 */
#include "GroupedHeaderView.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace {
// Pixel sizes of the sort triangle and of its gap to the section's right edge.
constexpr int ArrowWidth = 9;
constexpr int ArrowHeight = 5;
constexpr int ArrowMargin = 4;
} // namespace

TGroupedHeaderView::TGroupedHeaderView(GroupOf groupOf, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_groupOf(std::move(groupOf))
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void TGroupedHeaderView::SetRowHeight(int height)
{
    m_rowHeight = height;
    updateGeometry();
    viewport()->update();
}

void TGroupedHeaderView::SetSortMark(int column, bool ascending)
{
    m_sortColumn = column;
    m_ascending = ascending;
    viewport()->update();
}

// Walks outward while neighbouring logical columns give the same group text. For example, if
// columns 2, 3 and 4 all return "Size", GroupSpan(3) gives {2, 4}. An empty group text yields the
// column on its own.
std::pair<int, int> TGroupedHeaderView::GroupSpan(int column) const
{
    const QString group = GroupText(column);
    if (group.isEmpty())
        return {column, column};
    const int count = model() ? model()->columnCount() : 0;
    int first = column;
    int last = column;
    while (first > 0 && GroupText(first - 1) == group)
        --first;
    while (last + 1 < count && GroupText(last + 1) == group)
        ++last;
    return {first, last};
}

QSize TGroupedHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(2 * m_rowHeight);
    return size;
}

void TGroupedHeaderView::paintCell(QPainter *painter, const QRect &rect, const QString &text,
                                   int logicalIndex, bool arrow) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    // The text keeps a 2-pixel gap on each side. When an arrow is drawn, the space it takes plus
    // its margin is removed from the right.
    QRect textRect = rect.adjusted(2, 0, -2, 0);
    if (arrow) {
        textRect.setRight(textRect.right() - ArrowWidth - ArrowMargin);
        const int x = rect.right() - ArrowMargin - ArrowWidth;
        const int y = rect.center().y() - ArrowHeight / 2;
        QPolygon triangle;
        // An ascending sort points the triangle up (apex at the top); a descending one points it
        // down.
        if (m_ascending)
            triangle << QPoint(x, y + ArrowHeight) << QPoint(x + ArrowWidth, y + ArrowHeight)
                     << QPoint(x + ArrowWidth / 2, y);
        else
            triangle << QPoint(x, y) << QPoint(x + ArrowWidth, y)
                     << QPoint(x + ArrowWidth / 2, y + ArrowHeight);
        painter->save();
        painter->setPen(Qt::gray);
        painter->setBrush(Qt::white);
        painter->drawPolygon(triangle);
        painter->restore();
    }
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, text);
}

void TGroupedHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid() || !model())
        return;
    const QString header = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const bool arrow = logicalIndex == m_sortColumn;
    const QString group = GroupText(logicalIndex);
    // The state is saved because the grouped path changes the clip rectangle, which must not leak
    // into the next section.
    painter->save();
    if (group.isEmpty()) {
        paintCell(painter, rect, header, logicalIndex, arrow);
        painter->restore();
        return;
    }
    // The group's band spans its columns: every section of the group draws
    // the whole band, clipped to itself, so the text sits centred across it.
    const auto [first, last] = GroupSpan(logicalIndex);
    // For the first column of a group scrolled partly off-screen, this position can lie outside
    // the viewport. The band then reaches past it, and clipping keeps only the visible part.
    const int left = sectionViewportPosition(first);
    const int right = sectionViewportPosition(last) + sectionSize(last);
    // The band takes the upper half and the lower part takes the rest. With a rect 40 high
    // starting at y 0, the band covers 0 to 19 and the lower part starts at 20 with height 20.
    const QRect band(left, rect.top(), right - left, rect.height() / 2);
    const QRect lower(rect.left(), band.bottom() + 1, rect.width(), rect.bottom() - band.bottom());
    // Each section paints the whole band but clips to its own width, so neighbouring sections join
    // into one centred caption.
    painter->setClipRect(QRect(rect.left(), band.top(), rect.width(), band.height()));
    paintCell(painter, band, group, logicalIndex, false);
    painter->setClipRect(lower);
    paintCell(painter, lower, header, logicalIndex, arrow);
    painter->restore();
}
