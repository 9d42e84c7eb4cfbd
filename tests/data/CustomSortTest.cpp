#include "data/CustomSort.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(TSortCell(longText).text().size(), TSortCell::MaxTextLength);
}

TEST(CustomSort, AColumnARowLacksThrowsAndLeavesTheOrder)
{
    auto sort = Rows({{"b"}, {"a"}});
    EXPECT_THROW(sort.SortByColumn(1), std::out_of_range);
    EXPECT_EQ(Names(sort), (std::vector<std::string> {"b", "a"}));
}
