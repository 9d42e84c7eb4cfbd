/*
 * Checks how NDUs are turned into text for the NDU monitor: the static HexText and AsciiText over
 * a table of NDUs, then the model's rows, colours, batching through Flush and the cut of long NDUs
 * to MonitorView::MaxShownCharacters. The header is the first two bytes and the length field the
 * next two, low byte first.
 */
#include "widgets/NduMonitorModel.h"
#include "MonitorTestSupport.h"
#include "widgets/MonitorView.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

using MonitorTestSupport::Bytes;

struct NduCase
{
    Bytes ndu;
    const char *hex;
    const char *ascii;
};

class NduMonitorTextTest : public ::testing::TestWithParam<NduCase>
{
};

TEST_P(NduMonitorTextTest, HexAndAsciiTexts)
{
    EXPECT_EQ(TNduMonitorModel::HexText(GetParam().ndu), GetParam().hex);
    EXPECT_EQ(TNduMonitorModel::AsciiText(GetParam().ndu), GetParam().ascii);
}

INSTANTIATE_TEST_SUITE_P(
    Ndus, NduMonitorTextTest,
    ::testing::Values(
        NduCase {
            {0x20, 0x01, 0x02, 0x00, 0x41, 0x07}, "Header: 20 01  Data: 41 07 Length (dec): 2", "A [0x07] "},
        NduCase {{0x20, 0x01, 0x00, 0x00}, "Header: 20 01 Length (dec): 0", ""},
        NduCase {{0x31, 0x20, 0x03, 0x00, 0x1F, 0x20, 0xFF},
                 "Header: 31 20  Data: 1F 20 FF Length (dec): 3",
                 " [0x1F]  \xC3\xBF"},
        // Announced data that did not arrive is not shown.
        NduCase {{0x22, 0x0A, 0x05, 0x00, 0x42}, "Header: 22 0A  Data: 42 Length (dec): 5", "B"},
        NduCase {{0x22}, "Header: 22 00 Length (dec): 0", ""}));

TEST(NduMonitorModelTest, RowsColoursAndBatches)
{
    MonitorTestSupport::EnsureApplication();
    TNduMonitorModel model;
    // Fatal makes any breach of the item model rules, such as rows changed without the matching
    // signals, stop the test at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.AddNdu("RX", Bytes {0x20, 0x01, 0x02, 0x00, 0x41, 0x07}, "t1");
    model.AddNdu("TX", Bytes {0x20, 0x25, 0x01, 0x00, 0x00}, "t2");
    // AddNdu only queues; rows appear on Flush.
    EXPECT_EQ(model.rowCount(), 0);
    model.Flush();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, TNduMonitorModel::DevColumn).data().toString(), "RX");
    EXPECT_EQ(model.index(0, TNduMonitorModel::TimeColumn).data().toString(), "t1");
    EXPECT_EQ(model.index(0, TNduMonitorModel::HexColumn).data().toString(),
              "Header: 20 01  Data: 41 07 Length (dec): 2");
    EXPECT_EQ(model.index(0, TNduMonitorModel::AsciiColumn).data().toString(), "A [0x07] ");
    // The colour follows the direction: RX green, TX red.
    EXPECT_EQ(model.index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    EXPECT_EQ(model.index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Dev");
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(NduMonitorModelTest, ACellShowsTheStartOfALongNdu)
{
    MonitorTestSupport::EnsureApplication();
    TNduMonitorModel model;
    // 0xE8 0x03 is the length 1000, low byte first, matching the 1000 data bytes added next.
    Bytes ndu {0x32, 0x05, 0xE8, 0x03};
    ndu.resize(4 + 1000, 0x01);
    model.AddNdu("TX", ndu, "t1");
    model.Flush();
    const QString hex = TNduMonitorModel::HexText(ndu);
    const QString shown = model.index(0, TNduMonitorModel::HexColumn).data().toString();
    // The cell holds exactly MaxShownCharacters leading characters of the full hex text.
    EXPECT_EQ(shown.size(), MonitorView::MaxShownCharacters);
    EXPECT_TRUE(hex.startsWith(shown));
    EXPECT_EQ(model.index(0, TNduMonitorModel::AsciiColumn).data().toString(),
              TNduMonitorModel::AsciiText(ndu).left(MonitorView::MaxShownCharacters));
}

} // namespace
