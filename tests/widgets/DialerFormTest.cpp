/*
 * Drives TDialerForm without a modem by capturing each transmitted chunk in a list. It then checks
 * the dial commands built from a connection record, the status lines kept from received bytes, and
 * the hang-up sequence. The hang-up test swaps in a transmit hook that queues an OK reply a
 * millisecond after each write, so the form's wait for answers completes inside the event loop.
 * Cancel, closing the window and Proceed are driven through modal exec() calls. A last test covers
 * a form with no transmit path at all.
 */
#include "widgets/DialerForm.h"
#include "ModalDriver.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Builds a modem record from the five dialing fields; every other field keeps its default.
TConnectionData ModemRecord(const char *prefix, const char *wait, const char *number, const char *extension,
                            bool pulse)
{
    TConnectionData record;
    record.ConnectionType = ConnectionType::Modem;
    record.PbxPrefix = prefix;
    record.WaitPause = wait;
    record.PhoneNumber = number;
    record.Extension = extension;
    record.PulseDialing = pulse;
    return record;
}

class DialerFormTest : public ::testing::Test
{
protected:
    DialerFormTest()
    {
        // Every write lands in sent, so a test can check how many writes a click caused and their
        // exact bytes.
        dialer.SetTransmit([this](const QByteArray &bytes) { sent.append(bytes); });
    }

    TDialerForm dialer;
    QList<QByteArray> sent;
};

TEST_F(DialerFormTest, DialCommandAndMemo)
{
    struct Case
    {
        TConnectionData record;
        QByteArray command;
        QString shown;
    };
    // Tone or pulse selects ATDT or ATDP. The shown number joins prefix, number and extension with
    // the pauses left out: 0, 555 and 27 give 055527, while the command keeps 0,555,,27.
    const Case cases[] = {
        {ModemRecord("0", ",", "555", "27", false), "ATDT0,555,,27\r\n", "Dialing 055527: [ATDT0,555,,27]"},
        {ModemRecord("", ",", "555", "", true), "ATDP555\r\n", "Dialing 555: [ATDP555]"},
        {ModemRecord("9", "W", "0123", "", false), "ATDT9W0123\r\n", "Dialing 90123: [ATDT9W0123]"},
        {ModemRecord("", ",", "555", "12", true), "ATDP555,,12\r\n", "Dialing 55512: [ATDP555,,12]"},
    };
    for (const Case &c : cases) {
        sent.clear();
        dialer.LoadRecord(c.record);
        dialer.btnDialNumberClick();
        // A dial is exactly one write holding the whole command and its CR LF.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0], c.command);
        // The memo holds the dial line followed by an empty entry.
        EXPECT_EQ(dialer.StatusLines(), (QStringList {c.shown, ""}));
    }

    // The longest fields still give one whole command.
    const QString thirty(30, QLatin1Char('9'));
    dialer.LoadRecord(ModemRecord(qPrintable(thirty), qPrintable(QString(30, QLatin1Char(','))),
                                  qPrintable(thirty), qPrintable(thirty), false));
    // With 30-character prefix, pause, number and extension, the command is ATDT (4), the four
    // fields (120), two more characters and CR LF (2), so 128 bytes in all.
    EXPECT_EQ(dialer.DialCommand().size(), 4 + 4 * 30 + 2 + 2);

    // Without a number nothing is sent and the memo is emptied.
    sent.clear();
    dialer.LoadRecord(ModemRecord("0", ",", "", "27", false));
    dialer.btnDialNumberClick();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(dialer.StatusLines().isEmpty());
}

TEST_F(DialerFormTest, InputLinesAreAssembledPerChunk)
{
    dialer.InputBytes("AT\r\nOK\r\n");
    // A chunk ending in CR LF leaves an empty entry at the end of the lines.
    EXPECT_EQ(dialer.StatusLines(), (QStringList {"AT", "OK", ""}));
    dialer.InputBytes("CONN");
    dialer.InputBytes("ECT 115200\r");
    // A bare CR also ends a line, and the chunks CONN and ECT 115200 stay separate entries instead
    // of being joined.
    EXPECT_EQ(dialer.StatusLines(), (QStringList {"AT", "OK", "CONN", "ECT 115200", ""}));
    dialer.InputBytes(QByteArray("a\x01\xe4", 3));
    // A control byte becomes a dot, while a byte above 127 is read as its Latin-1 character, which
    // the memo text then holds as ordinary Unicode.
    EXPECT_EQ(dialer.StatusLines().at(4), QString::fromLatin1("a.\xe4"));
    EXPECT_TRUE(Child<QPlainTextEdit>(&dialer, "memConnectionStatus")
                    ->toPlainText()
                    .endsWith("ECT 115200\na.\xc3\xa4\n"));
}

TEST_F(DialerFormTest, HangUpCancelAndProceed)
{
    constexpr int GuardMs = 30;
    constexpr int AnswerTimeoutMs = 200;
    // A 30 ms guard and a 200 ms wait for each answer keep the test short.
    dialer.SetHangUpTimings({GuardMs, AnswerTimeoutMs});
    // The modem answers each hang-up command.
    dialer.SetTransmit([this](const QByteArray &bytes) {
        sent.append(bytes);
        // The reply is queued instead of fed in directly, so it arrives after the write has
        // returned.
        QTimer::singleShot(1, &dialer, [this] { dialer.InputBytes("\r\nOK\r\n"); });
    });
    // Hang-up begins with a guard period, so nothing is written yet and both the dial and proceed
    // buttons stay disabled until it ends.
    dialer.btnHangUpClick();
    // Nothing goes out at once, and nothing else may go out meanwhile.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(Child<QPushButton>(&dialer, "btnDialNumber")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(&dialer, "btnProceed")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialer.IsHangingUp(); }));
    // The escape goes out with no line end and ATH with a CR only, in that order.
    EXPECT_EQ(sent, (QList<QByteArray> {"+++", "ATH\r"}));
    // Each command's log line and each OK is followed by an empty entry produced by the reply's
    // line ends.
    EXPECT_EQ(dialer.StatusLines(),
              (QStringList {"Closing Modem Connection: [+++]", "", "OK", "",
                            "Closing Modem Connection: [ATH]", "", "OK", ""}));
    EXPECT_TRUE(Child<QPushButton>(&dialer, "btnDialNumber")->isEnabled());

    // Cancel hangs up first and closes once that is done.
    sent.clear();
    WhenModal([](QWidget *w) { Child<QPushButton>(w, "btnCancel")->click(); });
    // Cancel runs the same two-command hang-up before the dialog ends as rejected.
    EXPECT_EQ(dialer.exec(), QDialog::Rejected);
    EXPECT_EQ(sent, (QList<QByteArray> {"+++", "ATH\r"}));

    // Closing the window during a hang-up waits for it too.
    sent.clear();
    WhenModal([](QWidget *w) {
        auto *form = qobject_cast<TDialerForm *>(w);
        form->btnHangUpClick();
        form->close();
    });
    // close() during a running hang-up still rejects, and exec() returns only once the hang-up is
    // over with both commands sent.
    EXPECT_EQ(dialer.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialer.IsHangingUp());
    EXPECT_EQ(sent.size(), 2);

    sent.clear();
    // Proceed accepts without any hang-up.
    WhenModal([](QWidget *w) { Child<QPushButton>(w, "btnProceed")->click(); });
    EXPECT_EQ(dialer.exec(), QDialog::Accepted);
    EXPECT_TRUE(sent.isEmpty());
}

TEST(DialerFormNoPathTest, DialingNeedsATransmitPath)
{
    TDialerForm dialer;
    // Without SetTransmit the dial button starts disabled; a direct call still logs its line and
    // the empty entry.
    EXPECT_FALSE(Child<QPushButton>(&dialer, "btnDialNumber")->isEnabled());
    dialer.LoadRecord(ModemRecord("", ",", "555", "", false));
    dialer.btnDialNumberClick(); // logged, nothing else happens
    EXPECT_EQ(dialer.StatusLines().size(), 2);
}

} // namespace
