// The Base Stations and Analogue Settings pages running their jobs on a
// server session against halvo-sim over TCP: read, change, write, read
// again; a refused RFP write; a cancelled read; the defaults reset.
#include "PortOnSession.h"
#include "SessionPageHost.h"
#include "SimProcess.h"
#include "WaitFor.h"
#include "pages/AnalogueSettingsPage.h"
#include "pages/BaseStationsPage.h"
#include "session/ServerSession.h"
#include "session/TelnetConnectionPort.h"
#include "widgets/AnalogueSettingsForm.h"
#include "widgets/ExtStringGrid.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Upper bound on how long each page job may take to finish against the simulator.
constexpr int JobWaitMs = 30000;

class ConfigurationPagesSimTest : public ::testing::Test
{
protected:
    // Starts the simulator with password pw, connects a Telnet port to it and logs the host's
    // session in within 15 s. A port of 0 means the simulator did not start.
    void SetUp() override
    {
        const quint16 tcpPort = sim.startTcp({"--password", "pw"});
        ASSERT_NE(tcpPort, 0);
        port = std::make_unique<TTelnetConnectionPort>(QStringLiteral("127.0.0.1"), tcpPort);
        host = std::make_unique<SessionPageHost>();
        ASSERT_TRUE(host->LogIn(*port, "pw", 15000));
    }
    void TearDown() override
    {
        // The session lets go of the port before the host and then the port are destroyed. The
        // simulator is stopped last.
        if (host)
            host->session.DetachPort();
        host.reset();
        port.reset();
        sim.stop();
    }

    SimProcess sim;
    std::unique_ptr<TTelnetConnectionPort> port;
    std::unique_ptr<SessionPageHost> host;
};

// Reads the text as the page's grid shows it, through the view's own model.
QString Cell(const TBaseStationsPage &page, int row, int column)
{
    return page.Grid()->model()->index(row, column).data().toString();
}

// Rows are found by RFP number rather than assumed to be in order. Returns -1 when no row has that
// number.
int RowOfRfp(TBaseStationsPage &page, std::uint16_t rfp)
{
    for (int row = 0; row < page.Model().rowCount(); ++row)
        if (page.Model().Info().at(std::size_t(row)).RfpNumber == rfp)
            return row;
    return -1;
}

TEST_F(ConfigurationPagesSimTest, BaseStationsReadWriteReadAndARefusedRfp)
{
    TBaseStationsPage page(*host);
    page.ReadAll();
    // ReadAll only starts the job; the page stays busy until the job ends.
    ASSERT_TRUE(page.IsBusy());
    ASSERT_TRUE(waitFor([&] { return !page.IsBusy(); }, JobWaitMs));
    ASSERT_EQ(host->statusMessages.last(), "RFP Config Success") << qPrintable(host->traceLines.join('|'));
    // All 16 RFPs are read; 14 and 15 carry the errors the simulator reports for region and time
    // slot.
    ASSERT_EQ(page.Model().rowCount(), 16);
    const int rfp3 = RowOfRfp(page, 3);
    const int rfp14 = RowOfRfp(page, 14);
    EXPECT_EQ(Cell(page, rfp14, TRfpInfoModel::RegionColumn), "Error: Operation not allowed");
    EXPECT_EQ(Cell(page, RowOfRfp(page, 15), TRfpInfoModel::TimeSlotColumn), "Error: Busy");

    // PopupFor takes the row found above, and SetRegion and SetSlot then change that row.
    page.PopupFor(rfp3);
    page.SetRegion(4);
    page.SetSlot(2);
    page.WriteAll();
    ASSERT_TRUE(waitFor([&] { return !page.IsBusy(); }, JobWaitMs));
    // RFPs 14 and 15 could not be read: left out rather than guessed.
    EXPECT_EQ(host->statusMessages.last(),
              "RFP Write Config Success; 2 RFPs left out: region and slot not read");
    // Leaving unread RFPs out is reported in the status, not as an error.
    EXPECT_TRUE(host->errors.isEmpty()) << qPrintable(host->errors.join('|'));

    page.ReadAll();
    ASSERT_TRUE(waitFor([&] { return !page.IsBusy(); }, JobWaitMs));
    ASSERT_EQ(page.Model().rowCount(), 16);
    // Region 4 and slot 2 read back as USA and Follow RFP.
    EXPECT_EQ(Cell(page, RowOfRfp(page, 3), TRfpInfoModel::RegionColumn), "USA");
    EXPECT_EQ(Cell(page, RowOfRfp(page, 3), TRfpInfoModel::TimeSlotColumn), "Follow RFP");

    // A region chosen for RFP 14 is written, and the server refuses it.
    page.PopupFor(RowOfRfp(page, 14));
    // Once a region is chosen for RFP 14, that RFP is no longer left out. The simulator's refusal
    // then appears as an error naming the RFP and the setting.
    page.SetRegion(0);
    page.WriteAll();
    ASSERT_TRUE(waitFor([&] { return !page.IsBusy(); }, JobWaitMs));
    EXPECT_EQ(host->statusMessages.last(), "RFP Write Config Error");
    ASSERT_FALSE(host->errors.isEmpty());
    EXPECT_EQ(host->errors.last(), "RFP 14: frequency band: Error: Operation not allowed");
}

TEST_F(ConfigurationPagesSimTest, ACancelledReadEndsWithTheErrorAndLeavesTheGrid)
{
    TBaseStationsPage page(*host);
    // A hung server: the read waits until cancelled.
    sim.suspend();
    page.ReadAll();
    ASSERT_TRUE(page.IsBusy());
    // With the simulator suspended the read gets no answer; pumping lets the read start waiting
    // before the cancel.
    pump(100);
    page.CancelJob();
    ASSERT_TRUE(waitFor([&] { return !page.IsBusy(); }, JobWaitMs));
    // Resumed only after the page is idle. The cancelled read ends with an error status and leaves
    // the grid empty.
    sim.resume();
    EXPECT_EQ(host->statusMessages.last(), "RFP Config Error");
    EXPECT_EQ(page.Model().rowCount(), 0);
}

TEST_F(ConfigurationPagesSimTest, AnalogueReadEditCopyWriteReadAndResetToDefaults)
{
    using M = TAnalogueSettingsModel;
    TAnalogueSettingsPage page(*host);
    page.Read();
    ASSERT_TRUE(waitFor([&] { return !page.IsBusy(); }, JobWaitMs));
    ASSERT_EQ(host->statusMessages.last(), "Analogue Config Success")
        << qPrintable(host->traceLines.join('|'));
    const auto &read = page.Model().Settings();
    // Cards 2 and 3 are present and card 4 is absent, so the later copy can be checked not to
    // create card 4.
    ASSERT_TRUE(read.at(1, 2).IsPresent());
    ASSERT_TRUE(read.at(1, 3).IsPresent());
    ASSERT_FALSE(read.at(1, 4).IsPresent());
    // The unchanged maximum, kept to show later that only card 2's value changed and card 3 kept
    // its own.
    const int defaultMax = read.at(1, 2).Settings.Value(TAbField::RingerMaxFrequency);

    // Card 2 edited in the dialog, its IWU Rx gain copied to the others.
    const int card2Row = M::HeaderRows + M::RowOf(1, 2);
    // A left click on the ringer maximum column opens the edit dialog for that card.
    page.CellClicked(Qt::LeftButton, M::RingerMaxFrequencyColumn, card2Row);
    ASSERT_TRUE(waitFor([&] { return page.Form()->isVisible(); }));
    page.Form()->seRingerMaxFreq->setValue(defaultMax + 100);
    page.Form()->seIwuGainRx->setValue(-9);
    page.Form()->accept();
    // A right click on the gain column gives a menu. Its use-value action copies card 2's gain to
    // the other present cards.
    ASSERT_NE(page.CellClicked(Qt::RightButton, M::IwuGainRxColumn, card2Row), nullptr);
    page.UseValueAction()->trigger();

    page.Write();
    ASSERT_TRUE(page.IsBusy());
    ASSERT_TRUE(waitFor([&] { return !page.IsBusy(); }, JobWaitMs));
    ASSERT_EQ(host->statusMessages.last(), "Analogue Config Success")
        << qPrintable(host->traceLines.join('|'));

    // Reset clears the model, so the values checked next come only from the new read.
    page.Reset();
    EXPECT_FALSE(page.Model().Settings().at(1, 2).IsPresent());
    page.Read();
    ASSERT_TRUE(waitFor([&] { return !page.IsBusy(); }, JobWaitMs));
    const auto &again = page.Model().Settings();
    // Card 3 kept the default maximum but took the copied gain of -9.
    EXPECT_EQ(again.at(1, 2).Settings.Value(TAbField::RingerMaxFrequency), defaultMax + 100);
    EXPECT_EQ(again.at(1, 3).Settings.Value(TAbField::RingerMaxFrequency), defaultMax);
    EXPECT_EQ(again.at(1, 2).Gain.RxGain, -9);
    EXPECT_EQ(again.at(1, 3).Gain.RxGain, -9);
    EXPECT_FALSE(again.at(1, 4).IsPresent());

    // Answering Ok to the question resets the cards, and the read that follows shows card 2's
    // maximum back at the default.
    page.AskResetToDefaults();
    ASSERT_NE(page.ResetQuestion(), nullptr);
    page.ResetQuestion()->done(QMessageBox::Ok);
    page.Read();
    ASSERT_TRUE(waitFor([&] { return !page.IsBusy(); }, JobWaitMs));
    EXPECT_EQ(page.Model().Settings().at(1, 2).Settings.Value(TAbField::RingerMaxFrequency), defaultMax);
}

} // namespace
