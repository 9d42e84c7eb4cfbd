#include "data/CustomSort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace {

// Exchange sort: position i takes every later value smaller than the one it
// holds, scanning from the end. Not stable; this exact procedure is the
// order. The value position i holds stays in a register while it scans.
template<typename Value, typename Greater>
void ExchangeSort(std::vector<Value> &values, std::vector<std::size_t> &order, Greater greater)
{
    const std::size_t count = values.size();
    for (std::size_t i = 0; i < count; ++i) {
        Value smallest = values[i];
        std::size_t row = order[i];
        for (std::size_t j = count; j-- > i + 1;)
            if (greater(smallest, values[j])) {
                std::swap(smallest, values[j]);
                std::swap(row, order[j]);
            }
        values[i] = smallest;
        order[i] = row;
    }
}

} // namespace

void TCustomSort::Reserve(std::size_t rows)
{
    m_rows.reserve(rows);
    m_order.reserve(rows);
}

void TCustomSort::AddRow(TSortData row)
{
    m_order.push_back(m_rows.size());
    m_rows.push_back(std::move(row));
}

void TCustomSort::SortByColumn(std::size_t column)
{
    const std::size_t count = m_order.size();
    std::vector<const TSortCell *> cells(count);
    bool comparable = true;
    for (std::size_t position = 0; position < count; ++position) {
        cells[position] = &m_rows[m_order[position]].at(column);
        if (cells[position]->type() == TSortCell::Type::Float && std::isnan(cells[position]->real()))
            comparable = false;
    }
    const auto cellGreater = [](const TSortCell *a, const TSortCell *b) { return a->greaterThan(*b); };
    if (!comparable) {
        ExchangeSort(cells, m_order, cellGreater);
        return;
    }
    // The exchanges only ask whether one cell is greater than another.
    // Without NaN that is a total order, so each cell can be replaced by its
    // rank among the distinct values and the same exchanges run on integers.
    std::vector<std::size_t> byValue(count);
    for (std::size_t position = 0; position < count; ++position)
        byValue[position] = position;
    std::sort(byValue.begin(), byValue.end(),
              [&](std::size_t a, std::size_t b) { return cellGreater(cells[b], cells[a]); });
    std::vector<std::uint32_t> ranks(count);
    std::uint32_t rank = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0 && cellGreater(cells[byValue[k]], cells[byValue[k - 1]]))
            ++rank;
        ranks[byValue[k]] = rank;
    }
    ExchangeSort(ranks, m_order, std::greater<std::uint32_t>());
}
