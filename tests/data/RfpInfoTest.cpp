/*
 * Checks four things: TRfpInfo, an ordered list of RFP details with lookup by RFP number; the
 * static mapping of an RFP number to shelf, slot and RPN; the region and time-slot texts of one
 * RFP; and TRfpInfoModel, which shows a TRfpInfo as a 10-column grid. SetInfo replaces the whole
 * list, and SetDetails changes one row and signals that change.
 */
#include "data/RfpInfo.h"
#include "data/RfpInfoModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TRfpInfoDetails Rfp(std::uint16_t number)
{
    TRfpInfoDetails details;
    details.RfpNumber = number;
    return details;
}

// Adds the numbers in argument order, so list indexes follow that order.
TRfpInfo List(std::initializer_list<std::uint16_t> numbers)
{
    TRfpInfo info;
    for (const std::uint16_t number : numbers)
        info.Add(Rfp(number));
    return info;
}

} // namespace

TEST(RfpInfo, IndexOfFindsListedRfpsInListOrder)
{
    const TRfpInfo info = List({300, 7, 65});
    // IndexOf returns the position in the list, not the RFP number.
    EXPECT_EQ(info.IndexOf(300), 0u);
    EXPECT_EQ(info.IndexOf(65), 2u);
    EXPECT_TRUE(info.Contains(7));
    EXPECT_FALSE(info.Contains(8));
}

TEST(RfpInfo, IndexOfAnUnlistedRfpNamesItInDecimal)
{
    const TRfpInfo info = List({1, 2});
    try {
        (void)info.IndexOf(300);
        FAIL() << "no failure for an unlisted RFP";
    } catch (const ERfpNotListed &error) {
        // The message names the RFP number in decimal.
        EXPECT_STREQ(error.what(), "RFP number 300 (dec) could not be located in application data list.");
    }
    // An empty list throws too, and the error can be caught as std::logic_error.
    EXPECT_THROW((void)TRfpInfo().IndexOf(1), std::logic_error);
    EXPECT_FALSE(TRfpInfo().Contains(0));
}

TEST(RfpInfo, IndexesBeyondTheListFailWithoutTouchingIt)
{
    TRfpInfo info = List({4});
    TRfpInfoDetails details;
    // An index one past the end throws for both reads and writes, and the list keeps its single
    // entry.
    EXPECT_THROW(info.Get(1, details), std::out_of_range);
    EXPECT_THROW(info.Set(1, Rfp(9)), std::out_of_range);
    info.Set(0, Rfp(9));
    info.Get(0, details);
    EXPECT_EQ(details.RfpNumber, 9);
    EXPECT_EQ(info.Count(), 1u);
}

TEST(RfpInfoDetails, PlaceOfAnRfpNumber)
{
    struct Case
    {
        std::uint16_t number;
        int shelf, slot, rpn;
    };
    // Every case fits shelf = number / 64 + 1, slot = number % 64 / 8 + 1 and RPN = number % 256;
    // for example, 300 gives 5, 6 and 44.
    for (const Case &c : {Case {0, 1, 1, 0}, Case {137, 3, 2, 137}, Case {130, 3, 1, 130},
                          Case {300, 5, 6, 44}, Case {511, 8, 8, 255}}) {
        EXPECT_EQ(TRfpInfoDetails::ShelfOf(c.number), c.shelf) << c.number;
        EXPECT_EQ(TRfpInfoDetails::SlotOf(c.number), c.slot) << c.number;
        EXPECT_EQ(TRfpInfoDetails::RpnOf(c.number), c.rpn) << c.number;
    }
}

TEST(RfpInfoDetails, RegionAndSlotTextsFallBackToTheReadStatus)
{
    struct Case
    {
        std::uint8_t status, value;
        const char *region, *slot;
    };
    // A status of 0 picks the text by value; any other status gives its own error text for both,
    // and an unknown status gives just "Error".
    const Case cases[] {
        {0, 0, "Europe", "Even"},
        {0, 1, "China", "Odd"},
        {0, 2, "South America", "Follow RFP"},
        {0, 3, "Taiwan", "Error: Unknown slot"},
        {0, 4, "USA", "Error: Unknown slot"},
        {0, 5, "Error: Unknown region", "Error: Unknown slot"},
        {1, 0, "Error: RFP is not present", "Error: RFP is not present"},
        {2, 0, "Error: Operation not allowed", "Error: Operation not allowed"},
        {3, 0, "Error: RFP number is not inside the allowed range",
         "Error: RFP number is not inside the allowed range"},
        {4, 0, "Error: Busy", "Error: Busy"},
        {9, 0, "Error", "Error"},
    };
    for (const Case &c : cases) {
        TRfpInfoDetails details;
        details.FreqBandStatus = details.TimeSlotStatus = c.status;
        details.FreqBand = details.TimeSlot = c.value;
        EXPECT_EQ(details.regionText(), c.region) << int(c.status) << "/" << int(c.value);
        EXPECT_EQ(details.timeSlotText(), c.slot) << int(c.status) << "/" << int(c.value);
    }
}

TEST(RfpInfoModel, ShowsEachRfpAsTheBaseStationsGridDoes)
{
    TRfpInfoModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);

    TRfpInfo info;
    TRfpInfoDetails busy = Rfp(137);
    busy.Pcs = "03b";
    busy.PartNumber = "K-123";
    // Region reads FreqBandStatus and the time slot reads TimeSlotStatus, so the busy status shows
    // as the region while the slot still reads "Odd".
    busy.FreqBandStatus = 4;
    busy.TimeSlot = 1;
    busy.CableDelay = 12;
    info.Add(busy);
    info.Add(Rfp(300));
    model.SetInfo(info);

    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 10);
    const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return model.index(row, column).data(role);
    };
    EXPECT_EQ(cell(0, TRfpInfoModel::RfpColumn).toString(), "137");
    EXPECT_EQ(cell(0, TRfpInfoModel::PcsColumn).toString(), "03b");
    EXPECT_EQ(cell(0, TRfpInfoModel::PartNumberColumn).toString(), "K-123");
    EXPECT_EQ(cell(0, TRfpInfoModel::RegionColumn).toString(), "Error: Busy");
    EXPECT_EQ(cell(0, TRfpInfoModel::TimeSlotColumn).toString(), "Odd");
    EXPECT_EQ(cell(0, TRfpInfoModel::LinkColumn).toString(), "");
    // Cable delay is shown with " ticks", but UserRole gives the raw number.
    EXPECT_EQ(cell(0, TRfpInfoModel::CableDelayColumn).toString(), "12 ticks");
    EXPECT_EQ(cell(0, TRfpInfoModel::CableDelayColumn, Qt::UserRole).toInt(), 12);
    // RFP number 137 gives shelf 3 and card 2.
    EXPECT_EQ(cell(0, TRfpInfoModel::ShelfColumn).toString(), "3");
    EXPECT_EQ(cell(0, TRfpInfoModel::CardColumn).toString(), "2");
    EXPECT_EQ(cell(1, TRfpInfoModel::RpnColumn).toString(), "44");
    EXPECT_EQ(cell(1, TRfpInfoModel::RegionColumn).toString(), "Europe");
    EXPECT_EQ(model.headerData(TRfpInfoModel::TimeSlotColumn, Qt::Horizontal).toString(), "Time slot in air");
    EXPECT_EQ(model.headerData(TRfpInfoModel::CardColumn, Qt::Horizontal).toString(), "Card No.");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // This is a copy of row 1, and changing it alters nothing until SetDetails is called.
    TRfpInfoDetails edited = model.Info().at(1);
    edited.FreqBand = 4;
    model.SetDetails(1, edited);
    // Exactly one dataChanged is emitted, starting at row 1.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(cell(1, TRfpInfoModel::RegionColumn).toString(), "USA");
    // Row 2 is past the end and throws.
    EXPECT_THROW(model.SetDetails(2, edited), std::out_of_range);
}
