// The difference view: its filters and the CSV of the rows it shows.
#include "widgets/ConfigDiffForm.h"
#include "data/ConfigDiffModel.h"

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

std::vector<TConfigDifference> Differences()
{
    // Each difference holds a path, a setting name, the file value, the other side's value and a
    // read-only flag. One difference is read-only and one is a password.
    return {{"rfp/4", "band", 2, 1, false},
            {"system/prefix", "prefix", "9", "0", false},
            {"user/7", "authenticationPassword", "new", "old", false},
            {"shelf/1", "softwarePcs", "PCS03A", "PCS04G", true}};
}

TEST(ConfigDiffFormTest, FiltersBySettingAndReadOnlyAndExportsWhatItShows)
{
    TConfigDiffModel model;
    // The tester checks the model's consistency while it changes and reports problems as warnings
    // instead of failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // The second argument names the other side, and it appears as the CSV column header Server.
    model.SetDifferences(Differences(), "Server");
    ASSERT_EQ(model.rowCount(), 4);
    // The password never shows.
    EXPECT_EQ(model.index(2, TConfigDiffModel::FileColumn).data().toString(), "********");
    EXPECT_EQ(model.index(3, TConfigDiffModel::SettingColumn).data().toString(),
              "shelf/1.softwarePcs (read-only)");

    TConfigDiffForm form(model, "Compare", false);
    EXPECT_EQ(form.VisibleRows(), 4);
    // In name order, as the view shows them.
    QStringList settings;
    for (const QByteArray &line : form.VisibleCsv().split('\n').mid(1, 4))
        settings << QString::fromUtf8(line.left(line.indexOf(',')));
    EXPECT_EQ(settings,
              (QStringList {"rfp/4.band", "shelf/1.softwarePcs", "system/prefix.prefix",
                            "user/7.authenticationPassword"}));
    // Hiding read-only rows drops the shelf row. The filter ignores case, so PREFIX still finds
    // system/prefix.prefix.
    form.SetShowReadOnly(false);
    EXPECT_EQ(form.VisibleRows(), 3);
    form.SetFilterText("PREFIX");
    EXPECT_EQ(form.VisibleRows(), 1);
    EXPECT_EQ(QString::fromUtf8(form.VisibleCsv()),
              "Setting,File,Server,Read-only\r\nsystem/prefix.prefix,9,0,no\r\n");
    form.SetFilterText("");
    form.SetShowReadOnly(true);
    // The header plus four rows give five CRLF line ends, and the password's file value stays
    // masked in the CSV as well.
    EXPECT_EQ(form.VisibleCsv().count("\r\n"), 5);
    EXPECT_FALSE(form.VisibleCsv().contains("new"));
    // With the last constructor argument false, no Apply button is built.
    EXPECT_EQ(form.findChild<QPushButton *>("btnApply"), nullptr);
}

TEST(ConfigDiffFormTest, ApplyIsOfferedOnlyWhenAsked)
{
    TConfigDiffModel model;
    model.SetDifferences(Differences(), "Server");
    TConfigDiffForm form(model, "Apply", true);
    QSignalSpy apply(&form, &TConfigDiffForm::applyRequested);
    auto *button = form.findChild<QPushButton *>("btnApply");
    ASSERT_NE(button, nullptr);
    // The button emits applyRequested once per click.
    button->click();
    EXPECT_EQ(apply.count(), 1);
}

} // namespace
