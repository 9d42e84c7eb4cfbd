/*
 * Tests the serial monitor model on its own: data and comment rows, their cells, colours, row text
 * and tooltip hint, the trimming rule for the line limit, joining rows with Concatenate, Clear,
 * and the translation catalogue it uses. Added rows wait in a batch until Flush, so each check
 * follows one. The fixture builds a QAbstractItemModelTester on the model, so every change the
 * tests make is also checked against the item model rules.
 */
#include "widgets/SerialMonitorModel.h"
#include "MonitorTestSupport.h"

#include "foundation/Translation.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

using MonitorTestSupport::Bytes;

class SerialMonitorModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MonitorTestSupport::EnsureApplication(); }

    QString cell(int row, int column) const { return model.index(row, column).data().toString(); }
    // All data rows get the same time stamp, so only the column under test varies.
    void addData(int direction, const Bytes &bytes) { model.AddData(direction, bytes, "12:00:00:000001"); }

    TSerialMonitorModel model;
    // Declared after model, so it is built after the model and destroyed before it.
    QAbstractItemModelTester tester {&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(SerialMonitorModelTest, DataAndCommentRows)
{
    addData(1, {0x41, 0x0D, 0x00});
    model.AddComment("Port opened", "12:00:00:000002");
    addData(0, {0x05, 0x31});
    EXPECT_EQ(model.rowCount(), 0) << "rows wait for their batch";
    model.Flush();
    ASSERT_EQ(model.rowCount(), 3);

    EXPECT_EQ(cell(0, TSerialMonitorModel::InfoColumn), "RX");
    EXPECT_EQ(cell(0, TSerialMonitorModel::TimeColumn), "12:00:00:000001");
    EXPECT_EQ(cell(0, TSerialMonitorModel::CountColumn), "3");
    EXPECT_EQ(cell(0, TSerialMonitorModel::HexColumn), "41 0D 00 ");
    EXPECT_EQ(cell(0, TSerialMonitorModel::AsciiColumn), "A..");
    EXPECT_EQ(model.RowText(0),
              "RX  Time: 12:00:00:000001 Count: 3 => Hex / Comment: 41 0D 00    => Ascii: A..");

    // A comment row has no count and no ASCII part, and its RowText leaves those fields out.
    EXPECT_EQ(cell(1, TSerialMonitorModel::InfoColumn), "CT");
    EXPECT_EQ(cell(1, TSerialMonitorModel::CountColumn), "");
    EXPECT_EQ(cell(1, TSerialMonitorModel::AsciiColumn), "");
    EXPECT_EQ(model.RowText(1), "CT  Time: 12:00:00:000002 => Port opened");

    EXPECT_EQ(cell(2, TSerialMonitorModel::InfoColumn), "TX");
    // RX rows are green, comment rows blue and TX rows red.
    EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(model.index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    EXPECT_EQ(model.index(2, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "Hex / Comment");
}

TEST_F(SerialMonitorModelTest, AsciiShowsEightBitCharactersAndDotsBelowBlank)
{
    // Bytes below 0x20 become dots; 0x7F and the bytes above it are kept as characters.
    EXPECT_EQ(TSerialMonitorModel::AsciiText(Bytes {0x1F, 0x20, 0x7E, 0x7F, 0xE4}),
              QString::fromUtf8(". ~\x7F\xC3\xA4"));
    EXPECT_EQ(TSerialMonitorModel::HexText(Bytes {0x00, 0xAB, 0xFF}), "00 AB FF ");
}

TEST_F(SerialMonitorModelTest, HintCutsLongTextsIntoPiecesOf96)
{
    // 40 bytes give a hex text of 120 characters, cut into a line of 96 and one of 24.
    addData(0, Bytes(40, 0x41));
    model.Flush();
    const QString hex = QString("41 ").repeated(40);
    const QString expected = "* Info: TX\n* Time: 12:00:00:000001\n* Count: 40\n* Hex / Comment: "
        + hex.left(96) + "\n" + hex.mid(96) + "\n* Ascii: " + QString(40, 'A') + "\n";
    EXPECT_EQ(model.RowHint(0), expected);
    EXPECT_EQ(model.index(0, 1).data(Qt::ToolTipRole).toString(), expected);
}

// The row that makes m + 26 rows is cut away with the oldest at once, so a
// view never shows more than m + 25.
struct TrimCase
{
    int maxLines;
    int rowsAdded;
    // The most rows the model held after any single Flush.
    int largestSeen;
    // Rows left after the last row is added.
    int rowsLeft;
};

class SerialMonitorTrimTest : public SerialMonitorModelTest, public ::testing::WithParamInterface<TrimCase>
{
};

TEST_P(SerialMonitorTrimTest, AddingRowsOneByOne)
{
    const TrimCase trim = GetParam();
    model.SetMaxLines(trim.maxLines);
    int largest = 0;
    // Flushing after each row lets the test see the highest count reached before a cut.
    for (int i = 0; i < trim.rowsAdded; ++i) {
        addData(1, {std::uint8_t(i)});
        model.Flush();
        largest = std::max(largest, model.rowCount());
    }
    EXPECT_EQ(largest, trim.largestSeen);
    EXPECT_EQ(model.rowCount(), trim.rowsLeft);
    // The newest rows stay.
    EXPECT_EQ(cell(model.rowCount() - 1, TSerialMonitorModel::HexColumn),
              TSerialMonitorModel::HexText(Bytes {std::uint8_t(trim.rowsAdded - 1)}));
}

TEST_P(SerialMonitorTrimTest, AddingRowsInOneBatchEndsTheSame)
{
    const TrimCase trim = GetParam();
    model.SetMaxLines(trim.maxLines);
    for (int i = 0; i < trim.rowsAdded; ++i)
        addData(1, {std::uint8_t(i)});
    model.Flush();
    EXPECT_EQ(model.rowCount(), trim.rowsLeft);
    // With m = 200 and 226 rows added, the first kept row holds byte 226 - 175 = 51.
    EXPECT_EQ(cell(0, TSerialMonitorModel::HexColumn),
              TSerialMonitorModel::HexText(Bytes {std::uint8_t(trim.rowsAdded - trim.rowsLeft)}));
}

INSTANTIATE_TEST_SUITE_P(Rule, SerialMonitorTrimTest,
                         ::testing::Values(TrimCase {200, 226, 225, 175}, TrimCase {200, 225, 225, 225},
                                           TrimCase {200, 230, 225, 179}, TrimCase {50, 120, 50, 50},
                                           TrimCase {124, 130, 124, 124}, TrimCase {125, 151, 150, 100},
                                           TrimCase {0, 300, 300, 300}));

TEST_F(SerialMonitorModelTest, ConcatenateSumsNumericCounts)
{
    addData(1, {0x41, 0x0D, 0x00});
    addData(0, {0x42, 0x43});
    addData(1, {0x44});
    model.Flush();
    // The indices need not be in order; the rows are joined into row 0, which keeps its RX label,
    // and the numeric counts are summed, 3 + 2 = 5.
    ASSERT_TRUE(model.Concatenate({1, 0}));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(0, TSerialMonitorModel::InfoColumn), "RX");
    EXPECT_EQ(cell(0, TSerialMonitorModel::CountColumn), "5");
    EXPECT_EQ(cell(0, TSerialMonitorModel::HexColumn), "41 0D 00 42 43 ");
    EXPECT_EQ(cell(0, TSerialMonitorModel::AsciiColumn), "A..BC");
    // The row left out of the call stays, now as row 1.
    EXPECT_EQ(cell(1, TSerialMonitorModel::HexColumn), "44 ");
}

TEST_F(SerialMonitorModelTest, ConcatenateJoinsCountsThatAreNotAllNumbers)
{
    addData(1, {0x41, 0x42, 0x43});
    model.AddComment("line up", "t");
    addData(1, {0x44, 0x45});
    model.Flush();
    ASSERT_TRUE(model.Concatenate({0, 1, 2}));
    ASSERT_EQ(model.rowCount(), 1);
    // The comment row has no count, so the counts are joined as text with + between them, the
    // empty one included: 3, empty and 2 give 3++2.
    EXPECT_EQ(cell(0, TSerialMonitorModel::CountColumn), "3++2");
    // The comment text goes into the hex as it stands, with no blank added.
    EXPECT_EQ(cell(0, TSerialMonitorModel::HexColumn), "41 42 43 line up44 45 ");
    EXPECT_EQ(cell(0, TSerialMonitorModel::AsciiColumn), "ABCDE");
    // Already concatenated counts join with the rest as text.
    addData(0, {0x46});
    model.Flush();
    ASSERT_TRUE(model.Concatenate({0, 1}));
    EXPECT_EQ(cell(0, TSerialMonitorModel::CountColumn), "3++2+1");
}

TEST_F(SerialMonitorModelTest, ConcatenateNeedsTwoRows)
{
    addData(1, {0x41});
    model.Flush();
    EXPECT_FALSE(model.Concatenate({0}));
    // A missing index makes the call fail too, and the model is left as it was.
    EXPECT_FALSE(model.Concatenate({0, 5}));
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(SerialMonitorModelTest, ClearDropsShownAndWaitingRows)
{
    addData(1, {0x41});
    model.Flush();
    addData(1, {0x42});
    // The row added after the last Flush is still waiting; Clear drops it along with the shown
    // row.
    model.Clear();
    model.Flush();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace

namespace {

// The serial monitor's captions and row texts come from its own catalogue.
TEST(SerialMonitorTranslationTest, CaptionsAndRowTextsUseTheSerialMonitorCatalogue)
{
    MonitorTestSupport::EnsureApplication();
    // LANGUAGE selects the German translations, while LANG keeps a C locale with UTF-8.
    setenv("LANGUAGE", "de", 1);
    setenv("LANG", "C.UTF-8", 1);
    Translation::InitTranslation();
    std::setlocale(LC_ALL, "C.UTF-8");

    TSerialMonitorModel model;
    model.AddData(0, Bytes {0x41}, "t");
    model.Flush();
    const QString header = model.headerData(TSerialMonitorModel::CountColumn, Qt::Horizontal).toString();
    const QString text = model.RowText(0);

    // The environment and the C locale are put back before the checks.
    unsetenv("LANGUAGE");
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(header, "Anzahl");
    EXPECT_EQ(text, "TX  Zeit: t Anzahl: 1 => Hex / Kommentar: 41    => ASCII: A");
    EXPECT_EQ(Tr("Count"), "Count") << "the application's domain is not the serial monitor's";
}

} // namespace
