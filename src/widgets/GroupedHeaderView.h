#pragma once

#include <QHeaderView>

#include <functional>

// A horizontal header of two rows: a group text over the columns that share
// it ("Handover" over "Completed" and "Cancelled"), and below it each
// column's own header; a column without a group has its header over both
// rows. A click anywhere in a column's header clicks that section. The sort
// column shows an arrow for its direction.
class TGroupedHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    using GroupOf = std::function<QString(int column)>;

    TGroupedHeaderView(GroupOf groupOf, QWidget *parent = nullptr);

    void SetRowHeight(int height);
    int RowHeight() const { return m_rowHeight; }
    // The column marked, -1 for none.
    void SetSortMark(int column, bool ascending);
    int SortMarkColumn() const { return m_sortColumn; }
    bool SortMarkAscending() const { return m_ascending; }
    QString GroupText(int column) const { return m_groupOf ? m_groupOf(column) : QString(); }
    // The columns sharing the group of this column, around it.
    std::pair<int, int> GroupSpan(int column) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    void paintCell(QPainter *painter, const QRect &rect, const QString &text, int logicalIndex,
                   bool arrow) const;

    GroupOf m_groupOf;
    int m_rowHeight = 22;
    int m_sortColumn = -1;
    bool m_ascending = true;
};
