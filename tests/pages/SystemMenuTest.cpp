// The system actions of the main menu against the simulator's handlers:
// each sends its request, the check marks follow the server's confirms, and
// the actions that change much ask first.
#include "pages/SystemMenu.h"
#include "PageSimHost.h"
#include "WaitFor.h"
#include "data/FeatureSwitches.h"
#include "pages/ConfigurationReportMenu.h"
#include "pages/RfpUpdateForm.h"
#include "widgets/SelectPpRangeForm.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Event families used by the system requests and by the RFP reports.
constexpr std::uint8_t SystemOptions = 0x24;
constexpr std::uint8_t RfpManagement = 0x30;

// Builds an NDU: event, sub-event, the data length as two bytes with the low byte first, then the
// data. For example, 300 bytes of data give the length bytes 0x2C and 0x01.
QByteArray Ndu(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data)
{
    QByteArray ndu;
    ndu.append(char(event)).append(char(subEvent));
    ndu.append(char(data.size() & 0xFF)).append(char(data.size() >> 8));
    return ndu + data;
}

// The data of the requests of this sub-event, in hex.
QByteArrayList DataOf(const PageSimHost &host, std::uint8_t subEvent)
{
    QByteArrayList data;
    // Strips the four header bytes so each entry holds only request data. An empty request shows
    // as an empty entry, as the call-block state request does.
    for (const QByteArray &ndu : host.SentOf(SystemOptions, subEvent))
        data << ndu.mid(4).toHex();
    return data;
}

class SystemMenuTest : public ::testing::Test
{
protected:
    void settle()
    {
        // The predicate never holds, so this runs the event loop for the whole 30 ms wait and lets
        // the simulator's answers arrive.
        waitFor([] { return false; }, 30);
    }
    QAction *action(const char *name) const
    {
        // Looks the action up by object name under the window. A missing name is recorded as a
        // test failure.
        auto *found = window.findChild<QAction *>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Which of the actions are checked, as a string of 0 and 1.
    QString checks(std::initializer_list<const char *> names) const
    {
        QString marks;
        // For example, "100" means only the first name is checked.
        for (const char *name : names)
            marks += action(name)->isChecked() ? '1' : '0';
        return marks;
    }
    void answer(QMessageBox::StandardButton button)
    {
        // Ends the menu's pending question with the given button, as a click would, then lets the
        // answers to whatever that sent come back.
        ASSERT_NE(menu.Question(), nullptr);
        EXPECT_TRUE(menu.Question()->isVisible());
        menu.Question()->done(button);
        settle();
    }

    PageSimHost host;
    QWidget window;
    QMenu system;
    QMenu settings;
    // Declared after host, window and both menus, so it is built after everything it uses.
    TSystemMenu menu {host, &window, &system, &settings};
};

TEST_F(SystemMenuTest, SubscriptionsAreWrittenThenReadBackForTheCheckMarks)
{
    // The expected strings here hold at most one 1: the three modes exclude each other.
    const auto marks = [this] {
        return checks(
            {"actSubscriptionsAllowed", "actSubscriptionsDisallowed", "actSubscriptionsAllowedWildcard"});
    };
    action("actSubscriptionsAllowed")->trigger();
    // Unchecked until the server says so.
    EXPECT_EQ(marks(), "000");
    // The write carries the mode as one letter, 0x41 for 'A'. A 0x3E request follows at once,
    // before any answer has arrived.
    EXPECT_EQ(DataOf(host, 0x20), QByteArrayList {"41"});
    EXPECT_EQ(host.SentOf(SystemOptions, 0x3E).size(), 1);
    settle();
    // Once the answers are in, the simulator's model holds the mode and the mark follows it.
    EXPECT_EQ(host.model.subscriptionMode, 'A');
    EXPECT_EQ(marks(), "100");

    action("actSubscriptionsDisallowed")->trigger();
    // A new write leaves the old mark until its confirm arrives.
    EXPECT_EQ(marks(), "100");
    settle();
    EXPECT_EQ(marks(), "010");

    // A mode the menu does not know changes nothing.
    host.Deliver(Ndu(SystemOptions, 0x3F, "X"));
    // The mark from the last confirm stays.
    EXPECT_EQ(marks(), "010");
}

TEST_F(SystemMenuTest, TheWildcardIsSentOnlyOnceConfirmed)
{
    action("actSubscriptionsAllowedWildcard")->trigger();
    // Triggering only raises the question; nothing is checked yet.
    EXPECT_FALSE(action("actSubscriptionsAllowedWildcard")->isChecked());
    answer(QMessageBox::Cancel);
    // Cancel sends nothing at all, not even the read request.
    EXPECT_TRUE(host.sent.isEmpty());

    action("actSubscriptionsAllowedWildcard")->trigger();
    answer(QMessageBox::Ok);
    // Only after Ok is the write for 'W', 0x57, sent.
    EXPECT_EQ(DataOf(host, 0x20), QByteArrayList {"57"});
    EXPECT_EQ(host.model.subscriptionMode, 'W');
    EXPECT_TRUE(action("actSubscriptionsAllowedWildcard")->isChecked());
}

TEST_F(SystemMenuTest, RestartWarnsAndSendsOnlyOnOk)
{
    action("actRestart")->trigger();
    EXPECT_EQ(menu.Question()->text(),
              "All outgoing calls are dropped and the system is restarted! Do you wish to continue?");
    answer(QMessageBox::Cancel);
    EXPECT_TRUE(host.sent.isEmpty());

    action("actRestart")->trigger();
    answer(QMessageBox::Ok);
    // Ok sends one 0x31 request, reports the restart once, and the simulator counts it.
    EXPECT_EQ(host.SentOf(SystemOptions, 0x31).size(), 1);
    EXPECT_EQ(host.statusMessages, QStringList {"Restarting system"});
    EXPECT_EQ(host.model.restarts, 1);
}

TEST_F(SystemMenuTest, FeaturesShowTheEntriesAndAskForTheirStates)
{
    struct Case
    {
        const char *version;
        bool wildcard;
        bool ppToPp;
        bool callBlock;
    };
    // Each version has what the one above it has, plus more. PCS03K adds PP-to-PP messaging,
    // PCS03N adds call block, and PCS04G adds the wildcard and the RFP flash load.
    const Case cases[] = {
        {"PCS03A", false, false, false},
        {"PCS03K", false, true, false},
        {"PCS03N", false, true, true},
        {"PCS04G", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // Cleared for each case so DataOf sees only what this ApplyFeatures sent.
        host.sent.clear();
        menu.ApplyFeatures(TFeatureSwitches::For(c.version));
        EXPECT_EQ(action("actSubscriptionsAllowedWildcard")->isVisible(), c.wildcard);
        EXPECT_EQ(action("actLoadRfpFlash")->isVisible(), c.wildcard);
        EXPECT_EQ(settings.findChild<QMenu *>("mnuPp2PpMessaging")->menuAction()->isVisible(), c.ppToPp);
        EXPECT_EQ(settings.findChild<QMenu *>("mnuCallBlock")->menuAction()->isVisible(), c.callBlock);
        // A shown entry also asks for its state at once: PP-to-PP with one 0x96 request, and call
        // block with one empty 0x4C request. Hidden entries ask nothing.
        EXPECT_EQ(DataOf(host, 0x96), c.ppToPp ? QByteArrayList {"73746174757300"} : QByteArrayList {});
        EXPECT_EQ(DataOf(host, 0x4C), c.callBlock ? QByteArrayList {""} : QByteArrayList {});
    }
}

TEST_F(SystemMenuTest, LoadRfpFlashOpensOneRfpUpdateWindowUntilItIsClosed)
{
    menu.ApplyFeatures(TFeatureSwitches::For("PCS04G"));
    ASSERT_TRUE(action("actLoadRfpFlash")->isEnabled());
    host.sent.clear();
    action("actLoadRfpFlash")->trigger();
    // The QPointer turns null when the form is deleted, which the close check below relies on.
    QPointer<TRfpUpdateForm> form = menu.RfpUpdate();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "RFP Update");
    // The RFP list and both generations' software descriptions.
    EXPECT_EQ(host.SentOf(SystemOptions, 0x48).size(), 1);
    // Two RFP management 0x46 requests go out, one per generation, with data 04 and 05.
    QByteArrayList generations;
    for (const QByteArray &ndu : host.SentOf(RfpManagement, 0x46))
        generations << ndu.mid(4).toHex();
    EXPECT_EQ(generations, (QByteArrayList {"04", "05"}));
    settle();
    // After the answers the label holds the simulator's RFP5 description.
    EXPECT_EQ(form->findChild<QLabel *>("lblRfpSwText")->text(), "RFP5 software 3.10");

    action("actLoadRfpFlash")->trigger();
    EXPECT_EQ(menu.RfpUpdate(), form.data()) << "shown again, not created again";
    EXPECT_EQ(host.SentOf(SystemOptions, 0x48).size(), 1);

    form->close();
    // Closing deletes the form and the menu forgets it. The next trigger builds a new form and
    // asks for the RFP list again, hence two 0x48 requests.
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }));
    EXPECT_EQ(menu.RfpUpdate(), nullptr);
    action("actLoadRfpFlash")->trigger();
    EXPECT_NE(menu.RfpUpdate(), nullptr);
    EXPECT_EQ(host.SentOf(SystemOptions, 0x48).size(), 2);
}

TEST_F(SystemMenuTest, PpToPpMessagingFollowsTheServer)
{
    const auto marks = [this] { return checks({"actPp2PpMessagingEnabled", "actPp2PpMessagingDisabled"}); };
    menu.ApplyFeatures(TFeatureSwitches::For("PCS04G"));
    settle();
    // The state request sent on applying the features is answered as disabled, so only the second
    // mark is set.
    EXPECT_EQ(marks(), "01");

    action("actPp2PpMessagingEnabled")->trigger();
    // The write names the new state as a text ended by its 0 byte.
    EXPECT_EQ(DataOf(host, 0x96).last(), "656e61626c6500");
    settle();
    EXPECT_TRUE(host.model.msfBetweenPp);
    EXPECT_EQ(marks(), "10");

    // A refused request leaves the marks.
    host.Deliver(Ndu(SystemOptions, 0x97, QByteArray("\x01", 1) + QByteArray("disable", 8)));
    // That confirm's first byte is 1, and it names the other state; the marks stay as they were.
    EXPECT_EQ(marks(), "10");
}

// A state the confirm does not name is asked for again, but only once per
// request started here: a server that never tells is not asked forever.
TEST_F(SystemMenuTest, AnUnknownPpToPpStateIsAskedForOncePerAction)
{
    host.muted = true;
    // A confirm with status byte 0 whose state text is neither known state.
    const QByteArray unknown = Ndu(SystemOptions, 0x97, QByteArray(1, '\0') + QByteArray("maybe", 6));
    action("actPp2PpMessagingDisabled")->trigger();
    host.Deliver(unknown);
    host.Deliver(unknown);
    host.Deliver(unknown);
    // Only the disable write and a single state request were sent, though three unknown confirms
    // came.
    EXPECT_EQ(DataOf(host, 0x96), (QByteArrayList {"64697361626c6500", "73746174757300"}));

    action("actPp2PpMessagingEnabled")->trigger();
    host.Deliver(unknown);
    // The new action allows one more ask: its write and one state request bring the count to four.
    EXPECT_EQ(DataOf(host, 0x96).size(), 4);
    EXPECT_EQ(DataOf(host, 0x96).last(), "73746174757300");
}

TEST_F(SystemMenuTest, CallBlockIsWrittenAndItsConfirmChecked)
{
    const auto marks = [this] {
        return checks({"actBlockStatus_NewCallsAllowed", "actBlockStatus_NewCallsBlocked"});
    };
    action("actBlockStatus_NewCallsBlocked")->trigger();
    // One data byte, 1 for blocked. No mark is set until the confirm.
    EXPECT_EQ(DataOf(host, 0x4C), QByteArrayList {"01"});
    EXPECT_EQ(marks(), "00");
    settle();
    EXPECT_EQ(host.model.callBlock, 1);
    EXPECT_EQ(marks(), "01");

    // A confirm value of 7 is out of range: the status bar says so and the marks stay.
    host.Deliver(Ndu(SystemOptions, 0x4D, QByteArray(1, '\x07')));
    EXPECT_EQ(host.statusMessages, QStringList {"BlockStatus: Value out of range!"});
    EXPECT_EQ(marks(), "01");
    host.Deliver(Ndu(SystemOptions, 0x4D, QByteArray(1, '\0')));
    // 0 moves the mark to the allowed action.
    EXPECT_EQ(marks(), "10");
}

TEST_F(SystemMenuTest, RfpReportsGoToTheTraceAndTheStatusBar)
{
    // RFP 5, status 1 (not present), "PCS09X".
    host.Deliver(Ndu(RfpManagement, 0x3D, QByteArray("\x05\x00\x01", 3) + QByteArray("PCS09X", 7)));
    // The report gives exactly one trace line.
    ASSERT_EQ(host.traceLines.size(), 1);
    EXPECT_TRUE(host.traceLines[0].startsWith("RFP: 5 - HW PCS: PCS09X (Error Code: "))
        << qPrintable(host.traceLines[0]);

    // Each entry holds a status byte, the RFP number in two bytes and a percentage, 0x28 being 40.
    const QByteArray progress[] = {
        QByteArray("\x00\x07\x00\x28", 4), // RFP 7 at 40 %
        QByteArray("\x01\x07\x00\x28", 4), // not a progress status
        QByteArray("\x00\xFF\xFF\x64", 4), // the end of the whole update
    };
    for (const QByteArray &data : progress)
        host.Deliver(Ndu(RfpManagement, 0x45, data));
    // Only the first entry became a status text. The status-1 entry and the 0xFFFF end entry show
    // nothing.
    EXPECT_EQ(host.statusMessages, QStringList {"RFP 7: 40%"});

    // The family's other sub-events are the jobs'.
    host.Deliver(Ndu(RfpManagement, 0x33, QByteArray("\x07\x00\x00\x01", 4)));
    // Delivering this report raises no guard report here.
    EXPECT_TRUE(host.guardReports.isEmpty()) << host.guardReports.join('|').toStdString();
}

class ConfigurationReportMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The chooser calls back at once with fileName, so an empty fileName acts as a cancelled
        // dialog. Each call counts as one dialog.
        menu.SetFileChooser([this](std::function<void(const QString &)> chosen) {
            ++fileDialogs;
            chosen(fileName);
        });
        // Each requested report is recorded as "file first-last", for example "/tmp/report.txt
        // 20-30".
        QObject::connect(&menu, &TConfigurationReportMenu::reportRequested,
                         [this](const QString &file, int first, int last) {
                             reports << QStringLiteral("%1 %2-%3").arg(file).arg(first).arg(last);
                         });
        QObject::connect(&menu, &TConfigurationReportMenu::logCollectionRequested, [this] { ++collections; });
    }

    PageSimHost host;
    QWidget window;
    QMenu file;
    QMenu report;
    TConfigurationReportMenu menu {host, &window, &file, &report};
    QString fileName = "/tmp/report.txt";
    int fileDialogs = 0;
    int collections = 0;
    QStringList reports;
};

TEST_F(ConfigurationReportMenuTest, TheActionsSitInBothMenusAndFollowTheFeatures)
{
    // Each of the two menus holds the same three actions.
    for (QMenu *menuOf : {&file, &report})
        EXPECT_EQ(menuOf->actions().size(), 3);
    // Under PCS03N both text reports are hidden, and the PC action asks for a log collection
    // rather than a report.
    menu.ApplyFeatures(TFeatureSwitches::For("PCS03N"));
    EXPECT_FALSE(menu.Action("actSaveConfigurationStatisticsAsTxt")->isVisible());
    EXPECT_FALSE(menu.Action("actSaveConfigurationStatisticsAsTxtInclPp")->isVisible());
    menu.Action("actSaveConfigurationStatisticsOnPc")->trigger();
    EXPECT_EQ(collections, 1);
    EXPECT_TRUE(reports.isEmpty());

    menu.ApplyFeatures(TFeatureSwitches::For("trunk_build_17"));
    EXPECT_TRUE(menu.Action("actSaveConfigurationStatisticsAsTxt")->isVisible());
    // PCS03M shows the report with PPs, though PCS03N above hid it.
    menu.ApplyFeatures(TFeatureSwitches::For("PCS03M"));
    EXPECT_TRUE(menu.Action("actSaveConfigurationStatisticsAsTxtInclPp")->isVisible());
}

TEST_F(ConfigurationReportMenuTest, WithoutPpsOnlyTheFileIsAsked)
{
    menu.Action("actSaveConfigurationStatisticsAsTxt")->trigger();
    // Without PPs the range is sent as 0-0.
    EXPECT_EQ(reports, QStringList {"/tmp/report.txt 0-0"});
    // A cancelled file dialog starts nothing.
    fileName.clear();
    menu.SaveAsText();
    // The second call still asked for a file, but the empty name started no report.
    EXPECT_EQ(fileDialogs, 2);
    EXPECT_EQ(reports.size(), 1);
}

TEST_F(ConfigurationReportMenuTest, WithPpsTheRangeComesFirst)
{
    menu.SetPpCount(250);
    menu.Action("actSaveConfigurationStatisticsAsTxtInclPp")->trigger();
    TSelectPpRangeForm *range = menu.RangeForm();
    ASSERT_NE(range, nullptr);
    EXPECT_TRUE(range->isVisible());
    EXPECT_EQ(range->windowTitle(), "Select PP Range");
    // With 250 PPs the range form comes first, preset to 1 through 250, before any file dialog.
    EXPECT_EQ(range->FirstPpid(), 1);
    EXPECT_EQ(range->LastPpid(), 250);
    EXPECT_EQ(fileDialogs, 0);
    range->FirstEdit()->setValue(20);
    range->LastEdit()->setValue(30);
    range->reject();
    // Rejecting the range ends the save without asking for a file.
    EXPECT_EQ(fileDialogs, 0);

    menu.SaveAsTextWithPps();
    range->FirstEdit()->setValue(20);
    range->LastEdit()->setValue(30);
    range->accept();
    // The same form opens again; accepting 20 through 30 asks for the file and requests that
    // range.
    EXPECT_EQ(reports, QStringList {"/tmp/report.txt 20-30"});
}

TEST_F(ConfigurationReportMenuTest, OnPcAsksWhetherToIncludePps)
{
    menu.ApplyFeatures(TFeatureSwitches::For("PCS03K"));
    // With PCS03K the PC action asks about PP data instead of requesting a log collection.
    menu.SaveOnPc();
    ASSERT_NE(menu.Question(), nullptr);
    EXPECT_EQ(menu.Question()->text(), "Include PP data?");
    menu.Question()->done(QMessageBox::No);
    // No gives the 0-0 report at once.
    EXPECT_EQ(reports, QStringList {"/tmp/report.txt 0-0"});

    menu.SaveOnPc();
    menu.Question()->done(QMessageBox::Yes);
    ASSERT_NE(menu.RangeForm(), nullptr);
    EXPECT_TRUE(menu.RangeForm()->isVisible());
    // Yes shows the range form and still requests no log collection.
    EXPECT_EQ(collections, 0);
}

TEST(SelectPpRangeFormTest, TheEndsStayInOrderWithinOneTo4095)
{
    TSelectPpRangeForm form;
    form.Preset(5000);
    // Preset clamps the last PPID into 1 to 4095: 5000 becomes 4095, and 0 becomes 1.
    EXPECT_EQ(form.LastPpid(), 4095);
    form.Preset(0);
    EXPECT_EQ(form.LastPpid(), 1);
    form.Preset(100);
    form.FirstEdit()->setValue(150);
    // Raising the first above the last drags the last up to 150; lowering the last below the first
    // drags the first down to 40.
    EXPECT_EQ(form.LastPpid(), 150);
    form.LastEdit()->setValue(40);
    EXPECT_EQ(form.FirstPpid(), 40);
    form.FirstEdit()->setValue(9999);
    // 9999 is clamped to 4095, and the last follows it.
    EXPECT_EQ(form.FirstPpid(), 4095);
    EXPECT_EQ(form.LastPpid(), 4095);
}

} // namespace
