// The Base Stations page against the simulator's RFP management handlers:
// what the grid shows, the context menu's region, slot and change-all
// items, single writes and resets with their refusals, and the job reports.
#include "pages/BaseStationsPage.h"
#include "PageSimHost.h"
#include "WaitFor.h"
#include "jobs/RfpConfig.h"
#include "jobs/RfpWriteConfig.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t RfpManagement = 0x30;

TRfpInfoDetails Rfp(std::uint16_t number, std::uint8_t band, std::uint8_t slot, std::uint8_t bandStatus = 0,
                    std::uint8_t slotStatus = 0)
{
    TRfpInfoDetails details;
    details.RfpNumber = number;
    details.Pcs = "PCS-" + std::to_string(number);
    details.PartNumber = "PN";
    details.FreqBand = band;
    details.FreqBandStatus = bandStatus;
    details.TimeSlot = slot;
    details.TimeSlotStatus = slotStatus;
    details.Error = bandStatus != 0 || slotStatus != 0;
    details.CableDelay = 20 + number;
    return details;
}

class BaseStationsPageTest : public ::testing::Test
{
protected:
    // The list as a finished read job hands it over.
    void readList(const std::vector<TRfpInfoDetails> &rfps)
    {
        TRfpConfigOutcome outcome;
        for (const TRfpInfoDetails &details : rfps)
            outcome.List.Add(details);
        TJobResult result;
        result.Succeeded = true;
        page.ReadFinished(result, outcome);
    }
    QString cell(int row, int column) const
    {
        return page.Grid()->model()->index(row, column).data().toString();
    }
    QAction *action(QMenu *menu, const QString &text) const
    {
        for (QAction *item : menu->findChildren<QAction *>())
            if (item->text() == text)
                return item;
        return nullptr;
    }
    QStringList subMenuTexts(QMenu *menu, const char *name) const
    {
        QStringList texts;
        for (QAction *item : menu->findChild<QMenu *>(QLatin1String(name))->actions())
            texts << item->text();
        return texts;
    }

    PageSimHost host;
    TBaseStationsPage page {host};
};

TEST_F(BaseStationsPageTest, GridShowsEveryRfpWithItsReadFailuresAndPosition)
{
    readList({Rfp(3, 4, 1), Rfp(130, 9, 7), Rfp(14, 0, 0, 2, 4)});
    ASSERT_EQ(page.Grid()->model()->rowCount(), 3);
    EXPECT_EQ(cell(0, TRfpInfoModel::RegionColumn), "USA");
    EXPECT_EQ(cell(0, TRfpInfoModel::TimeSlotColumn), "Odd");
    EXPECT_EQ(cell(0, TRfpInfoModel::CableDelayColumn), "23 ticks");
    // Unknown codes, and the read failures by name.
    EXPECT_EQ(cell(1, TRfpInfoModel::RegionColumn), "Error: Unknown region");
    EXPECT_EQ(cell(1, TRfpInfoModel::TimeSlotColumn), "Error: Unknown slot");
    EXPECT_EQ(cell(1, TRfpInfoModel::ShelfColumn), "3");
    EXPECT_EQ(cell(1, TRfpInfoModel::RpnColumn), "130");
    EXPECT_EQ(cell(2, TRfpInfoModel::RegionColumn), "Error: Operation not allowed");
    EXPECT_EQ(cell(2, TRfpInfoModel::TimeSlotColumn), "Error: Busy");
    EXPECT_EQ(host.statusMessages.last(), "RFP Config Success");

    // A failed read leaves the grid as it was: a list read in part would
    // offer unread regions to the write.
    TJobResult failed;
    failed.Reason = "no confirm in time";
    TRfpConfigOutcome partial;
    partial.List.Add(Rfp(99, 0, 0));
    page.ReadFinished(failed, partial);
    EXPECT_EQ(page.Grid()->model()->rowCount(), 3);
    EXPECT_EQ(host.statusMessages.last(), "RFP Config Error");
}

TEST_F(BaseStationsPageTest, MenuOffersRegionsWithoutChinaAndChangeAllOnlyForKnownValues)
{
    readList({Rfp(3, 4, 1), Rfp(15, 0, 2, 4, 0), Rfp(16, 1, 0)});
    QMenu *menu = page.PopupFor(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(page.TitleAction()->text(), QString("RFP 3").leftJustified(36));
    EXPECT_EQ(subMenuTexts(menu, "mnuRegion"), QStringList({"Europe", "South America", "Taiwan", "USA"}));
    EXPECT_EQ(subMenuTexts(menu, "mnuSlot"), QStringList({"Even", "Odd", "Follow RFP"}));
    EXPECT_EQ(page.UseOnAllAction()->text(), "Change all RFP's to USA/Odd");
    EXPECT_TRUE(page.UseOnAllAction()->isEnabled());

    // RFP 15's region read was busy: nothing to copy from it.
    page.PopupFor(1);
    EXPECT_EQ(page.UseOnAllAction()->text(), "Change all RFP's to Unknown/Follow RFP");
    EXPECT_FALSE(page.UseOnAllAction()->isEnabled());
    // Rows beyond the list have no menu.
    EXPECT_EQ(page.PopupFor(3), nullptr);

    // Choosing a region makes it known: the row can now be copied to all.
    action(menu->findChild<QMenu *>("mnuRegion"), "Taiwan")->trigger();
    EXPECT_EQ(cell(1, TRfpInfoModel::RegionColumn), "Taiwan");
    page.PopupFor(1);
    ASSERT_TRUE(page.UseOnAllAction()->isEnabled());
    page.UseOnAllAction()->trigger();
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(cell(row, TRfpInfoModel::RegionColumn), "Taiwan");
        EXPECT_EQ(cell(row, TRfpInfoModel::TimeSlotColumn), "Follow RFP");
        EXPECT_FALSE(page.Model().Info().at(std::size_t(row)).Error);
    }
}

TEST_F(BaseStationsPageTest, SingleWritesSendOnlyKnownValuesAndShowRefusals)
{
    readList({Rfp(3, 4, 1), Rfp(14, 0, 2, 2, 0), Rfp(15, 0, 0, 4, 4)});
    page.PopupFor(0);
    page.WriteSingle();
    ASSERT_TRUE(waitFor([&] { return host.statusMessages.contains("RFP 3: time slot written"); }));
    EXPECT_TRUE(host.statusMessages.contains("RFP 3: frequency band written"));
    EXPECT_EQ(host.model.findRfp(3)->band, 4);
    EXPECT_EQ(host.model.findRfp(3)->timeslot, 1);
    EXPECT_EQ(host.SentOf(RfpManagement, 0x30).last().mid(4).toHex(), "030004");

    // RFP 14's region could not be read: only its slot goes out, and the
    // simulator refuses that for this RFP.
    host.sent.clear();
    page.PopupFor(1);
    page.WriteSingle();
    ASSERT_TRUE(waitFor([&] { return !host.errors.isEmpty(); }));
    EXPECT_TRUE(host.SentOf(RfpManagement, 0x30).isEmpty());
    EXPECT_EQ(host.SentOf(RfpManagement, 0x36).size(), 1);
    EXPECT_EQ(host.errors.last(), "RFP 14: time slot: Error: Operation not allowed");

    // Nothing known at all: nothing is sent.
    host.sent.clear();
    page.PopupFor(2);
    page.WriteSingle();
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(host.errors.last().startsWith("RFP 15:"));
}

TEST_F(BaseStationsPageTest, ResetSingleResetsTheRowsRfp)
{
    readList({Rfp(3, 0, 0), Rfp(14, 0, 0, 2, 2)});
    page.PopupFor(0);
    page.ResetSingle();
    ASSERT_TRUE(waitFor([&] { return host.statusMessages.contains("RFP 3 reset"); }));
    EXPECT_EQ(host.model.findRfp(3)->resetsAsked, 1u);
    page.PopupFor(1);
    page.ResetSingle();
    ASSERT_TRUE(waitFor([&] { return !host.errors.isEmpty(); }));
    EXPECT_EQ(host.errors.last(), "RFP 14: reset: Error: Operation not allowed");
    EXPECT_EQ(host.model.findRfp(14)->resetsAsked, 0u);
}

TEST_F(BaseStationsPageTest, WriteAllWithoutAListStartsNothingAndRefusalsAreNamed)
{
    page.WriteAll();
    EXPECT_EQ(host.errors, QStringList {"There is no data to parse. Please read from system first!"});
    EXPECT_FALSE(page.IsBusy());

    // The write job's end: refusals by RFP, never "success".
    TJobResult failed;
    failed.Reason = "The server refused: RFP 14: frequency band: Error: Operation not allowed";
    TRfpWriteOutcome outcome;
    outcome.Written = 2;
    outcome.Refused = {14};
    outcome.Refusals = QStringList {"RFP 14: frequency band: Error: Operation not allowed"};
    page.WriteFinished(failed, outcome);
    EXPECT_EQ(host.statusMessages.last(), "RFP Write Config Error");
    EXPECT_EQ(host.errors.last(), "RFP 14: frequency band: Error: Operation not allowed");

    TJobResult succeeded;
    succeeded.Succeeded = true;
    outcome = {};
    outcome.Written = 3;
    outcome.Skipped = 1;
    page.WriteFinished(succeeded, outcome);
    EXPECT_EQ(host.statusMessages.last(),
              "RFP Write Config Success; 1 RFPs left out: region and slot not read");
}

} // namespace
