// The MSF Demo page against the simulator's handsets: each request's bytes
// as the simulator receives them, built from the controls; the DN checks;
// the lines written for each answer and report a handset sends; the display
// text and action rules; the log-in and feature switches; and the settings
// kept across a restart.
#include "pages/MsfDemoPage.h"
#include "PageSimHost.h"
#include "WaitFor.h"
#include "data/FeatureSwitches.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

// Drives one TMsfDemoPage against a PageSimHost. Each test sets named child widgets and clicks a
// named button. It then compares the data of the request the host recorded, the lines of the
// reMsfRelease log, or the errors and guard reports the host collected. Requests are read back
// through sentData, which drops the four header bytes that Ndu builds for messages delivered the
// other way with host.Deliver. Simulated handsets answer later, so their log lines are awaited
// with waitFor, while delivered messages are checked at once.
constexpr std::uint8_t Msf = 0x21;

// Texts end in their 0 byte.
QByteArray Text(const char *text)
{
    // QByteArray(text) stops at the first 0 byte, so the terminator is appended here. Text("") is
    // the single byte 0, which is how an empty field still takes one byte in the expected
    // requests.
    return QByteArray(text) + '\0';
}

// The char cast keeps each value's low byte, so 255 gives 0xFF. Bytes are written in the order
// listed.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

// Builds an incoming MSF message: the 0x21 event, the sub-event, the data length low byte first
// and high byte second, then the data. For 5 data bytes the header is 0x21, sub-event, 5, 0; a
// 300-byte block would give 0x2C, 0x01.
QByteArray Ndu(std::uint8_t subEvent, const QByteArray &data)
{
    return Bytes({Msf, subEvent, int(data.size() & 0xFF), int(data.size() >> 8)}) + data;
}

class MsfDemoPageTest : public ::testing::Test
{
protected:
    // Logged in from the start, because the request buttons are disabled while logged out, as
    // LoginAndFeaturesSwitchTheControls shows.
    MsfDemoPageTest() { page.SetLoggedIn(true); }

    // Finds the widget by object name anywhere under the page. A missing name fails the test with
    // that name but still returns nullptr to the caller.
    template<class Widget> Widget *child(const QString &name) const
    {
        auto *widget = page.findChild<Widget *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLineEdit *edit(const QString &name) const { return child<QLineEdit>(name); }
    QCheckBox *check(const QString &name) const { return child<QCheckBox>(name); }
    QComboBox *combo(const QString &name) const { return child<QComboBox>(name); }
    QSpinBox *spin(const QString &name) const { return child<QSpinBox>(name); }
    QPlainTextEdit *text(const QString &name) const { return child<QPlainTextEdit>(name); }
    void click(const QString &name) const { child<QPushButton>(name)->click(); }

    // The page's log, one entry per non-empty line. Lines keep their leading spaces, which the SMS
    // and hardware reports use to indent their fields.
    QStringList log() const { return text("reMsfRelease")->toPlainText().split('\n', Qt::SkipEmptyParts); }
    bool logHas(const QString &line) const { return log().contains(line); }
    // The data of the only request sent with this sub-event.
    QByteArray sentData(std::uint8_t subEvent) const
    {
        // Each recorded request still carries the four header bytes (event, sub-event, two length
        // bytes), which mid(4) removes. Exactly one match is expected; with none, an empty array
        // comes back and the comparison with the expected bytes fails.
        const QByteArrayList found = host.SentOf(Msf, subEvent);
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? QByteArray() : found.front().mid(4);
    }

    // Declared before page, so it exists when page is built with a reference to it and is
    // destroyed after the page.
    PageSimHost host;
    TMsfDemoPage page {host};
};

TEST_F(MsfDemoPageTest, SetupRequestPacksTheControlsAndATextCallIsAnswered)
{
    // The spaces around the DN are trimmed: the request carries "201" with its terminator.
    edit("edtMsfLocalNumber")->setText(" 201 ");
    check("chkTc")->setChecked(true);
    check("chkDla")->setChecked(true);
    combo("cbMsfAlertType")->setCurrentIndex(3);
    check("chkNa")->setChecked(true);
    combo("cbMsfFunctions")->setCurrentIndex(5);
    check("chkVa")->setChecked(true);
    check("chkMu")->setChecked(true);
    check("chkRvc")->setChecked(true);
    combo("cbMsfAlertPattern")->setCurrentIndex(2);
    combo("cbMsfAlertTone")->setCurrentIndex(10);
    spin("UpDownAlertTimeout")->setValue(7);
    spin("UpDownDisplayTimeout")->setValue(255);
    text("reMsfDisplayText")->setPlainText("Hello");
    edit("edtMsfCallbackNumber")->setText("555");
    check("chkMsfSendDateTime")->setChecked(true);
    // With chkMsfSendDateTime set, the request ends in a 0x06 that equals the count of bytes after
    // it. Each date and time field is then written so that its hex digits read as its decimal
    // value, e.g. hour 13 as 0x13 and minute 5 as 0x05.
    child<QDateEdit>("dtpMsfDate")->setDate(QDate(2009, 12, 24));
    child<QTimeEdit>("dtpMsfTime")->setTime(QTime(13, 5, 9));

    click("bbtnMsfSetupReq");

    EXPECT_EQ(sentData(0x20),
              Bytes({0xA3, 0x02, 0xA3, 0x02, 0x02, 0x0A, 0x07, 0xFF}) + Text("201") + Text("Hello")
                  + Text("555") + Bytes({0x06, 0x24, 0x12, 0x13, 0x05, 0x09, 0x09}));
    // The handset answers the text call by itself. Waiting for its last key keeps the whole-log
    // comparison from running before the answer is written.
    ASSERT_TRUE(waitFor([&] { return logHas("DN 201 sends key OK"); }));
    EXPECT_EQ(log(),
              QStringList({"Sending Setup Request", "Connection Confirmation from DN 201",
                           "DN 201 sends key 1", "DN 201 sends key OK"}));
}

TEST_F(MsfDemoPageTest, SetupWithoutDateTimeSendsAnEmptyBlockAndAnAbsentHandsetIsReleased)
{
    edit("edtMsfLocalNumber")->setText("206");
    click("bbtnMsfSetupReq");
    // With nothing set, the eight option bytes are 0, and the empty display and callback texts are
    // each just their terminator. The date block shrinks to its zero count.
    EXPECT_EQ(sentData(0x20),
              Bytes({0, 0, 0, 0, 0, 0, 0, 0}) + Text("206") + Text("") + Text("") + Bytes({0}));
    // The request to 206 ends in a release with this reason instead of a connection confirmation.
    EXPECT_TRUE(waitFor([&] { return logHas("Released DN 206 with reason: PP out of range."); }));
}

TEST_F(MsfDemoPageTest, DisplayConnectionAndReleaseRequests)
{
    edit("edtMsfLocalNumber")->setText("202");
    check("chkDra")->setChecked(true);
    check("chkLae")->setChecked(true);
    combo("cbMsfAlertType")->setCurrentIndex(7);
    text("reMsfDisplayText")->setPlainText("Hi");
    edit("edtMsfCallbackNumber")->setText("12");
    click("bbtnMsfDispReq");
    click("bbtnMsfConRes");
    click("bbtnMsfRelReq");

    // The display request carries one option byte before its three texts. The connection response
    // is the DN alone, and the release request adds one more byte, 0 here.
    EXPECT_EQ(sentData(0x21), Bytes({0x4F}) + Text("202") + Text("Hi") + Text("12"));
    EXPECT_EQ(sentData(0x22), Text("202"));
    EXPECT_EQ(sentData(0x23), Text("202") + Bytes({0}));
    ASSERT_TRUE(waitFor([&] { return logHas("Released DN 202 with reason: Normal MSF call release."); }));
    // The first three lines follow the click order. The connection confirmation comes from the
    // handset later, so it is only looked for somewhere in the log.
    EXPECT_EQ(
        log().mid(0, 3),
        QStringList({"Sending Display Request", "Sending Connection Response", "Sending Release Request"}));
    EXPECT_TRUE(logHas("Connection Confirmation from DN 202"));
}

TEST_F(MsfDemoPageTest, RequestsToADirectNumberNeedOne)
{
    // A DN of only spaces counts as empty for each of the six requests.
    edit("edtMsfLocalNumber")->setText("   ");
    edit("edtMenuSelectSetupLine1")->setText("One");
    for (const char *button : {"bbtnMsfSetupReq", "bbtnMsfDispReq", "bbtnMsfConRes", "bbtnMsfRelReq",
                               "bbtnAsciiStrSetup", "bbtnMenuSelectSetup"}) {
        // Cleared per button, so each click is shown to raise exactly one error of its own.
        host.errors.clear();
        click(button);
        EXPECT_EQ(host.errors, QStringList {"Direct Number is empty!"}) << button;
    }
    // Refused requests send nothing and write no log line.
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(MsfDemoPageTest, MenuLinesCountUpToTheLastFilledAndArePadded)
{
    edit("edtMsfLocalNumber")->setText("201");
    edit("edtMenuSelectSetupLine2")->setText("Coffee");
    edit("edtMenuSelectSetupLine5")->setText("Tea please");
    click("bbtnMenuSelectSetup");
    EXPECT_EQ(sentData(0x42),
              Text("201") + Bytes({5, 10}) + QByteArray(10, ' ') + "Coffee    " + QByteArray(20, ' ')
                  + "Tea please");
    EXPECT_TRUE(waitFor([&] { return logHas("DN 201 sends key 1"); }));

    host.sent.clear();
    edit("edtMenuSelectSetupLine2")->clear();
    edit("edtMenuSelectSetupLine5")->clear();
    click("bbtnMenuSelectSetup");
    // With no line filled, both leading bytes are 0 and no line bytes follow.
    EXPECT_EQ(sentData(0x42), Text("201") + Bytes({0, 0}));
}

TEST_F(MsfDemoPageTest, AsciiStringSetupAndTheReply)
{
    edit("edtMsfLocalNumber")->setText("201");
    combo("cbAsciiMode")->setCurrentIndex(1);
    spin("seAsciiStrSetupMinStrLen")->setValue(2);
    spin("seAsciiStrSetupMaxStrLen")->setValue(3);
    edit("edtPromptString")->setText("PIN");
    click("bbtnAsciiStrSetup");
    // The mode index and the minimum and maximum lengths go out as one byte each, between the DN
    // and the prompt text.
    EXPECT_EQ(sentData(0x40), Text("201") + Bytes({1, 2, 3}) + Text("PIN"));
    // The simulated handset answers the string request with a typed reply, which the page logs.
    EXPECT_TRUE(waitFor([&] { return logHas("Direct number 201 replied with: 123"); }));
}

TEST_F(MsfDemoPageTest, BroadcastTypeReceiverAndDiscriminator)
{
    combo("cbBroadcastType")->setCurrentIndex(1);
    edit("ledtBroadcastPpReceiverId")->setText("202");
    spin("seBroadcastRepetitions")->setValue(3);
    combo("cbBroadcastDiscriminator")->setCurrentText("Text is displayed and PP is vibrating only");
    edit("ledtBroadcastText")->setText("Hi");
    click("bbtnCreateBroadcast");
    // Broadcast type index 1 is sent as the byte 1, and the repetitions 3 follow a 0 byte. The
    // discriminator chosen by text is written as 0x87, while index 0 below gives 0x80.
    EXPECT_EQ(sentData(0x31), Bytes({1}) + Text("202") + Bytes({0, 3, 0x87}) + Text("Hi"));
    EXPECT_TRUE(
        waitFor([&] { return logHas("Receiver Id \"202\" returned code 0: OK - message sent to PP(s)"); }));

    // All handsets: the receiver is cleared and not sent.
    host.sent.clear();
    combo("cbBroadcastType")->setCurrentIndex(0);
    EXPECT_FALSE(edit("ledtBroadcastPpReceiverId")->isEnabled());
    EXPECT_TRUE(edit("ledtBroadcastPpReceiverId")->text().isEmpty());
    combo("cbBroadcastDiscriminator")->setCurrentIndex(0);
    click("bbtnCreateBroadcast");
    // The cleared receiver still takes its terminator byte, so the later fields keep their
    // offsets.
    EXPECT_EQ(sentData(0x31), Bytes({0}) + Text("") + Bytes({0, 3, 0x80}) + Text("Hi"));
}

TEST_F(MsfDemoPageTest, Format3SmsFieldsAndTheHandsetsResponse)
{
    child<QTabWidget>("pcMsf")->setCurrentWidget(child<QWidget>("tsMsfFormat3"));
    combo("cbPpReceiverIdType")->setCurrentIndex(1);
    edit("edtPpReceiverIdentifier")->setText("201");
    spin("seAreaReceiverIdentifier")->setValue(17);
    spin("seMsfFormat3Repeat")->setValue(2);
    spin("seMessageId")->setValue(0x1234);
    combo("cbAction")->setCurrentIndex(1); // 0x02, alarm in front
    // Mask bits 1 and 6 give 0x42 in the request (0x02 + 0x40).
    check("cbMsf3ResponsEnablerMaskBit1")->setChecked(true);
    check("cbMsf3ResponsEnablerMaskBit6")->setChecked(true);
    // Lower-case hex is accepted and sent as the byte 0x8A.
    edit("edtMsf3LedControl")->setText("8a");
    spin("seMsf3IconNumber")->setValue(4);
    spin("seMsf3ColorControl")->setValue(9);
    // Setup-spec bits 0 and 5 give 0x21 (0x01 + 0x20).
    check("chkMsf3SetupSpec1Bit0")->setChecked(true);
    check("chkMsf3SetupSpec1Bit5")->setChecked(true);
    combo("cbMsf3AlertTone")->setCurrentIndex(3);
    combo("cbMsf3Alertpattern")->setCurrentIndex(4);
    combo("cbMsf3AlertVolume")->setCurrentIndex(9);
    spin("udMsf3AlertTimeout")->setValue(5);
    spin("udMsf3DisplayTimeout")->setValue(0);
    text("reMsf3DisplayText")->setPlainText("Fire");
    edit("edtMsf3CallBackNumber")->setText("100");
    // The alert timeout 5 is shown halved as 2.5, and a display timeout of 0 is shown as Disabled.
    EXPECT_EQ(edit("ledtMsf3AlertTimeout")->text(), "2.5");
    EXPECT_EQ(edit("ledtMsf3DisplayTimeout")->text(), "Disabled");

    click("bbtnSendMsfFormat3");

    // The area 17 goes out as the text "17". The message ID 0x1234 goes out low byte first as
    // 0x34, 0x12, which the handset's response later prints as 4660.
    EXPECT_EQ(sentData(0x50),
              Bytes({1}) + Text("201") + Text("17")
                  + Bytes({2, 0x34, 0x12, 0x02, 0x42, 0x8A, 4, 9, 0x21, 3, 4, 9, 5, 0}) + Text("Fire")
                  + Text("100"));
    // With descriptor 0 this is the response's last line, so once it appears the whole response is
    // in the log.
    ASSERT_TRUE(waitFor([&] { return logHas(" Optional data descriptor: 0"); }));
    // Neighbours without a base or not heard are left out.
    EXPECT_EQ(log().mid(0, 2), QStringList({"Sending SMS Setup Request", "SMS Response Indicator:"}));
    EXPECT_TRUE(logHas(" Direct number 201, base station number 1, message ID 4660"));
    EXPECT_TRUE(logHas(" Current RPN 1, RSSI 60"));
    EXPECT_TRUE(logHas(" RPN(1) 2, RSSI(1) 30"));
    EXPECT_TRUE(logHas(" RPN(2) 3, RSSI(2) 20"));
    EXPECT_FALSE(log().join('\n').contains("RPN(3)"));
    EXPECT_FALSE(log().join('\n').contains("RPN(4)"));
}

TEST_F(MsfDemoPageTest, Format3ActionCodesAndRefusals)
{
    // A valid LED value is set first, so that only the action changes between the sends.
    edit("edtPpReceiverIdentifier")->setText("201");
    edit("edtMsf3LedControl")->setText("80");
    // Index to code: 0-4 one up, 5-9 eleven up.
    const std::pair<int, int> actions[] = {{0, 0x01}, {4, 0x05}, {5, 0x10}, {9, 0x14}};
    for (const auto &[index, code] : actions) {
        host.sent.clear();
        combo("cbAction")->setCurrentIndex(index);
        click("bbtnSendMsfFormat3");
        const QByteArray data = sentData(0x50);
        // Type, "201\0", "0\0", repetitions, message ID: the action follows.
        EXPECT_EQ(int(std::uint8_t(data.at(1 + 4 + 2 + 1 + 2))), code) << index;
    }

    host.sent.clear();
    // An empty LED field is refused as not hex, and nothing is sent.
    edit("edtMsf3LedControl")->clear();
    click("bbtnSendMsfFormat3");
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors.front().contains("is not a valid Hex value"));

    host.errors.clear();
    edit("edtMsf3LedControl")->setText("80");
    // Index -1 leaves no action selected, which the page reports as out of range.
    combo("cbAction")->setCurrentIndex(-1);
    click("bbtnSendMsfFormat3");
    EXPECT_EQ(host.errors, QStringList {"MSF III - Action out of range!"});

    host.errors.clear();
    edit("edtPpReceiverIdentifier")->setText(" ");
    // The Format 3 release checks edtPpReceiverIdentifier, and a blank one sends nothing.
    click("bbtnMsf3ConnectionCissRelease");
    EXPECT_EQ(host.errors, QStringList {"\"PP Receiver Identifier\" is empty!"});
    EXPECT_TRUE(host.sent.isEmpty());

    edit("edtPpReceiverIdentifier")->setText("202");
    click("bbtnMsf3ConnectionCissRelease");
    // With a receiver it sends the same release request as the normal tab: the receiver text plus
    // a 0 byte.
    EXPECT_EQ(sentData(0x23), Text("202") + Bytes({0}));
}

TEST_F(MsfDemoPageTest, LedControlTakesOnlyHexDigits)
{
    QLineEdit *led = edit("edtMsf3LedControl");
    // Sends real key presses, so the field's own input handling decides what is kept.
    const auto type = [&](int key, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(led, &press);
    };
    type(Qt::Key_G, "g");
    type(Qt::Key_7, "7");
    // The g is dropped, and the 7 is shown zero-padded as 07.
    EXPECT_EQ(led->text(), "07");
    type(Qt::Key_Escape, QString());
    // Escape empties the field.
    EXPECT_TRUE(led->text().isEmpty());
}

TEST_F(MsfDemoPageTest, VeskPlusBuildsItsLedByteAndSendsNoColour)
{
    child<QTabWidget>("pcMsf")->setCurrentWidget(child<QWidget>("tsVeskP"));
    // The shared groups moved along.
    EXPECT_TRUE(child<QWidget>("tsVeskP")->isAncestorOf(edit("edtPpReceiverIdentifier")));
    EXPECT_EQ(combo("cbVeskPLedAction")->currentIndex(), 0);

    click("bbtnVeskPReleaseRequest");
    // The same receiver check, reported under the Vesk Plus label.
    EXPECT_EQ(host.errors, QStringList {"\"PP Receiver ID\" is empty!"});

    combo("cbPpReceiverIdType")->setCurrentIndex(1);
    edit("edtPpReceiverIdentifier")->setText("202");
    spin("seMsf3ColorControl")->setValue(9);
    check("cbVeskLedRed")->setChecked(true);
    check("cbVeskLedBlue")->setChecked(true);
    combo("cbVeskPLedAction")->setCurrentIndex(2);
    click("bbtnVeskPSmsSetupRequest");
    // 1 + 4 + 2 + 1 + 2 + 1 + 1 puts the LED byte at index 12. The icon and the colour follow as
    // 0, even though colour 9 was set above.
    QByteArray data = sentData(0x50);
    // LED after type, "202\0", "0\0", repetitions, ID, action, mask; then icon, colour.
    EXPECT_EQ(data.mid(12, 3), Bytes({0x15, 0, 0}));

    host.sent.clear();
    // With the ignore box ticked, the LED byte is 0x80 even though the colour boxes and the action
    // are still set.
    check("cbVeskPLedControlgnore")->setChecked(true);
    click("bbtnVeskPSmsSetupRequest");
    data = sentData(0x50);
    EXPECT_EQ(int(std::uint8_t(data.at(12))), 0x80);

    click("bbtnVeskPReleaseRequest");
    EXPECT_EQ(sentData(0x23), Text("202") + Bytes({0}));
    // Going back to Format 3 moves the shared groups back there.
    child<QTabWidget>("pcMsf")->setCurrentWidget(child<QWidget>("tsMsfFormat3"));
    EXPECT_TRUE(child<QWidget>("tsMsfFormat3")->isAncestorOf(edit("edtPpReceiverIdentifier")));
}

TEST_F(MsfDemoPageTest, ExtensionHardwareRequestAndItsReport)
{
    child<QTabWidget>("pcMsf")->setCurrentWidget(child<QWidget>("tsExtenHw"));
    combo("cbMsf3ExtenHwPpReceiverIdType")->setCurrentIndex(1);
    edit("edtMsf3ExtenHwPpReceiverIdentifier")->setText("201");
    spin("seMsf3ExtenHwAreaReceiverIdentifier")->setValue(3);
    spin("seMsf3ExtenHwRepetitions")->setValue(1);
    combo("cbMsf3ExtenHwHardwareElement")->setCurrentIndex(2);
    // Hardware element index 2 relabels the second action byte as Sensitivity, with a maximum of
    // 10.
    EXPECT_EQ(child<QLabel>("lblSecondActionByte")->text(), "Sensitivity");
    EXPECT_EQ(spin("seSecondActionByte")->maximum(), 10);
    combo("cbMsf3ExtenHwAction")->setCurrentIndex(0);
    EXPECT_TRUE(spin("seFirstActionByte")->isEnabled());
    spin("seFirstActionByte")->setValue(4);
    spin("seSecondActionByte")->setValue(7);
    click("bbtnExtenHwReq");
    // The request ends with the first and second action bytes, 4 and 7.
    EXPECT_EQ(sentData(0x52), Bytes({1}) + Text("201") + Text("3") + Bytes({1, 3, 1, 4, 7}));
    // The simulated handset confirms with a hardware report whose last line is the optional data
    // length.
    ASSERT_TRUE(waitFor([&] { return logHas(" Optional data length: 0"); }));
    EXPECT_EQ(log(),
              QStringList({"Sending Extension Hardware Request", "Extention Hardware Indicator:",
                           " Direct number 201", " Hardware element: Motion sensor",
                           " Action: Confirm on write configuration action in ExtenHwReq signal.",
                           " Optional data length: 0"}));

    // Configuration only for writing to a sensor other than temperature.
    combo("cbMsf3ExtenHwHardwareElement")->setCurrentIndex(4);
    // Element index 4 disables the second action byte.
    EXPECT_FALSE(spin("seSecondActionByte")->isEnabled());
    combo("cbMsf3ExtenHwHardwareElement")->setCurrentIndex(0);
    EXPECT_EQ(child<QLabel>("lblSecondActionByte")->text(), "Nothing to configure");
    combo("cbMsf3ExtenHwAction")->setCurrentIndex(2);
    // Action index 2 disables the first action byte as well.
    EXPECT_FALSE(spin("seFirstActionByte")->isEnabled());

    edit("edtMsf3ExtenHwPpReceiverIdentifier")->clear();
    // The hardware tab's release checks its own receiver field.
    click("bbtnMsf3ExtenHwReleaseCissConnection");
    EXPECT_EQ(host.errors, QStringList {"\"PP Receiver Identifier\" is empty!"});
}

TEST_F(MsfDemoPageTest, HandsetReportsAreWrittenToTheLog)
{
    // A function key that is not a digit is shown by its character code, so '*' appears as 2A hex.
    // Status bytes are printed as hex pairs, each followed by a space.
    const std::pair<QByteArray, QString> reports[] = {
        {"201 setup 5", "DN 201 is setting up MSF Call with Function Number 5"},
        {"201 setup *", "DN 201 is setting up MSF Call with Function Number 2A hex"},
        {"201 key a", "DN 201 sends key a"},
        {"201 key OK", "DN 201 sends key OK"},
        {"201 release 4", "Released DN 201 with reason: PP busy."},
        {"202 connect", "Connection Confirmation from DN 202"},
        {"201 mail 202 Call me", "Mail from DN 201 to DN 202 with text \"Call me\""},
        {"201 charger in", "Handset (DN 201): In charger"},
        {"201 charger out", "Handset (DN 201): Out of charger"},
        {"202 alarm pressed", "Handset (DN 202): Alarm key pressed by user"},
        {"202 alarm released", "Handset (DN 202): Alarm key released by user"},
        {"201 status 21 A0FF",
         "Handset status from DN 201: Status Type (Hex) 21 - Status Bytes (Hex) A0 FF "},
    };
    for (const auto &[command, line] : reports) {
        // command returns the simulator's reply, and Sent. followed by the prompt is the accepted
        // case.
        ASSERT_EQ(host.msf.command(command), QByteArray("Sent.\r\n> ")) << command.constData();
        EXPECT_TRUE(waitFor([&] { return logHas(line); })) << line.toStdString();
    }

    // Hand-written: codes the handsets of the simulator do not send.
    const std::pair<QByteArray, QString> written[] = {
        {Ndu(0x25, Text("201") + Bytes({0x05})), "DN 201 sends key 05 Hex"},
        {Ndu(0x41, Text("201") + Bytes({3})),
         "Direct number 201 replied with: Error: Menu key pressed interference!"},
        {Ndu(0x41, Text("201") + Bytes({9})), "Direct number 201 replied with: Error code 0x09"},
        {Ndu(0x32, Bytes({9}) + Text("7")), "Receiver Id \"7\" returned code 9: Unknown error"},
        {Ndu(0x32, Bytes({4}) + Text("300")),
         "Receiver Id \"300\" returned code 4: PP group out of range (only 0-255 is allowed)"},
    };
    for (const auto &[ndu, line] : written) {
        // Deliver hands the message to the page at once, so the line is checked without waiting.
        host.Deliver(ndu);
        EXPECT_TRUE(logHas(line)) << line.toStdString();
    }
    // None of these messages may trip the page's checks, which would report into guardReports
    // instead of the log.
    EXPECT_TRUE(host.guardReports.isEmpty()) << host.guardReports.join('\n').toStdString();
}

TEST_F(MsfDemoPageTest, StatusReportsThePageCannotReadAreGuardErrors)
{
    // Type 0x0B with two data bytes or an unknown value, and type 0x0C with no data byte or an
    // unknown value, are each rejected.
    const std::pair<QByteArray, QString> faults[] = {
        {Ndu(0x38, Text("201") + Bytes({0x0B, 1, 2})), "Msf.PpStatusInd.DataByteCount != 1"},
        {Ndu(0x38, Text("201") + Bytes({0x0B, 3})), "In/Out Charger: Unrecognized data"},
        {Ndu(0x38, Text("201") + Bytes({0x0C})), "Msf.PpStatusInd.DataByteCount < 1"},
        {Ndu(0x38, Text("201") + Bytes({0x0C, 2})), "Alarm: Unrecognized data"},
    };
    for (const auto &[ndu, reason] : faults) {
        host.guardReports.clear();
        host.Deliver(ndu);
        // Each rejection is one guard report, prefixed with the handler name and the sub-event in
        // hex.
        EXPECT_EQ(host.guardReports, QStringList {"ProcessMsfNdu Exception (SubEvent 0x38): " + reason});
    }
    // Rejected reports write nothing to the log.
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(MsfDemoPageTest, SmsResponseShowsOptionalDataOnlyWhenDescribed)
{
    const QByteArray head = Text("201") + Bytes({2, 0, 7, 0, 0x81, 0x07, 0x03, 2, 50});
    // There are four neighbour pairs of RPN and RSSI. (255, 40), (5, 0) and (255, 0) are left out,
    // and only (6, 10) is printed, as neighbour 3.
    const QByteArray neighbours = Bytes({255, 40, 5, 0, 6, 10, 255, 0});
    // The trailing bytes are descriptor 3, length 2 and the two data bytes.
    host.Deliver(Ndu(0x51, head + neighbours + Bytes({3, 2, 0xAB, 0x01})));
    EXPECT_TRUE(logHas(" RPN(3) 6, RSSI(3) 10"));
    EXPECT_FALSE(log().join('\n').contains("RPN(1)"));
    EXPECT_FALSE(log().join('\n').contains("RPN(2)"));
    EXPECT_EQ(log().mid(log().size() - 3),
              QStringList({" Optional data descriptor: 3", " Optional data length: 2",
                           " Optional data (hex): AB 01 "}));

    // Cleared so that the last line checked below comes from the second response only.
    text("reMsfRelease")->clear();
    // Descriptor 0 hides the optional data, even though the length and the bytes are present.
    host.Deliver(Ndu(0x51, head + neighbours + Bytes({0, 2, 0xAB, 0x01})));
    EXPECT_EQ(log().back(), " Optional data descriptor: 0");
}

TEST_F(MsfDemoPageTest, DisplayTextLimitFollowsTextCallAndSaveInStack)
{
    QPlainTextEdit *display = text("reMsfDisplayText");
    display->setPlainText(QString(80, 'x'));
    // Without a text call, the display text is cut to 72 characters.
    EXPECT_EQ(display->toPlainText().size(), 72);
    display->setPlainText(QString(60, 'y'));
    check("chkSis")->setChecked(true);
    // Ticking text call while save-in-stack is on cuts the text to 48, relabels the field and
    // unticks save-in-stack, so the two exclude each other.
    check("chkTc")->click();
    EXPECT_EQ(display->toPlainText(), QString(48, 'y'));
    EXPECT_EQ(child<QLabel>("lblMsfDisplayText")->text(), "Display Text (max 48 characters)");
    EXPECT_FALSE(check("chkSis")->isChecked());

    // The reverse also holds, and the limit returns to 72.
    check("chkSis")->click();
    EXPECT_FALSE(check("chkTc")->isChecked());
    EXPECT_EQ(child<QLabel>("lblMsfDisplayText")->text(), "Display Text (max 72 characters)");

    text("reMsf3DisplayText")->setPlainText(QString(60, 'z'));
    // The Format 3 display text has its own limit of 52.
    EXPECT_EQ(text("reMsf3DisplayText")->toPlainText().size(), 52);
}

TEST_F(MsfDemoPageTest, ActionRuleSetsTheResponseMask)
{
    auto *mask = child<QGroupBox>("gbResponseEnablerMask");
    const auto bit = [&](int n) { return check(QStringLiteral("cbMsf3ResponsEnablerMaskBit%1").arg(n)); };
    // Bit 7 is ticked first, to show that disabling a bit also clears it.
    bit(7)->setChecked(true);

    combo("cbAction")->setCurrentIndex(2); // 0x03
    EXPECT_FALSE(mask->isHidden());
    // Action 0x03 leaves bits 0 and 7 unused: disabled, cleared and without text.
    for (int n : {0, 7}) {
        EXPECT_FALSE(bit(n)->isEnabled());
        EXPECT_FALSE(bit(n)->isChecked());
        EXPECT_TRUE(bit(n)->text().isEmpty());
    }
    EXPECT_TRUE(bit(1)->isEnabled());
    EXPECT_EQ(bit(1)->text(), "Enable Action 0x81");
    EXPECT_EQ(bit(6)->toolTip(), "Enable Action 0x86");

    child<QTabWidget>("pcMsf")->setCurrentWidget(child<QWidget>("tsVeskP"));
    // The Vesk Plus tab gives the same bit a longer text than Format 3.
    EXPECT_EQ(bit(3)->text(), "Enable Action 0x83: Alarm rejected. Request 0x83");
    child<QTabWidget>("pcMsf")->setCurrentWidget(child<QWidget>("tsMsfFormat3"));

    // Bit 3 is ticked here, so it must be cleared when 0x13 hides the mask.
    bit(3)->setChecked(true);
    combo("cbAction")->setCurrentIndex(7); // 0x12
    EXPECT_TRUE(bit(0)->isEnabled());
    // For 0x12, bit 0 becomes a state condition instead of an action enable.
    EXPECT_EQ(bit(0)->text(), "Do action if SMS is in state 0x00");
    EXPECT_FALSE(bit(7)->isEnabled());

    combo("cbAction")->setCurrentIndex(8); // 0x13
    EXPECT_TRUE(mask->isHidden());
    for (int n = 0; n < 8; ++n) {
        EXPECT_FALSE(bit(n)->isEnabled()) << n;
        EXPECT_FALSE(bit(n)->isChecked()) << n;
    }
}

TEST_F(MsfDemoPageTest, LoginAndFeaturesSwitchTheControls)
{
    const char *buttons[]
        = {"bbtnCreateBroadcast", "bbtnMsfSetupReq", "bbtnMsfDispReq", "bbtnMsfConRes", "bbtnMsfRelReq"};
    // Logging out disables each request button, and logging in enables them again.
    page.SetLoggedIn(false);
    for (const char *button : buttons)
        EXPECT_FALSE(child<QPushButton>(button)->isEnabled()) << button;
    page.SetLoggedIn(true);
    for (const char *button : buttons)
        EXPECT_TRUE(child<QPushButton>(button)->isEnabled()) << button;

    TFeatureSwitches features;
    features.MsfExtended = false;
    // Without the extended feature, both extended tabs and the shared receiver field are disabled.
    page.ApplyFeatures(features);
    EXPECT_FALSE(child<QWidget>("tsMsfFormat3")->isEnabled());
    EXPECT_FALSE(child<QWidget>("tsExtenHw")->isEnabled());
    EXPECT_FALSE(edit("edtPpReceiverIdentifier")->isEnabled());
    // Detached: the action no longer rearranges the mask.
    combo("cbAction")->setCurrentIndex(2);
    EXPECT_FALSE(check("cbMsf3ResponsEnablerMaskBit1")->isEnabled());

    features.MsfExtended = true;
    page.ApplyFeatures(features);
    EXPECT_TRUE(child<QWidget>("tsMsfFormat3")->isEnabled());
    // Turning the feature back on applies the current action 0x03 again, so bit 1 is enabled.
    EXPECT_TRUE(check("cbMsf3ResponsEnablerMaskBit1")->isEnabled());

    // Vesk Plus only for a development build's software.
    auto *tabs = child<QTabWidget>("pcMsf");
    const int vesk = tabs->indexOf(child<QWidget>("tsVeskP"));
    // TFeatureSwitches::For decides from the software name whether Vesk Plus is offered; the test
    // fixes one name each way.
    page.ApplyFeatures(TFeatureSwitches::For("PCS05B_"));
    EXPECT_FALSE(tabs->isTabVisible(vesk));
    page.ApplyFeatures(TFeatureSwitches::For("trunk_build_17"));
    EXPECT_TRUE(tabs->isTabVisible(vesk));
}

TEST_F(MsfDemoPageTest, SettingsSurviveARestart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fileName = folder.filePath("settings.ini");

    edit("edtMsfLocalNumber")->setText("201");
    text("reMsfDisplayText")->setPlainText("Lunch");
    check("chkTc")->setChecked(true);
    combo("cbMsfAlertType")->setCurrentIndex(6);
    spin("UpDownDisplayTimeout")->setValue(12);
    check("chkRvc")->setChecked(true);
    edit("edtMenuSelectSetupLine7")->setText("Last");
    combo("cbBroadcastType")->setCurrentIndex(2);
    edit("ledtBroadcastPpReceiverId")->setText("1");
    combo("cbBroadcastDiscriminator")->setCurrentIndex(5);
    edit("edtPpReceiverIdentifier")->setText("202");
    combo("cbAction")->setCurrentIndex(7);
    check("cbMsf3ResponsEnablerMaskBit2")->setChecked(true);
    check("chkMsf3SetupSpec1Bit4")->setChecked(true);
    edit("edtMsf3LedControl")->setText("1F");
    combo("cbMsf3ExtenHwHardwareElement")->setCurrentIndex(3);
    edit("edtMsf3ExtenHwPpReceiverIdentifier")->setText("206");
    {
        // SaveSettings fills the file object and Save writes it to disk. The scope ends before the
        // file is read again.
        TSettingsFile settings(fileName);
        page.SaveSettings(settings);
        ASSERT_TRUE(settings.Save());
    }

    // A second host and page stand for the restart, so nothing is shared with the first page.
    PageSimHost otherHost;
    TMsfDemoPage restarted(otherHost);
    restarted.LoadSettings(TSettingsFile(fileName));
    const auto other = [&](const char *name) { return restarted.findChild<QWidget *>(name); };
    EXPECT_EQ(static_cast<QLineEdit *>(other("edtMsfLocalNumber"))->text(), "201");
    EXPECT_EQ(static_cast<QPlainTextEdit *>(other("reMsfDisplayText"))->toPlainText(), "Lunch");
    EXPECT_TRUE(static_cast<QCheckBox *>(other("chkTc"))->isChecked());
    EXPECT_EQ(static_cast<QComboBox *>(other("cbMsfAlertType"))->currentIndex(), 6);
    EXPECT_EQ(static_cast<QSpinBox *>(other("UpDownDisplayTimeout"))->value(), 12);
    EXPECT_TRUE(static_cast<QCheckBox *>(other("chkRvc"))->isChecked());
    // A box that was never ticked stays unticked after loading.
    EXPECT_FALSE(static_cast<QCheckBox *>(other("chkNic"))->isChecked());
    EXPECT_EQ(static_cast<QLineEdit *>(other("edtMenuSelectSetupLine7"))->text(), "Last");
    EXPECT_EQ(static_cast<QComboBox *>(other("cbBroadcastType"))->currentIndex(), 2);
    EXPECT_EQ(static_cast<QLineEdit *>(other("ledtBroadcastPpReceiverId"))->text(), "1");
    EXPECT_EQ(static_cast<QComboBox *>(other("cbBroadcastDiscriminator"))->currentIndex(), 5);
    EXPECT_EQ(static_cast<QLineEdit *>(other("edtPpReceiverIdentifier"))->text(), "202");
    EXPECT_EQ(static_cast<QComboBox *>(other("cbAction"))->currentIndex(), 7);
    EXPECT_TRUE(static_cast<QCheckBox *>(other("cbMsf3ResponsEnablerMaskBit2"))->isChecked());
    EXPECT_TRUE(static_cast<QCheckBox *>(other("chkMsf3SetupSpec1Bit4"))->isChecked());
    EXPECT_EQ(static_cast<QLineEdit *>(other("edtMsf3LedControl"))->text(), "1F");
    EXPECT_EQ(static_cast<QComboBox *>(other("cbMsf3ExtenHwHardwareElement"))->currentIndex(), 3);
    EXPECT_EQ(static_cast<QLineEdit *>(other("edtMsf3ExtenHwPpReceiverIdentifier"))->text(), "206");

    // The keys on file are the ones other versions read.
    const TSettingsFile file(fileName);
    EXPECT_EQ(file.ReadString("Normal MSF", "Message - DN", QString()), "201");
    // The default -1 makes a missing key fail, since 5 and 3 are expected.
    EXPECT_EQ(file.ReadInteger("MSF Broadcast", "Discriminator", -1), 5);
    EXPECT_EQ(file.ReadString("MSF III", "LED Control", QString()), "1F");
    EXPECT_EQ(file.ReadInteger("MSF III Hardware", "Hardware Element", -1), 3);
}

TEST_F(MsfDemoPageTest, MissingSettingsGiveEmptyValues)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    edit("edtMsfLocalNumber")->setText("201");
    check("chkMsfSendDateTime")->setChecked(true);
    combo("cbMsfFunctions")->setCurrentIndex(4);
    // A missing file does not keep the current values: each control goes back to empty, unticked
    // or index 0.
    page.LoadSettings(TSettingsFile(folder.filePath("none.ini")));
    EXPECT_TRUE(edit("edtMsfLocalNumber")->text().isEmpty());
    EXPECT_FALSE(check("chkMsfSendDateTime")->isChecked());
    EXPECT_EQ(combo("cbMsfFunctions")->currentIndex(), 0);
}

} // namespace
