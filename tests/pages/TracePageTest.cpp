// The Trace page against the simulator's trace handlers: trace texts kept as
// sent in the box and in the trace message file, the file's header and its
// write failures, the trace level round trip, the filter dialog's request
// and answers, command-mode text, the other trace indications, and the
// bound on the box.
#include "pages/TracePage.h"
#include "PageSimHost.h"
#include "WaitFor.h"
#include "pages/TraceFiltersForm.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t Trace = 0x33;
constexpr std::uint8_t TraceFilterReq = 0x20;
constexpr std::uint8_t ClearAllFiltersReq = 0x23;
constexpr std::uint8_t LevelReadReq = 0x25;
constexpr std::uint8_t LevelWriteReq = 0x27;

QByteArray Ndu(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data)
{
    QByteArray ndu;
    ndu.append(char(event)).append(char(subEvent));
    ndu.append(char(data.size() & 0xFF)).append(char(data.size() >> 8));
    return ndu + data;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class TracePageTest : public ::testing::Test
{
protected:
    template<class Widget> Widget *child(const QString &name) const
    {
        auto *widget = page.findChild<Widget *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QAction *action(const QString &name) const { return child<QAction>(name); }
    QPushButton *button(const QString &name) const { return child<QPushButton>(name); }
    void traceText(const QByteArray &bytes) { host.Deliver(Ndu(Trace, 0x22, bytes)); }
    bool shown(const QString &text)
    {
        return waitFor([&] { return host.statusMessages.contains(text); });
    }
    // Starts the trace message file at path.
    void startLog(const QString &path)
    {
        page.SetSaveFileChooser([path] { return path; });
        button("bbtnStartStopTraceToFile")->click();
    }

    PageSimHost host;
    TTracePage page {host};
    QTemporaryDir dir;
};

} // namespace

TEST_F(TracePageTest, TraceTextsRunTogetherInTheBoxAndTheFileAsSent)
{
    const QString path = dir.filePath("trace.tmf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier log that must go\r\n");
    }
    startLog(path);
    ASSERT_TRUE(page.IsLoggingToFile());
    EXPECT_EQ(action("actStartTraceMessageLogToFile")->text(), "Stop trace message log to file");
    EXPECT_EQ(button("bbtnStartStopTraceToFile")->text(), "Stop trace message log to file");

    traceText("first ");
    traceText("second\r\nthird");
    // The text ends at its 0 byte.
    traceText(QByteArray("fourth\0rest", 11));
    EXPECT_TRUE(page.Text().endsWith("first second\nthirdfourth")) << page.Text().toStdString();

    button("bbtnStartStopTraceToFile")->click();
    EXPECT_FALSE(page.IsLoggingToFile());
    EXPECT_EQ(button("bbtnStartStopTraceToFile")->text(), "Start trace message log to file");
    traceText("after the stop");

    const QByteArray content = ReadFile(path);
    const QList<QByteArray> lines = content.split('\n');
    ASSERT_GE(lines.size(), 3) << content.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Trace to file started: ")) << content.toStdString();
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_EQ(lines[1], QByteArray(TTracePage::HeaderStars, '*') + "\r");
    const qsizetype body = lines[0].size() + lines[1].size() + 2;
    EXPECT_EQ(content.mid(body), "first second\r\nthirdfourth");
}

TEST_F(TracePageTest, CancelledOrFailedTraceFileLogsNothing)
{
    page.SetSaveFileChooser([] { return QString(); });
    button("bbtnStartStopTraceToFile")->click();
    EXPECT_FALSE(page.IsLoggingToFile());
    EXPECT_TRUE(host.errors.isEmpty());

    // A full device: the header cannot be written.
    startLog(QStringLiteral("/dev/full"));
    EXPECT_FALSE(page.IsLoggingToFile());
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors[0].startsWith("Could not write the trace message file /dev/full"))
        << host.errors[0].toStdString();
    EXPECT_EQ(button("bbtnStartStopTraceToFile")->text(), "Start trace message log to file");

    startLog(dir.filePath("no/such/folder/trace.tmf"));
    EXPECT_FALSE(page.IsLoggingToFile());
    EXPECT_EQ(host.errors.size(), 2);
}

TEST_F(TracePageTest, TraceLevelIsWrittenThenReadBackIntoItsAction)
{
    action("actTraceLevel3")->trigger();
    ASSERT_TRUE(shown("New trace level accepted"));
    ASSERT_TRUE(waitFor([this] { return action("actTraceLevel3")->isChecked(); }));
    EXPECT_EQ(host.trace.level(), 3);
    ASSERT_EQ(host.SentOf(Trace, LevelWriteReq).size(), 1);
    EXPECT_EQ(host.SentOf(Trace, LevelWriteReq)[0].mid(4), QByteArray(1, 3));
    EXPECT_EQ(host.SentOf(Trace, LevelReadReq).size(), 1);

    // A refused level is still read back.
    host.Deliver(Ndu(Trace, 0x28, QByteArray(1, 1)));
    EXPECT_EQ(host.statusMessages.last(), "Could not set level");
    EXPECT_EQ(host.SentOf(Trace, LevelReadReq).size(), 2);

    host.Deliver(Ndu(Trace, 0x26, QByteArray(1, 7)));
    EXPECT_EQ(host.statusMessages.last(), "Trace message level not supported!");
    host.Deliver(Ndu(Trace, 0x26, QByteArray(1, 0)));
    EXPECT_TRUE(action("actTraceLevel0")->isChecked());
    EXPECT_FALSE(action("actTraceLevel3")->isChecked());
}

TEST_F(TracePageTest, TraceFilterSendsOnlyTheIncludedFields)
{
    struct Case
    {
        int level;
        int ppid;
        QString localNumber;
        int rfp;
        QByteArray data;
    };
    const Case cases[] = {
        // Nothing included: mask 0.
        {2, 0, "", -1, QByteArray::fromHex("0200000000")},
        // PPID bit 23, RFP bit 11, local number bit 1; trimmed.
        {4, 5, "  123 ", 7, QByteArray::fromHex("04020880000500070031323300")},
        {0, 0, "", 0, QByteArray::fromHex("00000800000000")},
        {1, 4098, "", -1, QByteArray::fromHex("01000080000210")},
    };
    page.ShowTraceFilters();
    TTraceFiltersForm *form = page.TraceFilters();
    ASSERT_NE(form, nullptr);
    for (const Case &c : cases) {
        host.sent.clear();
        form->findChild<QComboBox *>("cbTraceFilterMessageLevel")->setCurrentIndex(c.level);
        form->findChild<QSpinBox *>("seTraceFilterPpid")->setValue(c.ppid);
        form->findChild<QLineEdit *>("edtTraceFilterLocalNumber")->setText(c.localNumber);
        form->findChild<QSpinBox *>("seTraceFilterRfpNo")->setValue(c.rfp);
        form->findChild<QPushButton *>("btnSetTraceFilter")->click();
        ASSERT_EQ(host.SentOf(Trace, TraceFilterReq).size(), 1);
        EXPECT_EQ(host.SentOf(Trace, TraceFilterReq)[0].mid(4).toHex(), c.data.toHex())
            << c.localNumber.toStdString();
        EXPECT_EQ(form->findChild<QLineEdit *>("edtTraceFilterLocalNumber")->text(), c.localNumber.trimmed());
    }
    // The simulator answers in order: no filter is accepted, PPID 4098 has
    // no registration.
    const qsizetype answers = qsizetype(std::size(cases));
    ASSERT_TRUE(waitFor([&] { return host.statusMessages.size() == answers; }));
    EXPECT_EQ(host.statusMessages.first(), "Trace filter OK");
    EXPECT_EQ(host.statusMessages.last(), "Trace filter: Invalid PPID");
    // The same dialog each time.
    page.ShowTraceFilters();
    EXPECT_EQ(page.TraceFilters(), form);
}

TEST_F(TracePageTest, FilterAnswersAreShownInTheirTexts)
{
    const std::pair<QByteArray, QString> cases[] = {
        {Ndu(Trace, 0x21, QByteArray(1, 0)), "Trace filter OK"},
        {Ndu(Trace, 0x21, QByteArray(1, 1)), "Trace filter: Invalid PPID"},
        {Ndu(Trace, 0x21, QByteArray(1, 2)), "Trace filter: Invalid LID"},
        {Ndu(Trace, 0x21, QByteArray(1, 3)), "Trace filter: Invalid RFP Number"},
        {Ndu(Trace, 0x21, QByteArray(1, 4)), "Trace filter: Invalid Local Number (DN)"},
        {Ndu(Trace, 0x24, QByteArray(1, 0)), "Trace filter cleared"},
        {Ndu(Trace, 0x24, QByteArray(1, 1)), "Error clearing trace filter"},
    };
    for (const auto &[ndu, text] : cases) {
        host.Deliver(ndu);
        ASSERT_FALSE(host.statusMessages.isEmpty());
        EXPECT_EQ(host.statusMessages.last(), text);
        EXPECT_EQ(host.statusFlags.last(), TPageHost::ToStatusBar);
    }

    page.ShowTraceFilters();
    page.TraceFilters()->findChild<QPushButton *>("btnClearAllFilters")->click();
    EXPECT_EQ(host.SentOf(Trace, ClearAllFiltersReq).size(), 1);
    host.statusMessages.clear();
    EXPECT_TRUE(shown("Trace filter cleared"));
}

TEST_F(TracePageTest, OtherTraceIndicationsAreShown)
{
    const std::pair<QByteArray, QString> cases[] = {
        {Ndu(Trace, 0x34, QByteArray("201\0", 4)),
         "Received detach messsage from PP with local number (DN) 201"},
        {Ndu(Trace, 0x35,
             QByteArray("00077 0000001\0"
                        "202\0",
                        18)),
         "PP location registration: IPEI 00077 0000001, local number (DN) 202"},
        {Ndu(Trace, 0x30,
             QByteArray("\x00"
                        "203\0",
                        5)),
         "Listen in on 203 OK"},
        {Ndu(Trace, 0x30,
             QByteArray("\x02"
                        "203\0",
                        5)),
         "Listen in on 203 Error: Local number (DN) or LID does not exist!"},
        {Ndu(Trace, 0x30,
             QByteArray("\x04"
                        "203\0",
                        5)),
         "Listen in on 203 PP LID not ready!"},
        {Ndu(Trace, 0x30,
             QByteArray("\x05"
                        "203\0",
                        5)),
         "Listen in on 203 Error!"},
    };
    for (const auto &[ndu, text] : cases) {
        host.Deliver(ndu);
        ASSERT_FALSE(host.statusMessages.isEmpty()) << text.toStdString();
        EXPECT_EQ(host.statusMessages.last(), text);
    }
    EXPECT_TRUE(host.guardReports.isEmpty()) << host.guardReports.join('\n').toStdString();
}

TEST_F(TracePageTest, CommandModeTextIsSentWithCarriageReturnAndLineFeed)
{
    auto *edit = child<QLineEdit>("edtCommandModeText");
    edit->setText("version");
    // Enter in the field sends.
    emit edit->returnPressed();
    const QByteArrayList sent = host.SentOf(0x31, 0x20);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mid(4), QByteArray("version\r\n\0", 10));
    EXPECT_TRUE(edit->text().isEmpty());

    // The server's command-mode answer is a trace line.
    host.Deliver(Ndu(0x31, 0x20, QByteArray("ok\0", 3)));
    EXPECT_TRUE(page.Text().endsWith("ok")) << page.Text().toStdString();
}

TEST_F(TracePageTest, BoxKeepsTheNewestTextWithinItsBound)
{
    const QString chunk(TTracePage::MaxTraceCharacters / 2, QLatin1Char('x'));
    page.AddTraceLine("oldest");
    for (int i = 0; i < 3; ++i)
        page.AddTraceText(chunk);
    page.AddTraceText("newest");
    EXPECT_LE(page.Text().size(), TTracePage::MaxTraceCharacters);
    EXPECT_FALSE(page.Text().contains("oldest"));
    EXPECT_TRUE(page.Text().endsWith("newest"));

    button("bbtnClearStatusMessageList")->click();
    EXPECT_TRUE(page.Text().isEmpty());
}
