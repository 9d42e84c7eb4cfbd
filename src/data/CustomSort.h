#pragma once

#include "data/SortData.h"

#include <cstddef>
#include <vector>

// The row sorter behind the grids' column ordering. The order it gives is
// defined by its exchange sort, ties included, so the grids show the same
// order for the same data whatever the table. Sorting moves row indexes,
// never the rows.
class TCustomSort
{
public:
    void Reserve(std::size_t rows);
    void AddRow(TSortData row);
    std::size_t RowCount() const { return m_rows.size(); }
    // Sorts ascending by one cell. Throws std::out_of_range when a row has
    // no such cell.
    void SortByColumn(std::size_t column);
    // The row at a position of the current order (0-based).
    const TSortData &GetRow(std::size_t index) const { return m_rows.at(m_order.at(index)); }

private:
    std::vector<TSortData> m_rows;
    std::vector<std::size_t> m_order;
};
