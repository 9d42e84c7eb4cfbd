/*
 * Builds a one-shelf installation summary from a hardware confirm, a software confirm and an
 * environment confirm, then checks the text listing and the JSON listing made from it. The text
 * form lists only fitted cards, formats values for reading and derives a revision code from the
 * software PCS. The JSON form keeps raw values, such as the milli-Celsius temperature, and lists
 * all eight card positions whether fitted or not.
 */
#include "cli/InstallationListing.h"
#include "data/InstallationSummaryData.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Stores the three confirms into one summary, each tagged with shelf 1. The pcs argument is the
// only part that varies between tests, and the revision code the listings show follows from it.
TInstallationSummaryData OneShelf(const std::string &pcs)
{
    TInstallationSummaryData summary;
    summary.ShelfCount = 1;
    summary.UserCount = 12;
    TReadHwConfigCfm hardware;
    hardware.Shelf = 1;
    hardware.SystemModel = 3;
    hardware.BackplanePcs = "BP";
    hardware.CpuPcs = "CPU";
    // Index 1 of Cards is expected in the text as Card 2. The empty index 0 must not appear at
    // all.
    hardware.Cards[1].Type = "AB16";
    hardware.Cards[1].HardwarePcs = "PCS02A";
    summary.Store(hardware);
    TSystemInformationReadCfm software;
    software.Shelf = 1;
    software.Present = {true, true, false, false, false};
    software.Texts[TSystemInformationReadCfm::PartNumber] = "PN";
    software.Texts[TSystemInformationReadCfm::Pcs] = pcs;
    summary.Store(software);
    TReadInviromentInfoCfm supply;
    supply.Shelf = 1;
    // 25500 milli-Celsius is 25.5 °C, and 25.5 × 9 / 5 + 32 = 77.9, which both listings show
    // rounded to 78 °F.
    supply.Temperature = 25500;
    // The four flags map in order to main, main backup, extra and extra backup power, as the
    // expected Power line shows.
    supply.PowerOn = {true, false, false, true};
    summary.Store(supply);
    return summary;
}

TEST(InstallationListingTest, TextNamesTheFittedCardsAndTheFeatures)
{
    // The padded PCS is printed as given, but its revision comes out as 03k: the surrounding
    // spaces and the pcs prefix are dropped and the letter is lowercased.
    const QString text = TInstallationListing::Text(OneShelf(" pcs03K "));
    for (const char *line : {"Shelves: 1\n", "Users: 12\n", "Software:  pcs03K  (revision 03k)\n",
                             "  Model: Halvo L, backplane BP, CPU CPU\n", "  Card 2: AB16 (HW PCS PCS02A)\n",
                             "  Power: main on, main backup off, extra off, extra backup on\n",
                             "  Temperature: 25.5 °C / 78 °F\n", "  ppToPpMessaging: on\n",
                             "  callBlock: off\n", "  saveStatisticsAsText: on\n", "  sip: off\n"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << qPrintable(text);
    EXPECT_FALSE(text.contains("Card 1:"));
}

TEST(InstallationListingTest, JsonCarriesRawValuesAndNoRevisionForADevelopmentBuild)
{
    const QJsonObject json = TInstallationListing::Json(OneShelf("trunk_build_17"));
    EXPECT_EQ(json["shelfCount"].toInt(), 1);
    EXPECT_EQ(json["users"].toInt(), 12);
    // A PCS without the revision pattern gives a JSON null for revisionCode, not an empty string.
    EXPECT_TRUE(json["revisionCode"].isNull());
    const QJsonObject features = json["features"].toObject();
    // For this build, every one of the 16 features is reported on.
    EXPECT_EQ(features.size(), 16);
    for (const QString &key : features.keys())
        EXPECT_TRUE(features[key].toBool()) << qPrintable(key);
    const QJsonObject shelf = json["shelves"].toArray().at(0).toObject();
    EXPECT_EQ(shelf["model"].toString(), "Halvo L");
    EXPECT_EQ(shelf["cards"].toArray().size(), 8);
    EXPECT_EQ(shelf["cards"].toArray().at(1).toObject()["type"].toString(), "AB16");
    EXPECT_EQ(shelf["software"].toObject()["pcs"].toString(), "trunk_build_17");
    EXPECT_TRUE(shelf["power"].toObject()["extraBackup"].toBool());
    EXPECT_FALSE(shelf["power"].toObject()["mainBackup"].toBool());
    EXPECT_EQ(shelf["temperatureMilliCelsius"].toInt(), 25500);
    EXPECT_EQ(shelf["fahrenheit"].toInt(), 78);

    EXPECT_EQ(TInstallationListing::Json(OneShelf("PCS04G"))["revisionCode"].toString(), "04g");
}

} // namespace
