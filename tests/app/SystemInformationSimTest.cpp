// The real main window against halvo-sim: after the login the System
// Configuration page shows the simulated installation, the features follow
// the server's software version and the system menus show its states.
#include "AppTestSupport.h"
#include "SimProcess.h"
#include "WaitFor.h"
#include "app/MainForm.h"
#include "pages/SystemConfigurationPage.h"
#include "settings/ConnectionConfig.h"
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"
#include "settings/UserSettings.h"
#include "widgets/EnterPasswordForm.h"
#include "widgets/ExtStringGrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The same text starts the simulator with --password and is typed into the login prompt, so the
// two must match.
constexpr const char *Password = "opensesame";
// Upper bound for each wait on the login, the installation read and the refresh.
constexpr int LoginTimeoutMs = 15000;

class SystemInformationSimTest : public ::testing::Test
{
protected:
    // Each test gets a new fixture, so the watch timer and the list of seen dialogs start empty.
    void SetUp() override
    {
        // Any error box is noted and closed, so a failure shows as a text.
        QObject::connect(&m_dialogWatch, &QTimer::timeout, [this] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(window);
                // Only visible message boxes named "ErrorDialog" are taken; any other box stays
                // open.
                if (box && box->isVisible() && box->objectName() == "ErrorDialog") {
                    m_dialogs << box->text();
                    // Closing the box lets the window go on instead of waiting on a modal box, and
                    // its text stays in m_dialogs for the checks.
                    box->done(QMessageBox::Cancel);
                }
            }
        });
        // Polls every 20 ms while the event loop runs inside waitFor.
        m_dialogWatch.start(20);
    }

    // A simulator of the installation file's text, logged in to.
    void startLoggedIn(const QByteArray &installation)
    {
        // Opened WriteOnly, so each call replaces the previous installation text; the features
        // test relies on this between its cases.
        const QString config = m_configDir.filePath("installation.ini");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(installation);
        file.close();
        // A port of 0 means the simulator did not start; its error output is printed with the
        // failure.
        const quint16 port = m_sim.startTcp({"--password", Password, "--config", config});
        ASSERT_NE(port, 0) << qPrintable(m_sim.errors());

        // The connection list and the settings file naming "Simulator" as the connection are
        // written into this folder before the window is made.
        const QString folder = m_home.path() + "/Halvo/";
        QDir().mkpath(folder);
        TConnectionData connection;
        connection.Name = "Simulator";
        connection.ConnectionType = ConnectionType::Telnet;
        connection.IpAddress = "127.0.0.1";
        connection.TcpPort = port;
        TConnectionConfig store;
        store.AddConnection(connection);
        ASSERT_TRUE(store.SaveConnections(folder + TConnectionConfig::DefaultFileName));
        TSettingsFile settings(DataFolder::SettingsFileName(folder));
        settings.WriteString(UserSettings::Section, UserSettings::ConnectionNameKey, connection.Name);
        ASSERT_TRUE(settings.Save());

        TCommandLineSwitches switches;
        switches.SkipWelcome = true;
        // SkipWelcome and FastTimings let the window go straight on to connecting, with shorter
        // waits.
        m_form = std::make_unique<TMainForm>(switches, FastTimings());
        m_form->Start();
        auto *prompt = m_form->findChild<TEnterPasswordForm *>();
        ASSERT_TRUE(waitFor([prompt] { return prompt && prompt->isVisible(); }, LoginTimeoutMs))
            << qPrintable(m_form->TraceText());
        prompt->findChild<QLineEdit *>("ledtPassword")->setText(Password);
        prompt->findChild<QPushButton *>("bbtnOk")->click();
        // A shelf count above zero shows the installation summary has been read from the server.
        ASSERT_TRUE(waitFor([this] { return m_form->InstallationSummary().ShelfCount > 0; }, LoginTimeoutMs))
            << qPrintable(m_form->TraceText());
        // The states the features asked for have come back.
        waitFor([] { return false; }, 200);
    }

    // Column comes first, then row, as in the grid's Cell.
    QString cell(int col, int row) const { return grid().Cell(col, row); }
    TExtStringGrid &grid() const { return *m_form->SystemConfigurationPage()->Grid(); }
    QAction *action(const char *name) const
    {
        auto *found = m_form->findChild<QAction *>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The tab page is found by object name inside PageControl; indexOf turns it into the tab index
    // that isTabVisible takes.
    bool tabVisible(const char *name) const
    {
        auto *tabs = m_form->findChild<QTabWidget *>("PageControl");
        return tabs->isTabVisible(tabs->indexOf(tabs->findChild<QWidget *>(name)));
    }

    TempDataHome m_home;
    QTemporaryDir m_configDir;
    SimProcess m_sim;
    QTimer m_dialogWatch;
    QStringList m_dialogs;
    std::unique_ptr<TMainForm> m_form;
};

TEST_F(SystemInformationSimTest, TheGridShowsTheSimulatedInstallation)
{
    // Each shelf line lists eight slots and "-" is an empty slot, so the counts below are CPU 1,
    // AB08 2 (one on each shelf) and AB16 1.
    startLoggedIn("[installation]\nshelves=2\nusers=40\n"
                  "[software]\npartNumber=PN-2\npcs=PCS04G\nsystemAri=AA BB\nnativeAri=CC DD\n"
                  "programDate=2026-05-06 07:08:09\n"
                  "[cards]\nshelf1=CPU, AB08, AB16, -, -, -, -, -\nshelf2=-, AB08, -, -, -, -, -, -\n");
    EXPECT_EQ(cell(0, 1), "Halvo system ARI: AA BB");
    EXPECT_EQ(cell(0, 3), "1");
    EXPECT_EQ(cell(1, 3), "Halvo");
    EXPECT_EQ(cell(3, 3), "CPU");
    EXPECT_EQ(cell(4, 3), "AB08");
    EXPECT_EQ(cell(1, 4), "BP-01");
    EXPECT_EQ(cell(1, 5), "ARI: CC DD, SW: PN-2 PCS04G, Build: 2026-05-06 07:08:09, ");
    // 31.5 °C is 31.5 × 9 / 5 + 32 = 88.7 °F, shown rounded to 89.
    EXPECT_EQ(cell(1, 6),
              "Main: On, Main Backup: Off, Extra: Off, Extra Backup: Off. Temperature: 31.5 °C / 89 °F.");
    EXPECT_EQ(cell(0, 7), "2");
    EXPECT_EQ(cell(0, 11), "Interface cards");
    EXPECT_EQ(cell(0, 12), "CPU: 1");
    EXPECT_EQ(cell(0, 13), "AB08: 2");
    EXPECT_EQ(cell(0, 14), "AB16: 1");
    EXPECT_EQ(m_form->InstallationSummary().UserCount, 40);
    // Shelf 1's third entry is AB16, so the slot number here counts from 1.
    EXPECT_EQ(m_form->InstallationSummary().CardTypeOf(1, 3), TInstallationSummaryData::Ab16Card);

    // The states the menus show are the server's.
    EXPECT_TRUE(action("actSubscriptionsDisallowed")->isChecked());
    EXPECT_TRUE(action("actPp2PpMessagingDisabled")->isChecked());
    EXPECT_TRUE(action("actBlockStatus_NewCallsAllowed")->isChecked());

    // Refresh reads it all again; a second one while it runs says so.
    m_form->findChild<QPushButton *>("bbtnSystemInfoRefresh")->click();
    // Right after the click the grid holds only 4 rows, so the refresh has started over rather
    // than kept the old rows.
    EXPECT_EQ(grid().RowCount(), 4);
    m_form->findChild<QPushButton *>("bbtnSystemInfoRefresh")->click();
    // A click while the refresh still runs only writes "Busy..." to status panel 6.
    EXPECT_EQ(m_form->StatusPanelText(6), "Busy...");
    // The finished grid has 15 rows, rows 0 to 14, matching the rows checked after the login.
    ASSERT_TRUE(waitFor([this] { return grid().RowCount() == 15; }, LoginTimeoutMs));
    EXPECT_EQ(cell(0, 13), "AB08: 2");
    EXPECT_TRUE(m_dialogs.isEmpty()) << qPrintable(m_dialogs.join('|'));
}

TEST_F(SystemInformationSimTest, FeaturesFollowTheSoftwareVersion)
{
    struct Case
    {
        const char *pcs;
        bool sip;
        bool phonebook;
        bool wildcard;
        bool textReports;
    };
    // PCS03K turns off SIP, the LDAP phonebook and the wildcard action but keeps text reports;
    // PCS04G is the reverse; a name not in PCS form turns every feature on.
    const Case cases[] = {
        {"PCS03K", false, false, false, true},
        {"PCS04G", true, true, true, false},
        {"trunk_build_17", true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pcs);
        // Only the software section is given, so the rest of the installation is the simulator's
        // own.
        startLoggedIn(QByteArray("[software]\npcs=") + c.pcs + "\n");
        EXPECT_EQ(tabVisible("tsSip"), c.sip);
        EXPECT_EQ(tabVisible("tsLdapPhonebook"), c.phonebook);
        EXPECT_EQ(action("actSubscriptionsAllowedWildcard")->isVisible(), c.wildcard);
        EXPECT_EQ(action("actSaveConfigurationStatisticsAsTxt")->isVisible(), c.textReports);
        // Window and simulator are ended before the next case, since startLoggedIn makes a new
        // window and starts the simulator again.
        m_form.reset();
        m_sim.stop();
    }
}

} // namespace
