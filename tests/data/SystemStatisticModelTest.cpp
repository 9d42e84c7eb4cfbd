/*
 * Checks the system statistic grid and the CSV writer. The grid's fixed header texts outlive Clear
 * while its counter values go, and its rate texts stay right for counters near the 32-bit limit.
 * GridCsv quotes only the fields that need it and, when given a group name, writes it before a
 * column's header.
 */
#include "data/SystemStatisticModel.h"
#include "data/GridCsv.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

using Cfm = TSystemStatisticCfm;

TEST(SystemStatisticModelTest, FixedTextsStayWhenClearedAndValuesGo)
{
    TSystemStatisticModel model;
    // In Fatal mode the tester checks the model against the item-model rules after each change, so
    // SetStatistic and Clear must signal their changes consistently.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Cfm statistic;
    statistic.ResetTime = "2026-01-01 00:00:00";
    statistic.Counters[Cfm::LongBroadcastMax] = 9;
    model.SetStatistic(statistic);
    // Cell takes column then row, while index takes row then column: the LongBroadcastMax value
    // sits in column 2 of row 8, and its raw number is also under Qt::UserRole.
    EXPECT_EQ(model.Cell(2, 8), "9");
    EXPECT_EQ(model.index(8, 2).data(Qt::UserRole).toUInt(), 9u);
    EXPECT_EQ(model.Cell(1, 1), "2026-01-01 00:00:00");
    model.Clear();
    // Clear empties the value cells but keeps the labels in column 0 and the other header cells.
    EXPECT_EQ(model.Cell(2, 8), "");
    EXPECT_EQ(model.Cell(0, 8), "Long Broadcast");
    EXPECT_EQ(model.Cell(3, 3), "Total");
    EXPECT_EQ(model.Cell(0, 15), "Handovers");
    // IsHeaderCell also takes the column first: cell (2, 14) holds a fixed text, and cell (2, 15)
    // holds a value.
    EXPECT_TRUE(TSystemStatisticModel::IsHeaderCell(2, 14));
    EXPECT_FALSE(TSystemStatisticModel::IsHeaderCell(2, 15));
}

TEST(SystemStatisticModelTest, RatesSumCountersWithoutWrapping)
{
    // 32-bit sums of these would wrap to a divisor of 1.
    Cfm statistic;
    statistic.Counters[Cfm::VoiceIncomingAbnormal] = 0x80000000u;
    statistic.Counters[Cfm::VoiceOutgoingAbnormal] = 0x80000000u;
    statistic.Counters[Cfm::VoiceIncomingTotal] = 0xFFFFFFFFu;
    statistic.Counters[Cfm::VoiceOutgoingTotal] = 0xFFFFFFFFu;
    statistic.Counters[Cfm::HandoversCompleted] = 2;
    EXPECT_EQ(TSystemStatisticModel::DroppedCallRateText(statistic), "50.0 %");
    // With both handover counters at 0xFFFFFFFF, the expected share of 50.0 % is the cancelled
    // count over the two together, a sum past 32 bits.
    statistic.Counters[Cfm::HandoversCompleted] = 0xFFFFFFFFu;
    statistic.Counters[Cfm::HandoversCancelled] = 0xFFFFFFFFu;
    // The text is the count, three spaces, then the share with one decimal in parentheses.
    EXPECT_EQ(TSystemStatisticModel::CancelledHandoversText(statistic), "4294967295   (50.0 %)");
}

TEST(GridCsvTest, QuotesOnlyWhatNeedsIt)
{
    struct Case
    {
        QString text;
        QString field;
    };
    // Only a comma, a double quote or a line break makes a field quoted, and a quote inside it is
    // doubled; spaces and parentheses alone leave the field as it is.
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"5   (20.0 %)", "5   (20.0 %)"},
    };
    // Streaming the input text names the failing case in the report.
    for (const Case &c : cases)
        EXPECT_EQ(GridCsv::Field(c.text), c.field) << c.text.toStdString();
}

// One row of three texts under three headers.
class OneRowModel : public QAbstractTableModel
{
public:
    // Any valid parent gives no rows or columns, which keeps the model a flat table for the CSV
    // writer.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The second text has a comma, to check quoting in the output; the third is empty, to
        // check that a line can end in an empty field.
        static const QStringList texts {"0001/0x0001", "1,5", ""};
        return role == Qt::DisplayRole ? QVariant(texts.at(index.column())) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        static const QStringList headers {"PPID", "Incoming", "Outgoing"};
        return role == Qt::DisplayRole ? QVariant(headers.at(section)) : QVariant();
    }
};

TEST(GridCsvTest, ModelWithGroupedHeaders)
{
    const OneRowModel model;
    const QString csv = GridCsv::FromModel(
        model, true, [](int column) { return column == 0 ? QString() : QStringLiteral("Calls"); });
    EXPECT_EQ(csv, "PPID,Calls: Incoming,Calls: Outgoing\r\n0001/0x0001,\"1,5\",\r\n");
    // Passing false leaves out the header line. Each line ends in CRLF.
    EXPECT_EQ(GridCsv::FromModel(model, false), "0001/0x0001,\"1,5\",\r\n");
}

} // namespace
