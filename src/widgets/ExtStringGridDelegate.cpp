/*
 * Paints one grid cell. It emits BeforeDrawCell, resolves the cell's colours, font and alignment
 * from the model, and fills the background. It then draws a raised panel for fixed cells or a
 * focus frame for the focused one, draws the text inset by TextInset, and emits AfterDrawCell.
 * Selection colours replace the resolved ones except on fixed cells.
 */
#include "ExtStringGridDelegate.h"

#include "ExtStringGrid.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

TExtStringGridDelegate::TExtStringGridDelegate(TExtStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid)
{
}

void TExtStringGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const int col = index.column();
    const int row = index.row();
    const QRect rect = option.rect;
    emit m_grid->BeforeDrawCell(col, row, rect, option.state);

    const TExtStringGridModel &model = *m_grid->Model();
    const TCellStyle style = model.ResolvedStyle(col, row);
    QColor back = style.BackColor;
    QColor fore = style.ForeColor;
    // Fixed cells never take the selection highlight.
    const bool selected = (option.state & QStyle::State_Selected) && !style.Fixed;
    if (selected) {
        back = option.palette.color(QPalette::Highlight);
        fore = option.palette.color(QPalette::HighlightedText);
    }

    painter->save();
    painter->fillRect(rect, back);
    if (style.Fixed) {
        // sunken = false with line width 1 gives a one-pixel raised panel.
        qDrawShadePanel(painter, rect, option.palette, false, 1);
    } else if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.rect = rect.adjusted(1, 1, -1, -1);
        focus.palette = option.palette;
        focus.backgroundColor = back;
        m_grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_grid);
    }

    const QRect textRect = rect.adjusted(TextInset, TextInset, -TextInset, -TextInset);
    const TTextOptions options = model.TextOptions;
    // Word wrap is the default. EndEllipsis switches it off and cuts the text to one line that
    // fits the inset width; a cell 64 wide gives 60.
    int flags = static_cast<int>(style.Alignment) | Qt::TextWordWrap;
    if (options.testFlag(TTextOption::ExpandTabs))
        flags |= Qt::TextExpandTabs;
    QString text = model.Cell(col, row);
    // The font is set before fontMetrics is read, so the ellipsis is measured in the cell's own
    // font.
    painter->setFont(style.Font);
    if (options.testFlag(TTextOption::EndEllipsis)) {
        flags &= ~Qt::TextWordWrap;
        text = painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
    }
    painter->setPen(fore);
    painter->drawText(textRect, flags, text);
    painter->restore();

    // Emitted after restore, so handlers get the painter in the state it was passed in.
    emit m_grid->AfterDrawCell(col, row, rect, option.state);
}
