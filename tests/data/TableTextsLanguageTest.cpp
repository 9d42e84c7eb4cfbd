// The tables keep their texts in English and translate them where they are
// shown: under German the grids' headers, regions and slots come from the
// catalogue, while JSON keys and the report stay as written.
#include "UseLanguage.h"
#include "data/AnalogueSettingsModel.h"
#include "data/PpStatisticModel.h"
#include "data/RegistrationModel.h"
#include "data/RfpInfoDetails.h"
#include "data/RfpInfoModel.h"
#include "data/RfpStatisticModel.h"
#include "data/SystemConfigReport.h"
#include "data/SystemConfigSnapshot.h"
#include "data/SystemStatisticModel.h"
#include "foundation/Translation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <libintl.h>

namespace {

using namespace std::literals;

class TableTextsLanguageTest : public ::testing::Test
{
protected:
    void SetUp() override { UseLanguage("de"); }
    void TearDown() override { UseLanguage("en"); }
};

// gettext hands back the very pointer it was given when the catalogue has
// no entry, even where the German text reads as the English one ("PCS").
bool HasGermanEntry(const QString &english)
{
    const QByteArray text = english.toUtf8();
    return dgettext(Translation::TextDomain, text.constData()) != text.constData();
}

QStringList HeadersOf(const QAbstractItemModel &model, int role)
{
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal, role).toString();
    return headers;
}

// Every text the tables show, as the English interface shows it.
QStringList EnglishTableTexts()
{
    UseLanguage("en");
    const TRfpInfoModel rfps;
    const TRfpStatisticModel rfpStatistics;
    const TPpStatisticModel ppStatistics;
    const TAnalogueSettingsModel analogue;
    QStringList texts = TRegistrationModel::HeaderTexts();
    for (const QAbstractItemModel *model :
         std::initializer_list<const QAbstractItemModel *> {&rfps, &rfpStatistics, &ppStatistics, &analogue})
        texts << HeadersOf(*model, Qt::DisplayRole);
    for (int column = 0; column < TRfpStatisticModel::ColumnCount; ++column)
        texts << TRfpStatisticModel::GroupHeader(column);
    for (int column = 0; column < TPpStatisticModel::ColumnCount; ++column)
        texts << TPpStatisticModel::GroupHeader(column);
    for (int column = 0; column < TAnalogueSettingsModel::ColumnCount; ++column)
        texts << TAnalogueSettingsModel::GroupHeader(column);
    const TSystemStatisticModel system;
    for (int row = 0; row < TSystemStatisticModel::RowCount; ++row)
        for (int column = 0; column < TSystemStatisticModel::ColumnCount; ++column)
            if (TSystemStatisticModel::IsHeaderCell(column, row))
                texts << system.Cell(column, row);
    // Codes past the known ones give the error texts.
    for (std::uint8_t code = 0; code <= 5; ++code)
        texts << TRfpInfoDetails::StatusText(code) << TRfpInfoDetails::FreqBandText(code)
              << TRfpInfoDetails::TimeSlotText(code);
    for (int value = 0; value <= 4; ++value)
        for (int column :
             {TAnalogueSettingsModel::ClipTypeColumn, TAnalogueSettingsModel::LineEchoCancellerColumn,
              TAnalogueSettingsModel::NlpModeColumn})
            texts << TAnalogueSettingsModel::ValueText(column, value);
    texts.removeAll(QString());
    texts.removeDuplicates();
    UseLanguage("de");
    return texts;
}

TEST_F(TableTextsLanguageTest, EveryTableTextHasAGermanEntry)
{
    const QStringList texts = EnglishTableTexts();
    ASSERT_GT(texts.size(), 100);
    for (const QString &text : texts)
        EXPECT_TRUE(HasGermanEntry(text)) << qPrintable(text);
}

TEST_F(TableTextsLanguageTest, GridsShowTheirTextsInGerman)
{
    EXPECT_EQ(TRegistrationModel::HeaderTexts().at(TRegistrationModel::ColPpPartNumber), "PP-Teilenummer");
    EXPECT_EQ(TRegistrationModel::HeaderTexts().at(TRegistrationModel::ColPbxConnection),
              "TK-Anlagen-Verbindung");
    EXPECT_EQ(TRfpInfoDetails::FreqBandText(0), "Europa");
    EXPECT_EQ(TRfpInfoDetails::FreqBandText(2), QString::fromUtf8("Südamerika"));
    EXPECT_EQ(TRfpInfoDetails::TimeSlotText(1), "Ungerade");
    EXPECT_EQ(TRfpInfoDetails::StatusText(2), "Fehler: Vorgang nicht erlaubt");
    EXPECT_EQ(TRfpInfoDetails::StatusText(TRfpInfoDetails::StatusValid), "");
    const TRfpStatisticModel statistics;
    EXPECT_EQ(statistics.headerData(TRfpStatisticModel::SyncErrorsColumn, Qt::Horizontal).toString(),
              "Sync-Fehler");
    const TSystemStatisticModel system;
    EXPECT_EQ(system.Cell(0, TSystemStatisticModel::FirstCounterRow), "Sprachanrufe eingehend");
}

// The JSON tables of halvo-cli are keyed by the raw headers, so a script
// reads the same keys in every language.
TEST_F(TableTextsLanguageTest, RawHeadersStayEnglish)
{
    const TRfpInfoModel rfps;
    EXPECT_EQ(rfps.headerData(TRfpInfoModel::TimeSlotColumn, Qt::Horizontal).toString(),
              "Zeitschlitz auf der Luftschnittstelle");
    EXPECT_EQ(rfps.headerData(TRfpInfoModel::TimeSlotColumn, Qt::Horizontal, Qt::UserRole).toString(),
              "Time slot in air");
    const TAnalogueSettingsModel analogue;
    EXPECT_EQ(
        analogue.headerData(TAnalogueSettingsModel::RingerMaxFrequencyColumn, Qt::Horizontal, Qt::UserRole)
            .toString(),
        "Max frequency");
    EXPECT_EQ(TAnalogueSettingsModel::GroupHeader(TAnalogueSettingsModel::NlpModeColumn),
              QString::fromUtf8("NLP (Unterdrücker)"));
    EXPECT_STREQ(TAnalogueSettingsModel::GroupName(TAnalogueSettingsModel::NlpModeColumn),
                 "NLP (suppressor)");
    EXPECT_STREQ(TRfpStatisticModel::GroupName(TRfpStatisticModel::CompletedToColumn), "Handover (to)");
    EXPECT_STREQ(TPpStatisticModel::GroupName(TPpStatisticModel::PpidColumn), "");
}

// What the analogue grid shows in German reads back as the same value, and
// so does the English text of a table written before.
TEST_F(TableTextsLanguageTest, AnalogueValueTextsReadBackInEitherLanguage)
{
    using M = TAnalogueSettingsModel;
    struct Case
    {
        int column;
        int value;
        const char *english;
    };
    const Case cases[] = {
        {M::RingerMaxFrequencyColumn, 30, "30 Hz"},
        {M::FskClipSeizureColumn, 180, "180 bits"},
        {M::DtmfTxLevelColumn, -3, "-3 dB"},
        {M::RingTimeoutColumn, 500, "500 ms"},
        {M::ClipTypeColumn, 2, "DTMF"},
        {M::LineEchoCancellerColumn, 1, "On"},
        {M::NlpModeColumn, 3, "NLP sends white noise when it is active"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.english);
        const QString german = M::ValueText(c.column, c.value);
        EXPECT_EQ(M::ParseValueText(c.column, german), c.value) << qPrintable(german);
        EXPECT_EQ(M::ParseValueText(c.column, QString::fromLatin1(c.english)), c.value);
    }
    EXPECT_EQ(M::ValueText(M::FskClipSeizureColumn, 180), "180 Bit");
    EXPECT_EQ(M::ValueText(M::LineEchoCancellerColumn, 1), "Ein");
}

// The report is a fixed English layout: its RFP list keeps the English
// region and slot texts whatever the language.
TEST_F(TableTextsLanguageTest, TheReportKeepsEnglishRegionsAndSlots)
{
    TSystemConfigSnapshot s;
    s.StartTime = QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9));
    s.EndTime = s.StartTime.addSecs(40);
    s.SetRead(TSystemConfigSnapshot::RfpListRead | TSystemConfigSnapshot::CableDelaysRead);
    s.RfpList = {{137, "PCS1A"sv, "PN-1"sv}, {4, "PCS3C"sv, "PN-3"sv}};
    s.CableDelays = {{137, 21}, {4, 22}};
    s.FrequencyBands = {{137, 0, 2}, {4, 4, 0}};
    s.TimeSlots = {{137, 0, 2}, {4, 0, 1}};
    const QStringList lines = TSystemConfigReport(s, TBuildInfo(), QLocale::c()).Lines();
    EXPECT_TRUE(lines.contains(
        "137           PN-1          PCS1A 21 ticks      South America    Follow RFP  3       2       "))
        << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines.contains(
        "4             PN-3          PCS3C 22 ticks      Error: Busy      Odd         1       1       "))
        << qPrintable(lines.join('\n'));
}

} // namespace
