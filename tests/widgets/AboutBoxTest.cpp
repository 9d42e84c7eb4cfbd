/*
 * Checks the about dialog built from a build-info record. The checks cover its six label and value
 * rows in a fixed order with each value to the right of its label, the bold first value, the home
 * page link and the logo above the rows. They also check that the box widens for a long value,
 * centres on its parent and is accepted through OK. Each test builds its own box.
 */
#include "widgets/AboutBox.h"

#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fills the six fields in the order the box lists its rows. The home page can be swapped so one
// row becomes the widest.
TBuildInfo Info(const QString &homePage = "https://example.org")
{
    return {"Halvo", "1.2.3", "1.2.3.0", "HLV-1", "2026-01-02 03:04:05", homePage};
}

TEST(AboutBoxTest, RowsInOrderWithTheBuildValues)
{
    TAboutBox box(Info());
    // The layout is activated first so the rows have their final positions before they are
    // compared.
    box.layout()->activate();
    EXPECT_EQ(box.windowTitle(), "About");
    const QStringList labels {"Product Name", "Product Version", "File Version",
                              "Part Number",  "Build Time",      "Home Page"};
    const QStringList values {"Halvo", "1.2.3", "1.2.3.0", "HLV-1", "2026-01-02 03:04:05"};
    ASSERT_EQ(box.RowCount(), labels.size());
    for (int row = 0; row < box.RowCount(); ++row) {
        EXPECT_EQ(box.RowLabel(row)->text(), labels[row]);
        // Only the five plain values are compared as text, because the home page row holds link
        // markup that is checked separately below.
        if (row < values.size()) {
            EXPECT_EQ(box.RowValue(row)->text(), values[row]);
        }
        // Values stand right of their labels.
        EXPECT_EQ(box.RowValue(row)->y(), box.RowLabel(row)->y());
        EXPECT_GT(box.RowValue(row)->x(), box.RowLabel(row)->x());
    }
    EXPECT_TRUE(box.RowValue(0)->font().bold());
    EXPECT_FALSE(box.RowValue(1)->font().bold());

    const QLabel *homePage = box.RowValue(5);
    EXPECT_TRUE(homePage->openExternalLinks());
    EXPECT_TRUE(homePage->text().contains("href=\"https://example.org\""));
    EXPECT_TRUE(homePage->text().contains("color:blue"));

    ASSERT_FALSE(box.Logo()->pixmap().isNull());
    EXPECT_LT(box.Logo()->y(), box.RowLabel(0)->y());
}

TEST(AboutBoxTest, WidensForTheWidestRow)
{
    TAboutBox narrow(Info());
    // Only the home page differs, and it is 120 characters longer, so the box must grow to fit
    // that row beside its label.
    TAboutBox wide(Info("https://example.org/" + QString(120, 'x')));
    narrow.show();
    wide.show();
    EXPECT_GT(wide.width(), narrow.width());
    const QLabel *value = wide.RowValue(5);
    EXPECT_GE(wide.width(), value->sizeHint().width() + wide.RowLabel(5)->sizeHint().width());
    EXPECT_GE(value->width(), value->sizeHint().width());
}

TEST(AboutBoxTest, CentredOnItsParentAndClosedByOk)
{
    QWidget parent;
    parent.setGeometry(100, 80, 600, 450);
    parent.show();
    TAboutBox box(Info(), &parent);
    box.show();
    const QPoint offset = box.frameGeometry().center() - parent.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2);

    auto *ok = box.findChild<QPushButton *>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(AboutBoxTest, CurrentBuildStamps)
{
    // The version and part number are compared with values given to the test build. The file
    // version must have four dot-separated parts beginning with the product version.
    const TBuildInfo info = TBuildInfo::Current();
    EXPECT_EQ(info.ProductName, "Halvo");
    EXPECT_EQ(info.ProductVersion, HALVO_TEST_VERSION);
    EXPECT_EQ(info.FileVersion.split('.').size(), 4);
    EXPECT_TRUE(info.FileVersion.startsWith(info.ProductVersion));
    EXPECT_EQ(info.PartNumber, HALVO_TEST_PART_NUMBER);
    EXPECT_TRUE(QDateTime::fromString(info.BuildTime, "yyyy-MM-dd HH:mm:ss").isValid())
        << info.BuildTime.toStdString();
    EXPECT_FALSE(info.HomePage.isEmpty());
}

} // namespace
