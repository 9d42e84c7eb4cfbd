// The window's comforts on their own: copy and CSV export of a grid, the
// remembered dialog places and folders, the connection indicator, the
// recent-connections menu, the jobs panel and the status history view.
#include "foundation/StatusHistory.h"
#include "session/RunningJobs.h"
#include "settings/RememberedFolders.h"
#include "settings/SettingsFile.h"
#include "widgets/ConnectionIndicator.h"
#include "widgets/DialogMemory.h"
#include "widgets/GridExport.h"
#include "widgets/JobsPanel.h"
#include "widgets/RecentConnectionsMenu.h"
#include "widgets/StatusHistoryView.h"

#include "ReadFile.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A grid whose texts need quoting: commas, quotes and a line break.
class GridExportTest : public ::testing::Test
{
protected:
    // The helper is attached after the model is set on the view. Its error callback appends each
    // message to errors so that a test can count the reports.
    GridExportTest()
    {
        model.setHorizontalHeaderLabels({"Name", "Note, short", "Count"});
        const QList<QStringList> rows {
            {"Smith, Anna", "said \"hi\"", "1"},
            {"Bob", "two\nlines", "22"},
            {"Eve", "", "333"},
        };
        for (const QStringList &row : rows) {
            QList<QStandardItem *> items;
            for (const QString &text : row)
                items << new QStandardItem(text);
            model.appendRow(items);
        }
        view.setModel(&model);
        grid = TGridExport::Attach(view, [this](const QString &text) { errors << text; });
    }

    // The model is declared before the view, so the view is destroyed first and never outlives the
    // model it shows.
    QStandardItemModel model;
    QTableView view;
    // Set by Attach in the constructor. A later Attach on the same view returns this same pointer.
    TGridExport *grid = nullptr;
    QStringList errors;
    QTemporaryDir dir;
};

TEST_F(GridExportTest, ExportWritesHeadersAndQuotesFieldsThatNeedIt)
{
    // The injected chooser ignores the parent, caption and filter and returns a name without an
    // extension, so ExportAs runs without opening a dialog.
    grid->SetFileChooser(
        [this](QWidget *, const QString &, const QString &) { return dir.filePath("grid"); });
    // The expected file starts with a header row and ends each line with CRLF. A field is quoted
    // only when it holds a comma, a quote or a line break, with inner quotes doubled, and the
    // empty note of Eve stays an empty field.
    grid->ExportAs();
    // The extension is added when the name has none.
    EXPECT_EQ(ReadFile(dir.filePath("grid.csv")),
              "Name,\"Note, short\",Count\r\n"
              "\"Smith, Anna\",\"said \"\"hi\"\"\",1\r\n"
              "Bob,\"two\nlines\",22\r\n"
              "Eve,,333\r\n");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(GridExportTest, CopyTakesTheSelectedCellsOrElseTheWholeGrid)
{
    // Clearing first proves that the text compared comes from this Copy call.
    QApplication::clipboard()->clear();
    // With no selection Copy takes every row with the same quoting as export, but without the
    // header line.
    grid->Copy();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "\"Smith, Anna\",\"said \"\"hi\"\"\",1\r\nBob,\"two\nlines\",22\r\nEve,,333\r\n");

    // Cells of two rows in different columns: the rows line up by column.
    auto *selection = view.selectionModel();
    selection->select(model.index(0, 0), QItemSelectionModel::Select);
    selection->select(model.index(2, 2), QItemSelectionModel::Select);
    // Only the columns holding a selected cell appear, so column 1 is left out. A cell of such a
    // column that is not selected in its row is written empty: row 0 gives the name then nothing,
    // and row 2 gives nothing then 333.
    EXPECT_EQ(grid->SelectionCsv(), "\"Smith, Anna\",\r\n,333\r\n");

    // Ctrl+C on the grid copies the selection.
    view.show();
    view.activateWindow();
    // The shortcut only reaches the view once its window is active and the view has focus, so the
    // test waits for activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "\"Smith, Anna\",\r\n,333\r\n");
}

TEST_F(GridExportTest, AFailedWriteIsReportedAndKeepsThePreviousFile)
{
    // A file with known contents that sits in the same folder as the failed target.
    const QString target = dir.filePath("kept.csv");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // A folder that does not exist: nothing can be written there.
    EXPECT_FALSE(grid->ExportTo(dir.filePath("no/such/folder/x.csv")));
    ASSERT_EQ(errors.size(), 1);
    // The message names the full path it tried and is followed by a reason after the colon.
    EXPECT_TRUE(errors.front().startsWith("Could not write " + dir.filePath("no/such/folder/x.csv") + ": "))
        << qPrintable(errors.front());
    EXPECT_EQ(ReadFile(target), "old");
}

TEST_F(GridExportTest, AttachingTwiceKeepsOneHelperAndGridsBelowAWidgetAreFound)
{
    // A second Attach on the same view returns the helper it already has instead of making
    // another, even with a null callback.
    EXPECT_EQ(TGridExport::Attach(view, nullptr), grid);
    EXPECT_EQ(TGridExport::Of(view), grid);

    QWidget page;
    auto *first = new QTableView(&page);
    auto *nested = new QTableView(new QWidget(&page));
    auto *choice = new QComboBox(&page);
    // AttachAll reaches tables at any depth below the page: the direct child and the one under an
    // inner widget both get a helper.
    TGridExport::AttachAll(page, nullptr);
    EXPECT_NE(TGridExport::Of(*first), nullptr);
    EXPECT_NE(TGridExport::Of(*nested), nullptr);
    // The popup list of the combo box gets no helper.
    EXPECT_EQ(TGridExport::Of(*choice->view()), nullptr);

    QMenu menu;
    menu.addAction("Own entry");
    // AddActions appends after any entries already present: a separator, which shows as empty
    // text, then Copy and Export as CSV.
    grid->AddActions(menu);
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << action->text();
    EXPECT_EQ(texts, (QStringList {"Own entry", "", "Copy", "Export as CSV..."}));
}

class DialogMemoryTest : public ::testing::Test
{
protected:
    // The filter is application-wide, so the memory sees every dialog. It is removed in the
    // destructor body, which runs before the member memory is destroyed.
    DialogMemoryTest() { qApp->installEventFilter(&memory); }
    ~DialogMemoryTest() override { qApp->removeEventFilter(&memory); }

    QTemporaryDir dir;
    // Members initialise in declaration order, so dir exists before this path is built from it and
    // before memory reads the path.
    const QString settingsFileName = dir.filePath("halvo.ini");
    TDialogMemory memory {settingsFileName};
};

TEST_F(DialogMemoryTest, ADialogOpensWithTheSizeAndPlaceItWasClosedWith)
{
    {
        QDialog dialog;
        dialog.setObjectName("SomeForm");
        dialog.show();
        // Resized and moved after show, so the saved values are those the dialog had when closed.
        dialog.resize(321, 234);
        dialog.move(40, 50);
        // Closing writes the geometry under a section named from the object name. The dialog is
        // destroyed when the block ends, before the file is read back.
        dialog.close();
    }
    const TSettingsFile settings(settingsFileName);
    EXPECT_EQ(settings.ReadInteger("Dialog SomeForm", "Width", 0), 321);
    EXPECT_EQ(settings.ReadInteger("Dialog SomeForm", "Height", 0), 234);

    // A new dialog with the same object name takes the saved size and position when it is first
    // shown.
    QDialog reopened;
    reopened.setObjectName("SomeForm");
    reopened.show();
    EXPECT_EQ(reopened.size(), QSize(321, 234));
    EXPECT_EQ(reopened.pos(), QPoint(40, 50));
    // Moved while open, shown again: where the user put it, not the file's.
    reopened.hide();
    reopened.move(60, 70);
    reopened.show();
    EXPECT_EQ(reopened.pos(), QPoint(60, 70));
}

TEST_F(DialogMemoryTest, FixedSizeUnnamedAndStayOnTopDialogsAreLeftAlone)
{
    QDialog fixed;
    fixed.setObjectName("FixedForm");
    fixed.setFixedSize(200, 100);
    QDialog unnamed;
    QDialog onTop(nullptr, Qt::WindowStaysOnTopHint);
    onTop.setObjectName("WaitLike");
    // Each skipped kind is shown and closed so that a write, if one happened, would leave a
    // section behind.
    for (QDialog *dialog : {&fixed, &unnamed, &onTop}) {
        EXPECT_FALSE(TDialogMemory::IsRemembered(*dialog));
        dialog->show();
        dialog->close();
    }
    QDialog named;
    named.setObjectName("Resizable");
    // A named, resizable dialog counts as remembered even before it is shown.
    EXPECT_TRUE(TDialogMemory::IsRemembered(named));
    const TSettingsFile settings(settingsFileName);
    // Only the named skipped dialogs can be looked up by section, because the unnamed one has no
    // name to form a section from.
    EXPECT_FALSE(settings.SectionExists("Dialog FixedForm"));
    EXPECT_FALSE(settings.SectionExists("Dialog WaitLike"));
}

TEST_F(DialogMemoryTest, AFileDialogOpensInTheFolderLastChosenForItsKind)
{
    // The folder must exist so that a later file dialog can open in it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("csv-files"));
    const QString csvFolder = QDir::cleanPath(dir.filePath("csv-files"));

    QFileDialog save(nullptr, "Export", QString(), "CSV file (*.csv)");
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    // KindOf reduces the name filter to its extension, giving csv here.
    EXPECT_EQ(TDialogMemory::KindOf(save), "csv");
    save.show();
    save.selectFile(csvFolder + "/users.csv");
    // Invoking accept directly finishes the dialog as if Save were pressed, and the memory stores
    // the selected file's folder under the csv kind.
    QMetaObject::invokeMethod(&save, "accept", Qt::DirectConnection);
    EXPECT_EQ(RememberedFolders::Folder(TSettingsFile(settingsFileName), "csv"), csvFolder);

    // The next CSV dialog opens there, a backup dialog where backups were
    // chosen last, though Qt itself would offer the folder used last.
    ASSERT_TRUE(QDir(dir.path()).mkpath("backups"));
    const QString backupFolder = QDir::cleanPath(dir.filePath("backups"));
    {
        TSettingsFile settings(settingsFileName);
        // Remember takes a file path and keeps its folder under the udb,txt kind. Saving makes it
        // visible to the dialogs below.
        RememberedFolders::Remember(settings, "udb,txt", backupFolder + "/old.udb");
        ASSERT_TRUE(settings.Save());
    }
    QFileDialog next(nullptr, "Export", QString(), "CSV file (*.csv)");
    next.setOption(QFileDialog::DontUseNativeDialog);
    next.show();
    // Opens in the csv folder, even though the backup folder was the last one stored.
    EXPECT_EQ(next.directory().absolutePath(), csvFolder);
    next.reject();
    QFileDialog other(nullptr, "Backup", QString(), "Backup (*.udb);;Text (*.txt *.TXT)");
    other.setOption(QFileDialog::DontUseNativeDialog);
    // Both filters' extensions give the kind, with *.txt and *.TXT counted once, so this key
    // matches the one stored above.
    EXPECT_EQ(TDialogMemory::KindOf(other), "udb,txt");
    other.show();
    EXPECT_EQ(other.directory().absolutePath(), backupFolder);
    other.reject();
    QFileDialog csvAgain(nullptr, "Export", QString(), "CSV file (*.csv)");
    csvAgain.setOption(QFileDialog::DontUseNativeDialog);
    csvAgain.show();
    EXPECT_EQ(csvAgain.directory().absolutePath(), csvFolder);
    csvAgain.reject();

    // A caller's own folder wins.
    QFileDialog preset(nullptr, "Export", dir.path(), "CSV file (*.csv)");
    preset.setOption(QFileDialog::DontUseNativeDialog);
    preset.show();
    EXPECT_EQ(preset.directory().absolutePath(), QDir(dir.path()).absolutePath());
    preset.reject();
}

TEST(ConnectionIndicatorTest, EveryStateShowsOneOfThreeLevels)
{
    using State = TConnectionController::State;
    using Level = TConnectionIndicator::Level;
    // Every controller state maps to one of three levels. Connecting covers all states between
    // disconnected and ready, including TestFailed and Closing.
    const std::pair<State, Level> cases[] = {
        {State::Disconnected, Level::Disconnected}, {State::Offline, Level::Disconnected},
        {State::Connecting, Level::Connecting},     {State::Dialing, Level::Connecting},
        {State::Testing, Level::Connecting},        {State::LoggingIn, Level::Connecting},
        {State::TestFailed, Level::Connecting},     {State::Reconnecting, Level::Connecting},
        {State::Closing, Level::Connecting},        {State::Ready, Level::LoggedIn},
    };
    TConnectionIndicator indicator;
    for (const auto &[state, level] : cases) {
        // Prints the state's number with any failure in the loop.
        SCOPED_TRACE(int(state));
        indicator.SetState(state);
        EXPECT_EQ(indicator.CurrentLevel(), level);
        // The indicator text carries both the level's words and its colour name, so it can be
        // checked with contains.
        EXPECT_TRUE(indicator.text().contains(TConnectionIndicator::Text(level)));
        EXPECT_TRUE(indicator.text().contains(TConnectionIndicator::Colour(level).name()));
    }
    // Three colours, one per level.
    EXPECT_NE(TConnectionIndicator::Colour(Level::Disconnected),
              TConnectionIndicator::Colour(Level::Connecting));
    EXPECT_NE(TConnectionIndicator::Colour(Level::Connecting), TConnectionIndicator::Colour(Level::LoggedIn));
}

TEST(RecentConnectionsMenuTest, OneNumberedEntryPerNameThatConnectsIt)
{
    TRecentConnectionsMenu menu;
    // With no names the menu starts disabled.
    EXPECT_FALSE(menu.isEnabled());
    menu.SetNames({"Lab & Test", "Office"});
    EXPECT_TRUE(menu.isEnabled());
    ASSERT_EQ(menu.actions().size(), 2);
    // The ampersand is doubled so that the menu shows it literally instead of reading it as a
    // shortcut marker, and each entry gets a numbered &1, &2 mnemonic.
    EXPECT_EQ(menu.actions()[0]->text(), "&1 Lab && Test");
    EXPECT_EQ(menu.actions()[1]->text(), "&2 Office");
    QSignalSpy chosen(&menu, &TRecentConnectionsMenu::connectionChosen);
    menu.actions()[0]->trigger();
    ASSERT_EQ(chosen.count(), 1);
    // The signal carries the original name with a single ampersand.
    EXPECT_EQ(chosen.front().front().toString(), "Lab & Test");
    // An empty list removes every entry.
    menu.SetNames({});
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST(JobsPanelTest, CancelActsOnTheSelectedJobAndNotOnTheCommunicationTest)
{
    TRunningJobs jobs;
    TJobsPanel panel(jobs);
    auto *cancel = panel.findChild<QPushButton *>("bbtnCancelJob");
    ASSERT_NE(cancel, nullptr);
    QSignalSpy asked(&jobs, &TRunningJobs::cancelRequested);
    // Cancel starts disabled while there are no jobs.
    EXPECT_FALSE(cancel->isEnabled());

    // A single job is selected by itself.
    jobs.Started(int(TJobKind::StartupTest));
    // The only job is selected without any click.
    EXPECT_EQ(panel.SelectedRow(), 0);
    // The startup communication test cannot be cancelled, so Cancel stays off even with its row
    // selected.
    EXPECT_FALSE(cancel->isEnabled());

    jobs.Started(int(TJobKind::User));
    // Row 1 is the user job, the second one started.
    panel.View()->selectRow(1);
    ASSERT_TRUE(cancel->isEnabled());
    cancel->click();
    ASSERT_EQ(asked.count(), 1);
    // The request carries the kind of the selected job.
    EXPECT_EQ(asked.front().front().value<TJobKind>(), TJobKind::User);

    jobs.Clear();
    // Clearing the jobs leaves nothing selected, so Cancel turns off again.
    EXPECT_FALSE(cancel->isEnabled());
}

TEST(StatusHistoryViewTest, ShowsEachMessageWithItsTimeAndCopiesThemAll)
{
    // Capacity 2: a third message pushes out the oldest.
    TStatusHistory history(2);
    const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5));
    history.Add("before the view", time);
    TStatusHistoryView view(history);
    history.Add("after it", time.addSecs(1));
    // Entries added both before and after the view was built appear, each as the time, two spaces
    // and the message, joined by newlines.
    EXPECT_EQ(view.Text(), "2026-01-02 03:04:05  before the view\n2026-01-02 03:04:06  after it");
    // Bounded as the history is.
    history.Add("third", time.addSecs(2));
    EXPECT_EQ(view.Text(), "2026-01-02 03:04:06  after it\n2026-01-02 03:04:07  third");

    view.CopyAll();
    EXPECT_EQ(QApplication::clipboard()->text(), history.Text());
    // The clear button empties the view.
    view.findChild<QPushButton *>("bbtnClearHistory")->click();
    EXPECT_TRUE(view.Text().isEmpty());
}

} // namespace
