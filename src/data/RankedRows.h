#pragma once

#include <Qt>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace RankedRows {

// A model's rows (the keys of the entries it shows) in the order of the rank
// each entry got from its table's sort, ascending or reversed. Rows without
// a rank (-1) keep their order behind the ranked ones.
template<typename Key, typename RankOf>
std::vector<Key> Ordered(const std::vector<Key> &rows, RankOf rankOf, Qt::SortOrder order)
{
    const auto rank = [&](Key key) {
        const std::int32_t value = rankOf(key);
        return value < 0 ? std::numeric_limits<std::int64_t>::max() : std::int64_t(value);
    };
    std::vector<Key> ordered = rows;
    std::ranges::stable_sort(ordered, [&](Key a, Key b) { return rank(a) < rank(b); });
    if (order == Qt::DescendingOrder)
        std::ranges::reverse(ordered);
    return ordered;
}

template<typename Key> int RowOf(const std::vector<Key> &rows, Key key)
{
    return int(std::ranges::find(rows, key) - rows.begin());
}

} // namespace RankedRows
