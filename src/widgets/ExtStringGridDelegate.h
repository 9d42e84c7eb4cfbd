#pragma once

#include <QStyledItemDelegate>

class TExtStringGrid;

// Draws the cells of an extended string grid: resolved colours and fonts,
// raised fixed cells, word-wrapped text inset from the cell edge.
class TExtStringGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int TextInset = 2;

    explicit TExtStringGridDelegate(TExtStringGrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    TExtStringGrid *m_grid;
};
