/*
 * Tests TMainStatusBar. It covers each panel's text and a width fitted to that text, the
 * ShortenToWidth rule for the connection text, and the panel order while a status tip shows. It
 * also covers the send and receive lights and the message panel. The lights test counts paint
 * events on the lights panel to prove a repaint happens only when a light changes. It also kicks
 * from a plain std::thread to show the kick is handled on the bar's thread.
 */
#include "widgets/MainStatusBar.h"
#include "ModalDriver.h"

#include <QLabel>
#include <QTest>

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Panel = TMainStatusBar::Panel;

int PanelWidth(const TMainStatusBar &bar, const char *name)
{
    return Child<QLabel>(&bar, name)->width();
}

// The expected panel width: the text's advance in the bar's font plus the fixed padding.
int TextWidth(const TMainStatusBar &bar, const QString &text)
{
    return bar.fontMetrics().horizontalAdvance(text) + TMainStatusBar::PanelPadding;
}

struct PanelCase
{
    Panel panel;
    const char *name;
    const char *text;
};

// Each panel shows its text and is as wide as the text plus the padding.
void ExpectPanels(const TMainStatusBar &bar, std::initializer_list<PanelCase> cases)
{
    for (const PanelCase &c : cases) {
        EXPECT_EQ(bar.panelText(c.panel), c.text) << c.name;
        EXPECT_EQ(PanelWidth(bar, c.name), TextWidth(bar, c.text)) << c.name;
    }
}

TEST(MainStatusBarTest, ShortenToWidth)
{
    // Ten pixels a character: 175 pixels hold 17.
    const auto width = [](const QString &text) { return int(text.size()) * 10; };
    // ShortenToWidth keeps as many leading characters as fit together with the dots. For example,
    // 18 characters are 180 pixels, over 175, so 14 characters plus the dots give 170. Text of
    // three characters or fewer is returned as is. The dots alone are the shortest result even
    // when wider than allowed, as with abcd at 20 and 35 pixels, while abcde at 40 keeps one
    // letter.
    const struct
    {
        const char *text;
        int maxWidth;
        const char *expected;
    } cases[] = {
        {"", 175, ""},
        {"IP 10.0.0.1:23 (T", 175, "IP 10.0.0.1:23 (T"}, // exactly fits
        {"IP 10.0.0.1:23 (Te", 175, "IP 10.0.0.1:23..."}, // one too many
        {"IP 192.168.100.200:2323 (Telnet)", 175, "IP 192.168.100..."},
        {"abc", 20, "abc"}, // three characters are never shortened
        {"abcd", 20, "..."}, // down to the dots only
        {"abcd", 35, "..."},
        {"abcde", 40, "a..."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TMainStatusBar::ShortenToWidth(c.text, c.maxWidth, width), c.expected) << c.text;
}

TEST(MainStatusBarTest, PanelTextsAndWidths)
{
    TMainStatusBar bar;
    bar.resize(900, 24);
    bar.show();
    EXPECT_EQ(bar.objectName(), "MainStatusBar");
    ExpectPanels(bar,
                 {
                     {Panel::ConnectionPanel, "pnlConnection", "Disconnected"},
                     {Panel::DcdPanel, "pnlDcd", "-"},
                     {Panel::CtsPanel, "pnlCts", "-"},
                     {Panel::DsrPanel, "pnlDsr", "-"},
                     {Panel::ModePanel, "pnlMode", "Unknown Mode"},
                 });
    EXPECT_EQ(bar.panelText(Panel::MessagePanel), "");
    // The lights panel has a fixed width instead of one taken from text.
    EXPECT_EQ(Child<QWidget>(&bar, "pnlActivityLights")->width(), TMainStatusBar::LightsWidth);
    // Left to right in their order, also while a status tip shows.
    bar.showMessage("a menu item's status tip");
    // A status tip from showMessage() must hide no panel and change no order.
    int left = -1;
    for (const char *name :
         {"pnlConnection", "pnlDcd", "pnlCts", "pnlDsr", "pnlMode", "pnlActivityLights", "pnlMessage"}) {
        const auto *panel = Child<QWidget>(&bar, name);
        EXPECT_TRUE(panel->isVisible()) << name;
        EXPECT_GT(panel->x(), left) << name;
        left = panel->x();
    }
    bar.clearMessage();

    // Once set, DCD, CTS and DSR show active or inactive in place of the initial dash.
    bar.setDcd(true);
    bar.setCts(false);
    bar.setDsr(true);
    bar.setLinkModeText("Default Mode");
    ExpectPanels(bar,
                 {
                     {Panel::DcdPanel, "pnlDcd", "DCD active"},
                     {Panel::CtsPanel, "pnlCts", "CTS inactive"},
                     {Panel::DsrPanel, "pnlDsr", "DSR active"},
                     {Panel::ModePanel, "pnlMode", "Default Mode"},
                 });

    bar.setConnectionText("COM1 (Null Modem Cable)");
    EXPECT_EQ(bar.panelText(Panel::ConnectionPanel), "COM1 (Null Modem Cable)");
    const QString longText = "IP very-long-host-name.example.internal:2323 (Telnet)";
    // Too wide for ConnectionMaxWidth, the text is shortened: what is shown is a prefix plus dots,
    // fits the maximum, and sets the panel's width.
    bar.setConnectionText(longText);
    const QString shown = bar.panelText(Panel::ConnectionPanel);
    EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
    EXPECT_TRUE(longText.startsWith(shown.chopped(3)));
    EXPECT_LE(bar.fontMetrics().horizontalAdvance(shown), TMainStatusBar::ConnectionMaxWidth);
    EXPECT_EQ(PanelWidth(bar, "pnlConnection"), TextWidth(bar, shown));
}

// Counts the paintings of the lights panel.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Counts paint events and returns false so the painting still happens.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(MainStatusBarTest, LightsFollowTheTrafficAndRepaintOnlyOnChange)
{
    TMainStatusBar bar;
    // A 300 ms interval keeps the wait for the light to go out short.
    bar.setActivityInterval(300);
    bar.resize(900, 24);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto *lights = Child<QWidget>(&bar, "pnlActivityLights");
    PaintCounter counter;
    lights->installEventFilter(&counter);
    EXPECT_FALSE(bar.transmitActive());
    EXPECT_FALSE(bar.receiveActive());

    // A kick on the bar's own thread lights the transmit light at once and leaves the receive
    // light off.
    bar.kickTransmit();
    EXPECT_TRUE(bar.transmitActive());
    EXPECT_FALSE(bar.receiveActive());
    ASSERT_TRUE(waitFor([&] { return counter.paints > 0; }));
    const int paintsWhenLit = counter.paints;
    // Traffic that keeps flowing keeps the light on without painting again.
    for (int i = 0; i < 5; ++i) {
        // Kicks while the light is on keep it on without another paint.
        bar.kickTransmit();
        QTest::qWait(10);
    }
    EXPECT_TRUE(bar.transmitActive());
    EXPECT_EQ(counter.paints, paintsWhenLit);
    // Once the kicks stop, the light goes out after the interval and is painted again.
    ASSERT_TRUE(waitFor([&] { return !bar.transmitActive(); }));
    ASSERT_TRUE(waitFor([&] { return counter.paints > paintsWhenLit; }));

    // Kicks from another thread arrive on the bar's thread.
    std::thread link([&bar] { bar.kickReceive(); });
    // A kick from another thread shows only after the bar's events run, hence the wait.
    link.join();
    ASSERT_TRUE(waitFor([&] { return bar.receiveActive(); }));
    EXPECT_FALSE(bar.transmitActive());
    ASSERT_TRUE(waitFor([&] { return !bar.receiveActive(); }));
}

TEST(MainStatusBarTest, MessagesGiveWayToTheIdleText)
{
    TMainStatusBar bar;
    bar.setMessageInterval(400);
    // With no message showing, the idle text appears at once.
    bar.setIdleText("Gateway detected");
    EXPECT_EQ(bar.panelText(Panel::MessagePanel), "Gateway detected") << "no message showing: at once";

    bar.showStatusMessage("Resetting Application...");
    EXPECT_EQ(bar.panelText(Panel::MessagePanel), "Resetting Application...");
    // Idle text set while a message shows waits until the message period ends.
    bar.setIdleText("Gateway not detected");
    EXPECT_EQ(bar.panelText(Panel::MessagePanel), "Resetting Application...") << "the message stays";
    // A new message restarts the period.
    QTest::qWait(250);
    // The new message restarts the 400 ms period, so 500 ms after the first message it is still
    // showing; after that the latest idle text takes over.
    bar.showStatusMessage("Busy...");
    QTest::qWait(250);
    EXPECT_EQ(bar.panelText(Panel::MessagePanel), "Busy...");
    ASSERT_TRUE(waitFor([&] { return bar.panelText(Panel::MessagePanel) == "Gateway not detected"; }));
}

} // namespace
