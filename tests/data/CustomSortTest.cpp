/*
 * Checks TCustomSort, which keeps rows of typed cells and reorders them by one column with an
 * exchange sort. AddRow appends rows, SortByColumn reorders them starting from their current
 * order, and GetRow reads them back, so ties end where the exchanges leave them. ReferenceOrder
 * reruns that exchange sort using the cells' own greaterThan, giving an order to compare row for
 * row.
 */
#include "data/CustomSort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The first cell of each row, in the sorter's current order.
std::vector<std::string> Names(const TCustomSort &sort)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sort.RowCount(); ++i)
        names.push_back(sort.GetRow(i).at(0).text());
    return names;
}

TCustomSort Rows(const std::vector<TSortData> &rows)
{
    TCustomSort sort;
    for (const auto &row : rows)
        sort.AddRow(row);
    return sort;
}

} // namespace

TEST(CustomSort, OrdersEachCellTypeAscending)
{
    struct Case
    {
        const char *what;
        std::vector<TSortData> rows;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases {
        {"texts by unsigned codes, a prefix first",
         {{"r1", "z"}, {"r2", "\xE4"}, {"r3", "ab"}, {"r4", "a"}},
         {"r4", "r3", "r1", "r2"}},
        {"integers signed",
         {{"r1", std::int32_t(5)}, {"r2", std::int32_t(-3)}, {"r3", std::int32_t(0)}},
         {"r2", "r3", "r1"}},
        {"floats numerically", {{"r1", 2.5}, {"r2", -0.5}, {"r3", 10.0}}, {"r2", "r1", "r3"}},
    };
    // In the text case the escaped byte must sort after "z", which only an unsigned byte
    // comparison gives, and "a" must come before "ab".
    for (const auto &c : cases) {
        auto sort = Rows(c.rows);
        sort.SortByColumn(1);
        EXPECT_EQ(Names(sort), c.order) << c.what;
    }
}

TEST(CustomSort, TiesEndInTheExchangeSortsOrderNotInputOrder)
{
    // The first row exchanges with the last smaller one, which carries the
    // later tie in front of the earlier: a stable sort would give b, c, a.
    auto sort = Rows({{"a", std::int32_t(2)}, {"b", std::int32_t(1)}, {"c", std::int32_t(1)}});
    sort.SortByColumn(1);
    EXPECT_EQ(Names(sort), (std::vector<std::string> {"c", "b", "a"}));

    // Sorting again by another column starts from the current order.
    sort.SortByColumn(0);
    EXPECT_EQ(Names(sort), (std::vector<std::string> {"a", "b", "c"}));
}

TEST(CustomSort, TextCellsKeepAtMostTheirCapacity)
{
    const std::string longText(TSortCell::MaxTextLength + 20, 'x');
    // Text 20 characters over capacity is cut to exactly MaxTextLength rather than refused.
    EXPECT_EQ(TSortCell(longText).text().size(), TSortCell::MaxTextLength);
}

TEST(CustomSort, AColumnARowLacksThrowsAndLeavesTheOrder)
{
    auto sort = Rows({{"b"}, {"a"}});
    // Each row has one cell, so column 1 is missing; the throw comes before any exchange, since
    // the order stays b, a.
    EXPECT_THROW(sort.SortByColumn(1), std::out_of_range);
    EXPECT_EQ(Names(sort), (std::vector<std::string> {"b", "a"}));
}

// The exchange sort as written: every comparison on the cells themselves.
std::vector<std::string> ReferenceOrder(const std::vector<TSortData> &rows, std::size_t column)
{
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // For each i, j walks from the last index down to i + 1 and swaps whenever position i holds
    // the greater cell, so position i ends up holding a minimum.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = order.size(); j-- > i + 1;)
            if (rows[order[i]][column].greaterThan(rows[order[j]][column]))
                std::swap(order[i], order[j]);
    std::vector<std::string> names;
    for (std::size_t index : order)
        names.push_back(rows[index][0].text());
    return names;
}

TEST(CustomSort, GivesTheExchangeSortsExactOrderForManyTies)
{
    // Few distinct values, so most rows tie; mixed types and a NaN too.
    std::uint32_t seed = 12345;
    // A fixed-seed linear congruential step that yields bits 16 to 30, so every run builds the
    // same 300 rows.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    std::vector<TSortData> rows;
    for (int i = 0; i < 300; ++i) {
        const std::uint32_t value = next();
        // Texts are one of five letters, with "x" appended when value % 3 is 0; column 4 holds the
        // text "t" when value % 11 is 0 and integers 0 to 2 otherwise, so types mix in one column.
        const std::string text = std::string(1, char('a' + value % 5)) + (value % 3 ? "" : "x");
        rows.push_back({TSortCell("r" + std::to_string(i)), TSortCell(std::int32_t(value % 7) - 3),
                        TSortCell(text), TSortCell(double(value % 4) / 2),
                        value % 11 ? TSortCell(std::int32_t(value % 3)) : TSortCell("t")});
    }
    std::vector<TSortData> withNan = rows;
    // The NaN goes through greaterThan in both the sorter and ReferenceOrder, and both must still
    // give the same order.
    withNan[17][3] = std::nan("");
    for (const auto *table : {&rows, &withNan}) {
        for (std::size_t column = 1; column <= 4; ++column) {
            auto sort = Rows(*table);
            sort.SortByColumn(column);
            EXPECT_EQ(Names(sort), ReferenceOrder(*table, column)) << "column " << column;
        }
    }
}
