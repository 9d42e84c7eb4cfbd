// The Analogue Settings page against the simulator's IWU card handlers: the
// grid's header blocks, clicks that react only on present cards, the copy
// items, the settings dialog, the no-data refusal and the defaults reset.
#include "pages/AnalogueSettingsPage.h"
#include "PageSimHost.h"
#include "WaitFor.h"
#include "jobs/AnalogueConfig.h"
#include "widgets/AnalogueSettingsForm.h"
#include "widgets/ExtStringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using M = TAnalogueSettingsModel;
// The event number that host.SentOf uses to find the reset request the page sends.
constexpr std::uint8_t IwuCard = 0x35;
// Grid rows of shelf 1's cards 2 and 3 (the simulator's IWU cards) and of
// card 4, which holds none.
constexpr int Card2Row = M::HeaderRows + 1;
// Rows run shelf by shelf, eight cards each; shelf 2 starts at row 10 = HeaderRows + 8, so
// HeaderRows is 2 and card 1 of shelf 1 sits at row 2.
constexpr int Card3Row = M::HeaderRows + 2;
constexpr int Card4Row = M::HeaderRows + 3;

class AnalogueSettingsPageTest : public ::testing::Test
{
protected:
    // What a finished read job hands over: every position as the simulator
    // answers its read.
    TAnalogueSettings simulatorSettings()
    {
        // Covers all 64 positions; only positions whose copied record counts as present get gain
        // values, so absent ones keep the default gain.
        TAnalogueSettings settings;
        for (int shelf = 1; shelf <= 8; ++shelf) {
            for (int card = 1; card <= 8; ++card) {
                const QByteArray record = host.iwuCards.abRecord(shelf, card);
                TAnalogueSettings::Card &values = settings.at(shelf, card);
                std::copy(record.begin(), record.end(), values.Settings.Bytes.begin());
                if (values.IsPresent())
                    values.Gain = {std::uint8_t(shelf), std::uint8_t(card), 0, -1, 2};
            }
        }
        return settings;
    }
    // Hands the page a successful outcome directly, as a finished read job would, without any
    // traffic to the simulator.
    void read()
    {
        TJobResult result;
        result.Succeeded = true;
        TAnalogueOutcome outcome;
        outcome.Settings = simulatorSettings();
        page.JobFinished(result, outcome);
    }
    QString cell(int column, int row) const { return page.Grid()->Cell(column, row); }

    // Declared before page, so it is constructed first and destroyed last, and the page's
    // reference to it stays valid.
    PageSimHost host;
    TAnalogueSettingsPage page {host};
};

TEST_F(AnalogueSettingsPageTest, GridHasGroupedHeadersAndMergedShelves)
{
    read();
    TExtStringGrid &grid = *page.Grid();
    // 66 rows are the 2 header rows plus 8 shelves × 8 cards.
    ASSERT_EQ(grid.RowCount(), 66);
    ASSERT_EQ(grid.ColCount(), 32);
    EXPECT_EQ(cell(M::ShelfColumn, 0), "Shelf");
    EXPECT_EQ(cell(M::RingerMaxFrequencyColumn, 0), "Ringer");
    EXPECT_EQ(cell(M::RingerMaxFrequencyColumn, 1), "Max frequency");
    EXPECT_EQ(cell(M::IwuGainTxColumn, 0), "IWU Gain");
    // The CPT group header in row 0 covers nine columns; ClipType has no second-row label, so its
    // header cell spans both header rows.
    EXPECT_EQ(grid.columnSpan(0, M::CptBusyLowFrequencyColumn), 9);
    EXPECT_EQ(grid.rowSpan(0, M::ClipTypeColumn), 2);
    // Shelf 2 over grid rows 10 to 17.
    EXPECT_EQ(grid.rowSpan(10, M::ShelfColumn), 8);
    // The shelf number is written once, in the first of its eight merged rows.
    EXPECT_EQ(cell(M::ShelfColumn, 10), "2");
    EXPECT_EQ(cell(M::CardColumn, 17), "8");
    // The simulator's defaults on its IWU cards; nothing where none sits.
    EXPECT_EQ(cell(M::RingerMaxFrequencyColumn, Card2Row), "30 Hz");
    EXPECT_EQ(cell(M::NlpModeColumn, Card3Row), "NLP sends white noise when it is active");
    EXPECT_EQ(cell(M::IwuGainRxColumn, Card3Row), "2 dB");
    EXPECT_EQ(cell(M::RingerMaxFrequencyColumn, Card4Row), "");
    // The last status message is the read's success report, left by JobFinished.
    EXPECT_EQ(host.statusMessages.last(), "Analogue Config Success");
}

TEST_F(AnalogueSettingsPageTest, ClicksOnHeadersAndEmptyPositionsDoNothing)
{
    read();
    // Clears the read's success message so the check at the end shows that the clicks themselves
    // posted nothing.
    host.statusMessages.clear();
    // Two header cells and one position with no card; neither mouse button may give a menu or open
    // the form.
    for (const auto &[column, row] :
         {std::pair {M::RingerMaxFrequencyColumn, 0}, std::pair {M::CardColumn, 1},
          std::pair {M::RingerMaxFrequencyColumn, Card4Row}}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(page.CellClicked(Qt::RightButton, column, row), nullptr);
        EXPECT_EQ(page.CellClicked(Qt::LeftButton, column, row), nullptr);
    }
    EXPECT_TRUE(host.statusMessages.isEmpty());
    EXPECT_FALSE(page.Form()->isVisible());
}

TEST_F(AnalogueSettingsPageTest, CopyToAllOnlyFromSettingColumnsAndOnlyOntoPresentCards)
{
    TAnalogueSettings settings = simulatorSettings();
    settings.at(1, 2).Settings.SetValue(TAbField::RingerMaxFrequency, 55);
    settings.at(1, 2).Settings.SetValue(TAbField::CptDialToneOnTime, 1234);
    TJobResult result;
    result.Succeeded = true;
    page.JobFinished(result, TAnalogueOutcome {settings, 2});

    // The shelf and card cells are addresses: offered, but not usable.
    ASSERT_NE(page.CellClicked(Qt::RightButton, M::CardColumn, Card2Row), nullptr);
    EXPECT_FALSE(page.UseValueAction()->isEnabled());
    page.UseValueAction()->trigger();
    EXPECT_EQ(page.Model().Settings(), settings);

    QMenu *menu = page.CellClicked(Qt::RightButton, M::RingerMaxFrequencyColumn, Card2Row);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(host.statusMessages.last(), "Shelf: 1 , Card: 2 ");
    // The title is padded to 29 characters.
    EXPECT_EQ(page.TitleAction()->text(), QString("Shelf: 1 , Card: 2").leftJustified(29));
    EXPECT_EQ(page.UseValueAction()->text(), "Use [55 Hz] on all cards");
    ASSERT_TRUE(page.UseValueAction()->isEnabled());
    page.UseValueAction()->trigger();
    // Card 3 takes 55 Hz; card 4 holds no card, so its cell stays blank.
    EXPECT_EQ(cell(M::RingerMaxFrequencyColumn, Card3Row), "55 Hz");
    // Only that column moved.
    EXPECT_EQ(page.Model().Settings().at(1, 3).Settings.Value(TAbField::CptDialToneOnTime), 1000);
    EXPECT_EQ(cell(M::RingerMaxFrequencyColumn, Card4Row), "");

    // The page reuses the same menu object, so the pointer kept from the earlier click still
    // reaches the whole-card copy action.
    page.CellClicked(Qt::RightButton, M::ClipTypeColumn, Card2Row);
    menu->findChild<QAction *>("actUseAll")->trigger();
    EXPECT_EQ(page.Model().Settings().at(1, 3).Settings.Value(TAbField::CptDialToneOnTime), 1234);
    // The whole-card copy brings card 2's values over but leaves card 3's own card number in its
    // record.
    EXPECT_EQ(page.Model().Settings().at(1, 3).Settings.Card(), 3);
    // Positions without a card stay without: the write leaves them alone.
    EXPECT_FALSE(page.Model().Settings().at(1, 4).IsPresent());
    EXPECT_FALSE(page.Model().Settings().at(2, 2).IsPresent());
}

TEST_F(AnalogueSettingsPageTest, DialogEditsOneCardWithinItsRangesAndKeepsWhatItCannotShow)
{
    TAnalogueSettings settings = simulatorSettings();
    // Outside the dialog's ranges and names: shown clamped or unnamed.
    settings.at(1, 3).Settings.SetValue(TAbField::RingerMinFrequency, 5);
    settings.at(1, 3).Settings.SetValue(TAbField::ClipType, 7);
    settings.at(1, 3).Settings.SetValue(TAbField::FrequencyBand, 3);
    TJobResult result;
    result.Succeeded = true;
    page.JobFinished(result, TAnalogueOutcome {settings, 2});

    // A left click gives no menu; the form opens later, hence the wait for it to become visible.
    EXPECT_EQ(page.CellClicked(Qt::LeftButton, M::GainTxColumn, Card3Row), nullptr);
    TAnalogueSettingsForm &form = *page.Form();
    ASSERT_TRUE(waitFor([&] { return form.isVisible(); }));
    EXPECT_EQ(form.windowTitle(), "Analogue Settings - Shelf: 1, Card: 3");
    // The stored 5 Hz is shown clamped to the spin box minimum of 10, and ClipType 7 has no entry,
    // so nothing is selected.
    EXPECT_EQ(form.seRingerMaxFreq->value(), 30);
    EXPECT_EQ(form.seRingerMinFreq->value(), 10);
    EXPECT_EQ(form.cbRingerClipType->currentIndex(), -1);
    EXPECT_EQ(form.seDtmfTxLevel->minimum(), -20);
    EXPECT_EQ(form.seCptDetectTolerance->minimum(), 48);
    EXPECT_EQ(form.seCptDetectTolerance->maximum(), 255);
    // The write sets the band to 0 whatever is chosen: not offered.
    EXPECT_EQ(form.cbFreqBand->currentIndex(), 3);
    EXPECT_FALSE(form.cbFreqBand->isEnabled());

    form.seGainTx->setValue(-12);
    // QSpinBox clamps 40 to its maximum, and that 12 replaces the -12 set just before.
    form.seGainTx->setValue(40); // beyond the range: stays at 12 dB
    form.cbNlpMode->setCurrentIndex(1);
    form.seIwuGainTx->setValue(-6);
    // Accepting writes back only the fields that were edited; the clamped or unnamed values below
    // keep their stored numbers.
    form.accept();

    const TAnalogueSettings::Card &card = page.Model().Settings().at(1, 3);
    EXPECT_EQ(card.Settings.Value(TAbField::GainTx), 12);
    EXPECT_EQ(card.Settings.Value(TAbField::NlpMode), 1);
    EXPECT_EQ(card.Gain.TxGain, -6);
    // Untouched: kept as the server holds them, not as shown.
    EXPECT_EQ(card.Settings.Value(TAbField::RingerMinFrequency), 5);
    EXPECT_EQ(card.Settings.Value(TAbField::ClipType), 7);
    EXPECT_EQ(card.Settings.Value(TAbField::FrequencyBand), 3);
    // A byte the form never shows keeps the value the simulator's model holds.
    EXPECT_EQ(card.Settings.Bytes[TIwuAbSettings::CarriedByteOffset], host.model.abCarriedByte);
    EXPECT_EQ(cell(M::GainTxColumn, Card3Row), "12 dB");
    EXPECT_EQ(cell(M::NlpModeColumn, Card3Row), "Reserved by chip manufacture");
    EXPECT_EQ(cell(M::IwuGainTxColumn, Card3Row), "-6 dB");
    // The other card is as it was.
    EXPECT_EQ(page.Model().Settings().at(1, 2), settings.at(1, 2));
}

TEST_F(AnalogueSettingsPageTest, WriteBeforeAnyReadShowsTheNoDataError)
{
    // With no data read, Write posts the error and starts no job.
    page.Write();
    EXPECT_EQ(host.errors, QStringList {"There is no data to parse. Please read from system first!"});
    EXPECT_FALSE(page.IsBusy());
}

TEST_F(AnalogueSettingsPageTest, ResetToDefaultsAsksAndThenResetsEveryCard)
{
    // A card written away from the defaults.
    host.model.shelves[0].cards[1].abSettings = host.iwuCards.abRecord(1, 2);
    host.model.shelves[0].cards[1].abSettings[3] = char(99);

    page.AskResetToDefaults();
    ASSERT_NE(page.ResetQuestion(), nullptr);
    EXPECT_EQ(page.ResetQuestion()->text(), "Reset all cards to default values?");
    // Cancel must send nothing; pumping the loop gives any request time to appear before the
    // check.
    page.ResetQuestion()->done(QMessageBox::Cancel);
    pump(20);
    EXPECT_TRUE(host.SentOf(IwuCard, 0x23).isEmpty());

    page.AskResetToDefaults();
    page.ResetQuestion()->done(QMessageBox::Ok);
    // Ok sends exactly one reset request, and afterwards the simulator's record for the changed
    // card is empty.
    ASSERT_EQ(host.SentOf(IwuCard, 0x23).size(), 1);
    EXPECT_EQ(host.SentOf(IwuCard, 0x23).first().mid(4).toHex(), "0000ff00");
    EXPECT_TRUE(host.model.shelves[0].cards[1].abSettings.isEmpty());
}

} // namespace
