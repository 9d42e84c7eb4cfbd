/*
 * Tests the startup form, which fills a progress bar on a timer and ends with a result, and the
 * wait form, whose width follows its message. The tick interval sets how fast the bar fills: 0
 * runs it out at once, while 60000 keeps it still while a test acts. Actions on a modal form are
 * queued with WhenModal before exec() starts.
 */
#include "widgets/StartupForm.h"
#include "ModalDriver.h"
#include "widgets/WaitForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(StartupFormTest, ContinuesWhenTheBarIsFull)
{
    TStartupForm form;
    form.SetTickInterval(0);
    // With ticks of 0 ms the bar fills without help, and exec() returns with Continue.
    form.exec();
    EXPECT_EQ(form.StartupResult(), TStartupForm::Continue);
    EXPECT_EQ(Child<QProgressBar>(&form, "ProgressBar")->value(), TStartupForm::ProgressSteps);
}

TEST(StartupFormTest, EscIsIgnoredAtFirst)
{
    TStartupForm form;
    form.SetTickInterval(60000);
    // An Esc pressed within the first 150 ms is ignored; after the 200 ms wait it closes the form,
    // still with Continue.
    form.SetEscGuard(150);
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    QTest::qWait(200);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.StartupResult(), TStartupForm::Continue);
}

TEST(StartupFormTest, ButtonAndCloseResults)
{
    TStartupForm form;
    form.SetTickInterval(60000);
    WhenModal([](QWidget *w) { Child<QPushButton>(w, "btnChangeCommunicationsConfiguration")->click(); });
    form.exec();
    EXPECT_EQ(form.StartupResult(), TStartupForm::ChangeConfiguration);

    TStartupForm closed;
    closed.SetTickInterval(60000);
    WhenModal([](QWidget *w) { w->close(); });
    closed.exec();
    EXPECT_EQ(closed.StartupResult(), TStartupForm::ClosedByUser);
    // Closed before any tick, the bar is still at 0.
    EXPECT_EQ(Child<QProgressBar>(&closed, "ProgressBar")->value(), 0);
}

TEST(StartupFormTest, InfoLinesSetTheHeight)
{
    TStartupForm form;
    form.SetInfo("COM1 (Null Modem Cable)", "Office");
    auto *name = Child<QLabel>(&form, "lblName");
    auto *device = Child<QLabel>(&form, "lblDevice");
    EXPECT_FALSE(name->isHidden());
    EXPECT_EQ(device->y(), name->geometry().bottom() + 1 + TStartupForm::LineGap);
    EXPECT_EQ(form.height(), device->geometry().bottom() + 1 + TStartupForm::LineGap);
    EXPECT_NEAR(name->geometry().center().x(), form.width() / 2, 1);

    // An empty second text hides lblName, and lblDevice moves up to InfoGap below the progress
    // bar.
    form.SetInfo("COM1 (Null Modem Cable)", "");
    EXPECT_TRUE(name->isHidden());
    EXPECT_EQ(device->y(),
              Child<QProgressBar>(&form, "ProgressBar")->geometry().bottom() + TStartupForm::InfoGap);
}

TEST(WaitFormTest, WidthFollowsTheMessage)
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    TWaitForm wait(&owner);
    wait.SetMessage("Opening the port ...");
    auto *label = Child<QLabel>(&wait, "lblMsg");
    EXPECT_TRUE(wait.isVisible());
    // SetMessage has shown the form and sized it to the label plus ExtraWidth.
    EXPECT_EQ(wait.width(), label->width() + TWaitForm::ExtraWidth);
    EXPECT_EQ(wait.Message(), "Opening the port ...");
    EXPECT_EQ(wait.palette().color(QPalette::Window), QColor(0, 128, 192));
}

} // namespace
