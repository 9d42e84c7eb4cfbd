// The System Configuration page's grid from an installation summary.
#include "pages/SystemConfigurationPage.h"
#include "PageSimHost.h"
#include "data/InstallationSummaryData.h"
#include "widgets/ExtStringGrid.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Every shelf's confirm reports 2 shelves and system model 2. The backplane and CPU texts end in
// the shelf number, and card i gets "HW" followed by i + 1, so the last card is "HW8". An empty
// type is not counted as a card.
TReadHwConfigCfm Hardware(int shelf, const std::array<const char *, 8> &types)
{
    TReadHwConfigCfm hardware;
    hardware.Shelf = std::uint8_t(shelf);
    hardware.ShelfCount = 2;
    hardware.SystemModel = 2;
    hardware.BackplanePcs = "BP-" + std::to_string(shelf);
    hardware.CpuPcs = "CPU-" + std::to_string(shelf);
    for (std::size_t card = 0; card < types.size(); ++card) {
        hardware.Cards[card].Type = types[card];
        hardware.Cards[card].HardwarePcs = "HW" + std::to_string(card + 1);
    }
    return hardware;
}

TSystemInformationReadCfm Software(int shelf)
{
    TSystemInformationReadCfm software;
    software.Shelf = std::uint8_t(shelf);
    // All texts are marked present; only the native ARI differs between the shelves.
    software.Present.fill(true);
    software.Texts[TSystemInformationReadCfm::PartNumber] = "PN-7";
    software.Texts[TSystemInformationReadCfm::Pcs] = "PCS04G";
    software.Texts[TSystemInformationReadCfm::SystemAri] = "SYS-ARI";
    software.Texts[TSystemInformationReadCfm::NativeAri] = "NATIVE-" + std::to_string(shelf);
    software.Texts[TSystemInformationReadCfm::ProgramDate] = "2026-03-04";
    return software;
}

// The temperature is given in thousandths of a degree Celsius. For example, 25500 shows as 25.5 °C
// and 77.9 °F, rounded to 78; -1260 shows as -1.3 °C and 29.7 °F, rounded to 30.
TReadInviromentInfoCfm Supply(int shelf, std::int32_t temperature, std::array<bool, 4> on)
{
    TReadInviromentInfoCfm supply;
    supply.Shelf = std::uint8_t(shelf);
    supply.Temperature = temperature;
    supply.PowerOn = on;
    return supply;
}

// Two shelves: AB08 on both, AB16 and an IP card on the first.
TInstallationSummaryData TwoShelves()
{
    TInstallationSummaryData summary;
    summary.ShelfCount = 2;
    summary.UserCount = 40;
    summary.Store(Hardware(1, {"AB08", "AB16", "IP", "", "", "", "", ""}));
    summary.Store(Hardware(2, {"AB08", "", "", "", "", "", "", "AB08"}));
    summary.Store(Software(1));
    summary.Store(Software(2));
    summary.Store(Supply(1, 25500, {true, false, true, false}));
    summary.Store(Supply(2, -1260, {false, true, false, true}));
    return summary;
}

class SystemConfigurationPageTest : public ::testing::Test
{
protected:
    QString cell(int col, int row) const { return grid().Cell(col, row); }
    TExtStringGrid &grid() const { return *page.Grid(); }
    // The merged block's extent of a cell, as (left, top, right, bottom).
    QRect block(int col, int row) const
    {
        const TCellProperties *cell = grid().Model()->FindCellProperties(col, row);
        if (!cell || !cell->Merged)
            return {};
        return QRect(QPoint(cell->MergeLeft, cell->MergeTop), QPoint(cell->MergeRight, cell->MergeBottom));
    }
    // The background after style resolution, which includes any shading applied to the row.
    QColor background(int col, int row) const { return grid().Model()->ResolvedStyle(col, row).BackColor; }

    PageSimHost host;
    TSystemConfigurationPage page {host};
};

TEST_F(SystemConfigurationPageTest, EmptyGridHasTheHeadAndTheCardRowOnly)
{
    EXPECT_EQ(grid().ColCount(), 11);
    // Row 0 exists but is hidden; rows 1 to 3 are the ARI row, the column header row and the card
    // row.
    EXPECT_EQ(grid().RowCount(), 4);
    EXPECT_TRUE(grid().isRowHidden(0));
    EXPECT_EQ(cell(0, 1), "Halvo system ARI: ");
    // The ARI row is one block spanning all 11 columns.
    EXPECT_EQ(block(0, 1), QRect(QPoint(0, 1), QPoint(10, 1)));
    const QStringList header {"Shelf",      "Backplane",  "CPU",        "Card No. 1",
                              "Card No. 2", "Card No. 3", "Card No. 4", "Card No. 5",
                              "Card No. 6", "Card No. 7", "Card No. 8"};
    for (int col = 0; col < 11; ++col)
        EXPECT_EQ(cell(col, 2), header[col]);
    EXPECT_EQ(cell(0, 3), "Interface cards");
    EXPECT_TRUE(grid().Model()->ResolvedStyle(0, 3).Font.bold());
}

TEST_F(SystemConfigurationPageTest, TwoShelvesFillTheirRowsAndCountTheCardTypes)
{
    // Each shelf takes four rows: cards, HW PCS, ARI/SW and PSU. Shelf 1 fills rows 3 to 6 and
    // shelf 2 rows 7 to 10. "Interface cards" follows at row 11, with one row per card type, so
    // the grid ends at 15 rows.
    page.InstallationRead(TwoShelves());
    EXPECT_EQ(cell(0, 1), "Halvo system ARI: SYS-ARI");
    struct Expected
    {
        int col;
        int row;
        QString text;
    };
    const Expected cells[] = {
        {0, 3, "1"},
        {1, 3, "Halvo S"},
        {3, 3, "AB08"},
        {4, 3, "AB16"},
        {5, 3, "IP"},
        {0, 4, "HW PCS"},
        {1, 4, "BP-1"},
        {2, 4, "CPU-1"},
        {3, 4, "HW1"},
        {10, 4, "HW8"},
        {0, 5, "ARI/SW"},
        {1, 5, "ARI: NATIVE-1, SW: PN-7 PCS04G, Build: 2026-03-04, "},
        {0, 6, "PSU"},
        {1, 6, "Main: On, Main Backup: Off, Extra: On, Extra Backup: Off. Temperature: 25.5 °C / 78 °F."},
        {0, 7, "2"},
        {10, 7, "AB08"},
        {1, 8, "BP-2"},
        {1, 10, "Main: Off, Main Backup: On, Extra: Off, Extra Backup: On. Temperature: -1.3 °C / 30 °F."},
        {0, 11, "Interface cards"},
        {0, 12, "AB08: 3"},
        {0, 13, "AB16: 1"},
        {0, 14, "IP: 1"},
    };
    for (const Expected &e : cells)
        EXPECT_EQ(cell(e.col, e.row), e.text) << e.col << "," << e.row;
    EXPECT_EQ(grid().RowCount(), 15);
    // The ARI/SW and PSU text rows of both shelves merge from column 1 through 10.
    for (int row : {5, 6, 9, 10})
        EXPECT_EQ(block(1, row), QRect(QPoint(1, row), QPoint(10, row))) << row;
    // Each card type count row is merged across the full width.
    EXPECT_EQ(block(0, 12), QRect(QPoint(0, 12), QPoint(10, 12)));

    // Shelf 2's rows are 3 darker in each colour; shelf 1's are not.
    const QColor plain = background(3, 3);
    const QColor even = background(3, 8);
    EXPECT_EQ(background(3, 6), plain);
    // The darkening clamps each channel at 0, so a channel below 3 ends at 0 rather than wrapping.
    EXPECT_EQ(
        even,
        QColor(std::max(plain.red() - 3, 0), std::max(plain.green() - 3, 0), std::max(plain.blue() - 3, 0)));
    for (int row = 7; row <= 10; ++row)
        EXPECT_EQ(background(0, row), even) << row;
    // The interface card rows after the shelves do not take shelf 2's shading.
    EXPECT_NE(background(0, 11), even);
}

TEST_F(SystemConfigurationPageTest, ResetAndARereadStartFromAnEmptyGrid)
{
    page.InstallationRead(TwoShelves());
    page.Reset();
    EXPECT_EQ(grid().RowCount(), 4);
    EXPECT_EQ(cell(0, 3), "Interface cards");
    EXPECT_EQ(cell(1, 3), "");

    // A smaller installation after a larger one leaves nothing of it.
    TInstallationSummaryData one = TwoShelves();
    // Both shelves' data stays stored, but with ShelfCount 1 only shelf 1 is shown.
    one.ShelfCount = 1;
    page.InstallationRead(TwoShelves());
    page.InstallationRead(one);
    // That leaves 7 rows for the head and shelf 1, then "Interface cards", then AB08, AB16 and IP
    // counted from shelf 1 alone.
    EXPECT_EQ(grid().RowCount(), 7 + 1 + 3);
    EXPECT_EQ(cell(0, 7), "Interface cards");
    EXPECT_EQ(cell(0, 8), "AB08: 1");
}

TEST_F(SystemConfigurationPageTest, RefreshAsksTheWindow)
{
    int refreshes = 0;
    // Counts refreshRequested signals; the button only emits a request, which the window answers.
    QObject::connect(&page, &TSystemConfigurationPage::refreshRequested, [&refreshes] { ++refreshes; });
    page.findChild<QPushButton *>("bbtnSystemInfoRefresh")->click();
    EXPECT_EQ(refreshes, 1);
}

} // namespace
