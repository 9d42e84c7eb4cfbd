// The analogue settings grid model: cell texts of every format, the header
// blocks and shelf cells, and copying settings onto the other cards.
#include "data/AnalogueSettingsModel.h"
#include "events/RequestError.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using M = TAnalogueSettingsModel;

// A card record as the server sends it, every field distinct.
TAnalogueSettings::Card CardAt(int shelf, int card, int base)
{
    // Writes the address bytes first and then one distinct value per field (base plus field
    // index), so a wrong column-to-field mapping shows as a wrong number. A few fields are then
    // reset to codes that have names.
    TAnalogueSettings::Card values;
    values.Settings.Bytes[TIwuAbSettings::ShelfOffset] = std::uint8_t(shelf);
    values.Settings.Bytes[TIwuAbSettings::CardOffset] = std::uint8_t(card);
    values.Settings.Bytes[TIwuAbSettings::CarriedByteOffset] = 0x5A;
    for (int field = 0; field < int(TAbField::Count); ++field)
        values.Settings.SetValue(TAbField(field), base + field);
    values.Settings.SetValue(TAbField::ClipType, 1);
    values.Settings.SetValue(TAbField::LineEchoCanceller, 1);
    values.Settings.SetValue(TAbField::NlpState, 0);
    values.Settings.SetValue(TAbField::NlpMode, 3);
    values.Settings.SetValue(TAbField::DtmfTxLevelOffset, -7);
    // The first two gain values repeat the address. The last two are the Tx and Rx gains, which
    // the grid shows as -3 dB and 4 dB.
    values.Gain = {std::uint8_t(shelf), std::uint8_t(card), 0, -3, 4};
    return values;
}

QString Cell(const M &model, int shelf, int card, int column)
{
    // RowOf turns a shelf and card into the model row, since the grid has one row per card
    // position.
    return model.index(M::RowOf(shelf, card), column).data().toString();
}

TEST(AnalogueSettingsModelTest, PresentCardsShowEveryFormatAndEmptyPositionsShowOnlyTheirAddress)
{
    M model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    TAnalogueSettings settings;
    settings.at(2, 3) = CardAt(2, 3, 400);
    model.SetSettings(settings);

    // 8 shelves of 8 card positions give 64 rows, whether or not a card is fitted.
    ASSERT_EQ(model.rowCount(), 64);
    ASSERT_EQ(model.columnCount(), 32);
    struct Case
    {
        int column;
        const char *text;
    };
    // With base 400, a field holds 400 plus its index. The ringer maximum frequency is field 0 and
    // shows 400 Hz; the ringer periods field holds 402.
    const Case cases[] = {
        {M::ShelfColumn, "2"},
        {M::CardColumn, "3"},
        {M::RingerMaxFrequencyColumn, "400 Hz"},
        {M::RingerPeriodsColumn, "402"},
        {M::ClipTypeColumn, "Bell core"},
        {M::FskClipTimeoutColumn, "404 ms"},
        {M::FskClipSeizureColumn, "405 bits"},
        {M::DtmfTxLevelColumn, "-7 dB"},
        // The record's frequency band (413) is not a grid column.
        {M::BusyTonePeriodsColumn, "414"},
        {M::LineEchoCancellerColumn, "On"},
        {M::NlpStateColumn, "Off"},
        {M::NlpModeColumn, "NLP sends white noise when it is active"},
        {M::CptBusyLowFrequencyColumn, "420 Hz"},
        {M::CptDetectToleranceColumn, "428 ms"},
        {M::IwuGainTxColumn, "-3 dB"},
        {M::IwuGainRxColumn, "4 dB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(Cell(model, 2, 3, c.column), c.text);
    }
    // The user role carries the raw signed value rather than the formatted text.
    EXPECT_EQ(model.index(M::RowOf(2, 3), M::DtmfTxLevelColumn).data(Qt::UserRole).toInt(), -7);

    // An empty position still shows its shelf and card number, but no setting and no raw value.
    EXPECT_EQ(Cell(model, 8, 8, M::ShelfColumn), "8");
    EXPECT_EQ(Cell(model, 8, 8, M::CardColumn), "8");
    EXPECT_EQ(Cell(model, 8, 8, M::RingerMaxFrequencyColumn), "");
    EXPECT_FALSE(model.index(M::RowOf(8, 8), M::IwuGainTxColumn).data(Qt::UserRole).isValid());
}

// Each code maps to one named text or to Error, and each text other than Error parses back to the
// same code.
TEST(AnalogueSettingsModelTest, CodesOutsideTheirNamesShowErrorAndTextsParseBack)
{
    struct Case
    {
        int column;
        int value;
        const char *text;
    };
    const Case cases[] = {
        {M::ClipTypeColumn, 2, "DTMF"},
        {M::ClipTypeColumn, 0, "Error"},
        {M::ClipTypeColumn, 3, "Error"},
        {M::LineEchoCancellerColumn, 2, "Error"},
        {M::NlpModeColumn, 0, "NLP limits the signal, when it is active"},
        {M::NlpModeColumn, 4, "Error"},
        {M::RingerMinFrequencyColumn, 25, "25 Hz"},
        {M::GainRxColumn, -12, "-12 dB"},
        {M::FskClipMarkColumn, 180, "180 bits"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(M::ValueText(c.column, c.value), c.text);
        const std::optional<int> parsed = M::ParseValueText(c.column, c.text);
        // Error has no code of its own, so parsing it must fail.
        if (QString(c.text) == "Error")
            EXPECT_FALSE(parsed.has_value());
        else
            EXPECT_EQ(parsed, c.value);
    }
    // A text of another column's unit, or none at all, is no value.
    EXPECT_FALSE(M::ParseValueText(M::RingerMaxFrequencyColumn, "25 ms").has_value());
    EXPECT_FALSE(M::ParseValueText(M::RingerMaxFrequencyColumn, "").has_value());
    EXPECT_FALSE(M::ParseValueText(M::LineEchoCancellerColumn, "Maybe").has_value());
}

TEST(AnalogueSettingsModelTest, GroupHeadersSpanTheirColumnsAndShelvesTheirEightCards)
{
    // Blocks are rectangles given as column, row, width and height, with the two header rows as
    // rows 0 and 1. Shelf 3 therefore starts at 2 + (3 − 1) × 8 = 18.
    const std::vector<QRect> blocks = M::MergedBlocks();
    const auto has = [&](int column, int row, int width, int height) {
        return std::find(blocks.begin(), blocks.end(), QRect(column, row, width, height)) != blocks.end();
    };
    // Ungrouped headers over both header rows.
    EXPECT_TRUE(has(M::ShelfColumn, 0, 1, 2));
    EXPECT_TRUE(has(M::ClipTypeColumn, 0, 1, 2));
    // "Ringer" over 2-4, "CPT" over 21-29, "IWU Gain" over 30-31.
    EXPECT_TRUE(has(M::RingerMaxFrequencyColumn, 0, 3, 1));
    EXPECT_TRUE(has(M::CptBusyLowFrequencyColumn, 0, 9, 1));
    EXPECT_TRUE(has(M::IwuGainTxColumn, 0, 2, 1));
    // Shelf 3 over grid rows 18 to 25.
    EXPECT_TRUE(has(M::ShelfColumn, 18, 1, 8));
    // GroupHeader gives the top-row title over a column. It is empty for an ungrouped column and
    // for an index past the last column.
    EXPECT_EQ(M::GroupHeader(M::NlpModeColumn), "NLP (suppressor)");
    EXPECT_EQ(M::GroupHeader(M::RecallLoopBreakColumn), "");
    EXPECT_EQ(M::GroupHeader(M::IwuGainRxColumn), "IWU Gain");
    EXPECT_EQ(M::GroupHeader(M::GainRxColumn), "Gain");
    EXPECT_EQ(M::GroupHeader(M::IwuGainRxColumn + 1), "");
}

// Three present cards on two shelves, each built from its own base, so copied values and kept
// values can be told apart.
class AnalogueCopyTest : public ::testing::Test
{
protected:
    AnalogueCopyTest()
    {
        settings.at(1, 2) = CardAt(1, 2, 100);
        settings.at(1, 3) = CardAt(1, 3, 200);
        settings.at(4, 8) = CardAt(4, 8, 300);
        model.SetSettings(settings);
    }
    TAnalogueSettings settings;
    M model;
};

TEST_F(AnalogueCopyTest, AllSettingsGoOnlyOntoPresentCardsWhichKeepTheirAddress)
{
    // The count is the number of other present cards written, here (1,3) and (4,8). The source
    // itself is not counted.
    EXPECT_EQ(model.CopyCardToPresent(1, 2), 2);
    const TAnalogueSettings &after = model.Settings();
    for (const auto &[shelf, card] : {std::pair {1, 3}, std::pair {4, 8}}) {
        SCOPED_TRACE(shelf * 10 + card);
        const TAnalogueSettings::Card &copy = after.at(shelf, card);
        // A copy keeps the target's own shelf and card, both in the settings bytes and in the gain
        // record.
        EXPECT_EQ(copy.Settings.Shelf(), shelf);
        EXPECT_EQ(copy.Settings.Card(), card);
        EXPECT_EQ(copy.Gain.Shelf, shelf);
        EXPECT_EQ(copy.Gain.Card, card);
        for (int field = 0; field < int(TAbField::Count); ++field)
            EXPECT_EQ(copy.Settings.Value(TAbField(field)), after.at(1, 2).Settings.Value(TAbField(field)));
        EXPECT_EQ(copy.Gain.TxGain, -3);
    }
    // Positions without a card stay without: the write leaves them alone.
    int present = 0;
    // Of the 64 positions, 3 were present before the copy and still 3 after it.
    for (int shelf = 1; shelf <= 8; ++shelf)
        for (int card = 1; card <= 8; ++card)
            present += after.at(shelf, card).IsPresent() ? 1 : 0;
    EXPECT_EQ(present, 3);
    // Nothing to copy from an empty position.
    EXPECT_EQ(model.CopyCardToPresent(5, 5), 0);
}

TEST_F(AnalogueCopyTest, OneValueGoesOntoPresentCardsButAddressesNever)
{
    // Source (4,8) goes to the two other present cards, so its Rx gain of 4 lands on (1,2).
    EXPECT_EQ(model.CopyValueToPresent(4, 8, M::IwuGainRxColumn), 2);
    EXPECT_EQ(model.Settings().at(1, 2).Gain.RxGain, 4);
    EXPECT_EQ(model.CopyValueToPresent(4, 8, M::CptDialToneOnColumn), 2);
    EXPECT_EQ(model.Settings().at(1, 3).Settings.Value(TAbField::CptDialToneOnTime),
              settings.at(4, 8).Settings.Value(TAbField::CptDialToneOnTime));
    // Other fields stay the target's own.
    EXPECT_EQ(model.Settings().at(1, 3).Settings.Value(TAbField::CptDialTonePauseTime),
              settings.at(1, 3).Settings.Value(TAbField::CptDialTonePauseTime));

    // Address columns are never copied: both calls report 0 and leave every card as it was.
    const TAnalogueSettings before = model.Settings();
    EXPECT_EQ(model.CopyValueToPresent(4, 8, M::ShelfColumn), 0);
    EXPECT_EQ(model.CopyValueToPresent(4, 8, M::CardColumn), 0);
    EXPECT_EQ(model.Settings(), before);
}

TEST(AnalogueSettingsModelTest, ValuesOutsideTheFieldAreRefused)
{
    // The card is compared against a fresh copy at the end, so each refused SetValue must leave it
    // unchanged.
    TAnalogueSettings::Card card = CardAt(1, 1, 10);
    // A value that does not fit its field throws a request error. The shelf column is no settable
    // value at all and throws out_of_range instead.
    EXPECT_THROW(M::SetValue(card, M::RingerMaxFrequencyColumn, 70000), ERequestError);
    EXPECT_THROW(M::SetValue(card, M::IwuGainTxColumn, 200), ERequestError);
    EXPECT_THROW(M::SetValue(card, M::ShelfColumn, 1), std::out_of_range);
    EXPECT_EQ(card, CardAt(1, 1, 10));
}

} // namespace
