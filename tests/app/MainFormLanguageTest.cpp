// The language follows the usual locale variables: the same main window
// built under German and under English shows its menus and pages in each.
#include "AppTestSupport.h"
#include "UseLanguage.h"
#include "data/RegistrationModel.h"
#include "foundation/Translation.h"

#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

QStringList Captions(const TMainForm &form)
{
    QStringList captions;
    for (const QAction *menu : form.menuBar()->actions())
        captions << menu->text();
    const auto *pages = form.findChild<QTabWidget *>("PageControl");
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    // Texts kept in tables and translated where they are shown: a users
    // grid header and the regions offered for an RFP.
    const auto *users = form.findChild<QTableView *>("esgRegistration");
    captions << users->model()->headerData(TRegistrationModel::ColPpPartNumber, Qt::Horizontal).toString();
    for (const QAction *region : form.findChild<QMenu *>("mnuRegion")->actions())
        captions << region->text();
    return captions;
}

QStringList CaptionsIn(const char *language)
{
    UseLanguage(language);
    TempDataHome home;
    TCommandLineSwitches switches;
    switches.SkipWelcome = true;
    const TMainForm form(switches, FastTimings());
    return Captions(form);
}

TEST(MainFormLanguageTest, MenusAndPagesFollowTheLanguage)
{
    const QStringList german = CaptionsIn("de");
    const QStringList english = CaptionsIn("en");
    unsetenv("LANGUAGE");

    for (const char *caption :
         {"&File", "&Settings", "&Help", "System Configuration", "Users", "PP Part Number", "Europe", "USA"})
        EXPECT_TRUE(english.contains(caption)) << caption << " in " << qPrintable(english.join('|'));
    for (const char *caption : {"&Datei", "&Einstellungen", "&Hilfe", "Systemkonfiguration", "Teilnehmer",
                                "PP-Teilenummer", "Europa", "Südamerika"})
        EXPECT_TRUE(german.contains(QString::fromUtf8(caption)))
            << caption << " in " << qPrintable(german.join('|'));
    EXPECT_EQ(german.size(), english.size());
}

} // namespace
