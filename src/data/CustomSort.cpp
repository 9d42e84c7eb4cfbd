#include "data/CustomSort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {
constexpr std::size_t ScanBlock = 32;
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
    // The exchanges below only ask whether one cell is greater than another.
    // Without NaN that is a total order, so each cell can be replaced by its
    // rank among the distinct values and the same exchanges run on integers.
    std::vector<std::uint32_t> ranks(count);
    if (comparable) {
        std::vector<std::size_t> byValue(count);
        for (std::size_t position = 0; position < count; ++position)
            byValue[position] = position;
        std::sort(byValue.begin(), byValue.end(),
                  [&](std::size_t a, std::size_t b) { return cells[b]->greaterThan(*cells[a]); });
        std::uint32_t rank = 0;
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0 && cells[byValue[k]]->greaterThan(*cells[byValue[k - 1]]))
                ++rank;
            ranks[byValue[k]] = rank;
        }
    }
    // Exchange sort: position i takes every later row smaller than it,
    // scanning from the end. Not stable; this exact procedure is the order.
    if (comparable) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t smallest = ranks[i];
            std::size_t j = count;
            while (j > i + 1) {
                // A block of later rows with nothing smaller changes nothing:
                // skipped after one (vectorised) look, which makes most of the
                // n squared steps cheap.
                const std::size_t step = std::min(j - (i + 1), ScanBlock);
                std::uint32_t lowest = smallest;
                for (std::size_t k = j - step; k < j; ++k)
                    lowest = std::min(lowest, ranks[k]);
                if (lowest < smallest) {
                    for (std::size_t k = j; k-- > j - step;)
                        if (smallest > ranks[k]) {
                            std::swap(m_order[i], m_order[k]);
                            std::swap(smallest, ranks[k]);
                        }
                }
                j -= step;
            }
            ranks[i] = smallest;
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = count; j-- > i + 1;)
            if (cells[i]->greaterThan(*cells[j])) {
                std::swap(m_order[i], m_order[j]);
                std::swap(cells[i], cells[j]);
            }
}
