#include "data/CustomSort.h"

#include <utility>

void TCustomSort::AddRow(TSortData row)
{
    m_order.push_back(m_rows.size());
    m_rows.push_back(std::move(row));
}

void TCustomSort::SortByColumn(std::size_t column)
{
    const auto cell
        = [&](std::size_t position) -> const TSortCell & { return m_rows[m_order[position]].at(column); };
    // Exchange sort: position i takes every later row smaller than it,
    // scanning from the end. Not stable; this exact procedure is the order.
    const std::size_t count = m_order.size();
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = count; j-- > i + 1;)
            if (cell(i).greaterThan(cell(j)))
                std::swap(m_order[i], m_order[j]);
}
