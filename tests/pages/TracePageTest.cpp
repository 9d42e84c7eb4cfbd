// The Trace page against the simulator's trace handlers: trace texts kept as
// sent in the box and in the trace message file, the file's header and its
// write failures, the trace level round trip, the filter dialog's request
// and answers, command-mode text, the other trace indications, the batches
// and bounds of the box, and find with its highlight.
#include "pages/TracePage.h"
#include "PageSimHost.h"
#include "WaitFor.h"
#include "pages/TraceFiltersForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// The Trace event family and the sub-events of the client requests that SentOf filters on.
constexpr std::uint8_t Trace = 0x33;
constexpr std::uint8_t TraceFilterReq = 0x20;
constexpr std::uint8_t ClearAllFiltersReq = 0x23;
constexpr std::uint8_t LevelReadReq = 0x25;
constexpr std::uint8_t LevelWriteReq = 0x27;

// The same layout as the requests: event, sub-event, two length bytes with the low byte first,
// then the data.
QByteArray Ndu(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data)
{
    QByteArray ndu;
    ndu.append(char(event)).append(char(subEvent));
    ndu.append(char(data.size() & 0xFF)).append(char(data.size() >> 8));
    return ndu + data;
}

// A marker text on failure, so a missing file never equals the expected content.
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
        // Searches all descendants of the page by object name and records a missing one as a
        // failure.
        auto *widget = page.findChild<Widget *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QAction *action(const QString &name) const { return child<QAction>(name); }
    QPushButton *button(const QString &name) const { return child<QPushButton>(name); }
    QPlainTextEdit *box() const { return child<QPlainTextEdit>("reTrace"); }
    QLineEdit *findField() const { return child<QLineEdit>("edtFindTrace"); }
    // What the box shows now, without appending what is queued.
    QString shownText() const { return box()->toPlainText(); }
    // The text of each highlighted match and where it starts.
    QList<std::pair<QString, int>> highlights() const
    {
        QList<std::pair<QString, int>> found;
        for (const QTextEdit::ExtraSelection &selection : box()->extraSelections())
            found.append({selection.cursor.selectedText(), selection.cursor.selectionStart()});
        return found;
    }
    // Shown at a size where the box scrolls, and active, so that its keys
    // reach it.
    void showPage()
    {
        // At 700 by 400 the box shows fewer lines than the tests add, so its scroll bar has a
        // range.
        page.resize(700, 400);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    // Delivers a trace text indication, sub-event 0x22, with the bytes as its data.
    void traceText(const QByteArray &bytes) { host.Deliver(Ndu(Trace, 0x22, bytes)); }
    bool shown(const QString &text)
    {
        // True once the text appears among the status messages, within waitFor's default wait.
        return waitFor([&] { return host.statusMessages.contains(text); });
    }
    // Starts the trace message file at path.
    void startLog(const QString &path)
    {
        // The chooser always returns path, so the button starts logging there.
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
        // A file already at the path, whose content starting the log must replace.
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
    // The texts join without separators, and "\r\n" shows as one line break in the box.
    EXPECT_TRUE(page.Text().endsWith("first second\nthirdfourth")) << page.Text().toStdString();

    button("bbtnStartStopTraceToFile")->click();
    EXPECT_FALSE(page.IsLoggingToFile());
    EXPECT_EQ(button("bbtnStartStopTraceToFile")->text(), "Start trace message log to file");
    // After the stop, texts reach only the box, not the file.
    traceText("after the stop");

    const QByteArray content = ReadFile(path);
    const QList<QByteArray> lines = content.split('\n');
    ASSERT_GE(lines.size(), 3) << content.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Trace to file started: ")) << content.toStdString();
    EXPECT_TRUE(lines[0].endsWith('\r'));
    EXPECT_EQ(lines[1], QByteArray(TTracePage::HeaderStars, '*') + "\r");
    // The split removed each '\n', so two are added back, while each '\r' stays in its line's
    // size. With a first line of 40 bytes and a star line of 61, the body would start at byte 103.
    const qsizetype body = lines[0].size() + lines[1].size() + 2;
    // The file keeps "\r\n" as sent, and holds neither the earlier content nor the text after the
    // stop.
    EXPECT_EQ(content.mid(body), "first second\r\nthirdfourth");
}

TEST_F(TracePageTest, CancelledOrFailedTraceFileLogsNothing)
{
    // An empty name from the chooser cancels quietly, with no log and no error.
    page.SetSaveFileChooser([] { return QString(); });
    button("bbtnStartStopTraceToFile")->click();
    EXPECT_FALSE(page.IsLoggingToFile());
    EXPECT_TRUE(host.errors.isEmpty());

    // A full device: the header cannot be written.
    startLog(QStringLiteral("/dev/full"));
    // /dev/full opens, but every write to it fails, so the header cannot be written.
    EXPECT_FALSE(page.IsLoggingToFile());
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors[0].startsWith("Could not write the trace message file /dev/full"))
        << host.errors[0].toStdString();
    EXPECT_EQ(button("bbtnStartStopTraceToFile")->text(), "Start trace message log to file");

    // A folder that does not exist fails at open and adds a second error.
    startLog(dir.filePath("no/such/folder/trace.tmf"));
    EXPECT_FALSE(page.IsLoggingToFile());
    EXPECT_EQ(host.errors.size(), 2);
}

TEST_F(TracePageTest, TraceLevelIsWrittenThenReadBackIntoItsAction)
{
    action("actTraceLevel3")->trigger();
    // The page writes the level, reports the acceptance, then reads the level back; the mark waits
    // for the read answer.
    ASSERT_TRUE(shown("New trace level accepted"));
    ASSERT_TRUE(waitFor([this] { return action("actTraceLevel3")->isChecked(); }));
    EXPECT_EQ(host.trace.level(), 3);
    ASSERT_EQ(host.SentOf(Trace, LevelWriteReq).size(), 1);
    // The write's data is one byte, the level.
    EXPECT_EQ(host.SentOf(Trace, LevelWriteReq)[0].mid(4), QByteArray(1, 3));
    EXPECT_EQ(host.SentOf(Trace, LevelReadReq).size(), 1);

    // A refused level is still read back.
    host.Deliver(Ndu(Trace, 0x28, QByteArray(1, 1)));
    // After a refusal (0x28 with 1) the page still sends a second read request.
    EXPECT_EQ(host.statusMessages.last(), "Could not set level");
    EXPECT_EQ(host.SentOf(Trace, LevelReadReq).size(), 2);

    // A read answer of 7 is reported as unsupported. An answer of 0 then checks level 0 and
    // unchecks level 3.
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
    // In case two the data is level 4, then the mask bytes 02 08 80 00 (0x00800802 with the low
    // byte first: bits 1, 11 and 23), then PPID 5 and RFP 7 as two bytes each with the low byte
    // first, then "123" and its 0 byte. PPID 0, an empty number and RFP -1 leave their fields out.
    // RFP 0 is still included, as case three's lone bit 11 shows, and PPID 4098 is sent as 02 10.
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
        // Cleared so each case sees exactly its one request.
        host.sent.clear();
        form->findChild<QComboBox *>("cbTraceFilterMessageLevel")->setCurrentIndex(c.level);
        form->findChild<QSpinBox *>("seTraceFilterPpid")->setValue(c.ppid);
        form->findChild<QLineEdit *>("edtTraceFilterLocalNumber")->setText(c.localNumber);
        form->findChild<QSpinBox *>("seTraceFilterRfpNo")->setValue(c.rfp);
        form->findChild<QPushButton *>("btnSetTraceFilter")->click();
        ASSERT_EQ(host.SentOf(Trace, TraceFilterReq).size(), 1);
        EXPECT_EQ(host.SentOf(Trace, TraceFilterReq)[0].mid(4).toHex(), c.data.toHex())
            << c.localNumber.toStdString();
        // The field itself holds the trimmed number after the click.
        EXPECT_EQ(form->findChild<QLineEdit *>("edtTraceFilterLocalNumber")->text(), c.localNumber.trimmed());
    }
    // The simulator answers in order: no filter is accepted, PPID 4098 has
    // no registration.
    const qsizetype answers = qsizetype(std::size(cases));
    // The simulator sends one answer per case.
    ASSERT_TRUE(waitFor([&] { return host.statusMessages.size() == answers; }));
    EXPECT_EQ(host.statusMessages.first(), "Trace filter OK");
    EXPECT_EQ(host.statusMessages.last(), "Trace filter: Invalid PPID");
    // The same dialog each time.
    page.ShowTraceFilters();
    // The page returns the same form object.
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
        // Each answer maps to its own text, sent to the status bar.
        host.Deliver(ndu);
        ASSERT_FALSE(host.statusMessages.isEmpty());
        EXPECT_EQ(host.statusMessages.last(), text);
        EXPECT_EQ(host.statusFlags.last(), TPageHost::ToStatusBar);
    }

    page.ShowTraceFilters();
    // The clear button sends 0x23. The status list is emptied before the wait, so only the new
    // answer can satisfy it.
    page.TraceFilters()->findChild<QPushButton *>("btnClearAllFilters")->click();
    EXPECT_EQ(host.SentOf(Trace, ClearAllFiltersReq).size(), 1);
    host.statusMessages.clear();
    EXPECT_TRUE(shown("Trace filter cleared"));
}

TEST_F(TracePageTest, OtherTraceIndicationsAreShown)
{
    // A detach carries the number as a 0-ended text, a registration carries the IPEI and the
    // number, each 0-ended, and a listen-in carries a status byte before the number.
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
    // None of these deliveries raised a guard report.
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
    // Sent on event 0x31, sub-event 0x20: the text, CR LF and a 0 byte, 10 bytes in all. The field
    // is emptied afterwards.
    EXPECT_EQ(sent[0].mid(4), QByteArray("version\r\n\0", 10));
    EXPECT_TRUE(edit->text().isEmpty());

    // The server's command-mode answer is a trace line.
    host.Deliver(Ndu(0x31, 0x20, QByteArray("ok\0", 3)));
    // The answer comes on the same event and sub-event and is added to the trace.
    EXPECT_TRUE(page.Text().endsWith("ok")) << page.Text().toStdString();
}

TEST_F(TracePageTest, BoxKeepsTheNewestTextWithinItsBounds)
{
    // Each chunk is half the character bound, so three chunks after "oldest" overflow it and the
    // oldest text is dropped.
    const QString chunk(TTracePage::MaxTraceCharacters / 2, QLatin1Char('x'));
    page.AddTraceLine("oldest");
    for (int i = 0; i < 3; ++i)
        page.AddTraceText(chunk);
    page.AddTraceText("newest");
    EXPECT_LE(page.Text().size(), TTracePage::MaxTraceCharacters);
    EXPECT_FALSE(page.Text().contains("oldest"));
    EXPECT_TRUE(page.Text().endsWith("newest"));

    button("bbtnClearStatusMessageList")->click();
    // The clear button empties the box.
    EXPECT_TRUE(page.Text().isEmpty());

    // Short lines are bounded by their count: the newest stay, in order.
    const int lines = TTracePage::MaxTraceLines + TTracePage::MaxTraceLines / 2;
    // Half again as many lines as the line bound.
    for (int i = 0; i < lines; ++i)
        page.AddTraceLine(QString::number(i));
    const QStringList kept = page.Text().split('\n');
    ASSERT_LE(kept.size(), TTracePage::MaxTraceLines);
    ASSERT_GT(kept.size(), TTracePage::MaxTraceLines / 2);
    // kept[i] must be line number lines - kept.size() + i, so the kept lines are the last ones,
    // consecutive and ending at lines - 1.
    for (int i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], QString::number(lines - kept.size() + i)) << i;
}

TEST_F(TracePageTest, TextsOfOnePassReachTheBoxInOneBatchAndTheFileAtOnce)
{
    const QString path = dir.filePath("burst.tmf");
    startLog(path);
    ASSERT_TRUE(page.IsLoggingToFile());
    // The header's size, so the comparison below sees only the texts.
    const qsizetype header = ReadFile(path).size();

    int changes = 0;
    QObject::connect(box()->document(), &QTextDocument::contentsChange, &page, [&changes] { ++changes; });
    QByteArray sent;
    QString inBox;
    for (int i = 0; i < 1000; ++i) {
        // Every third text (i divisible by 3) ends with "\r\n"; the others end with a space.
        const QByteArray text = QByteArray("piece ") + QByteArray::number(i) + (i % 3 == 0 ? "\r\n" : " ");
        traceText(text);
        sent += text;
        // The box shows "\r\n" as "\n".
        inBox += QString::fromLatin1(text).replace("\r\n", "\n");
        if (i == 500) {
            // The window's own line between them keeps its place.
            page.AddTraceLine("a line of the window");
            // A window line starts on a new line, so "\n" goes before it; it lands between texts
            // 500 and 501.
            inBox += "\na line of the window";
        }
    }
    // The file has every text as it came; the box has nothing yet.
    EXPECT_EQ(ReadFile(path).mid(header), sent);
    // The texts wait in a queue until the event loop runs, while the file gets each one at once.
    EXPECT_TRUE(shownText().isEmpty());

    ASSERT_TRUE(waitFor([this] { return !shownText().isEmpty(); }));
    // All 1000 texts and the window line arrive in one document change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shownText(), inBox);
    EXPECT_TRUE(host.guardReports.isEmpty()) << host.guardReports.join('\n').toStdString();

    // Clear drops what is still queued too.
    traceText("queued");
    // FlushTrace after the clear finds nothing left to show.
    button("bbtnClearStatusMessageList")->click();
    page.FlushTrace();
    EXPECT_TRUE(shownText().isEmpty());
}

TEST_F(TracePageTest, BoxFollowsTheEndOnlyWhileItShowsIt)
{
    showPage();
    QScrollBar *bar = box()->verticalScrollBar();
    const auto addLines = [this](int count) {
        for (int i = 0; i < count; ++i)
            page.AddTraceLine(QStringLiteral("line %1").arg(i));
        // FlushTrace puts the queued lines into the box now, so the scroll bar can be checked at
        // once.
        page.FlushTrace();
    };
    addLines(200);
    ASSERT_GT(bar->maximum(), 0);
    // After the first batch the view sits at the end.
    EXPECT_EQ(bar->value(), bar->maximum());

    // Scrolled up: the next batch leaves the view where it is.
    bar->setValue(10);
    addLines(50);
    // Moved off the end, the view stays at 10.
    EXPECT_EQ(bar->value(), 10);
    // Back at the end: it follows again.
    bar->setValue(bar->maximum());
    addLines(50);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(TracePageTest, FindGoesRoundTheMatchesInAnyLetterCase)
{
    page.AddTraceText("L2 PP 201: call SETUP\r\nL2 PP 202: call release\r\nL2 PP 203: call setup\r\n");
    page.AddTraceLine("Setup done");
    const QString text = page.Text();
    // The offsets of the three spellings: "SETUP" in the first line, "setup" in the third, and
    // "Setup" in the window line. The "release" line has none.
    const QList<int> matches {int(text.indexOf("SETUP")), int(text.indexOf("setup")),
                              int(text.indexOf("Setup"))};
    findField()->setText("setup");
    const auto selected = [this] {
        return std::pair(box()->textCursor().selectedText(), box()->textCursor().selectionStart());
    };
    const std::pair<bool, int> steps[] = {
        // Forward, round the end, then back round the start.
        {false, 0}, {false, 1}, {false, 2}, {false, 0}, {true, 2}, {true, 1},
    };
    for (const auto &[backward, match] : steps) {
        // Each step must find a match. The selection is checked against the step's expected
        // offset, in any letter case.
        ASSERT_TRUE(backward ? page.FindPrevious() : page.FindNext());
        EXPECT_EQ(selected().second, matches[match]) << match;
        EXPECT_EQ(selected().first.toLower(), "setup");
    }
    EXPECT_TRUE(host.statusMessages.isEmpty());

    // No match: said so, and the selection stays.
    findField()->setText("detach");
    EXPECT_FALSE(page.FindNext());
    EXPECT_FALSE(page.FindPrevious());
    // Each failed search reports once.
    EXPECT_EQ(host.statusMessages, QStringList(2, "Not found in the trace: detach"));
    EXPECT_EQ(selected().second, matches[1]);

    // A text that is still queued is found too.
    page.AddTraceText("PP 204 detach");
    // FindNext succeeds and selects "detach" where it now stands in the text.
    EXPECT_TRUE(page.FindNext());
    EXPECT_EQ(selected().second, page.Text().indexOf("detach"));
}

TEST_F(TracePageTest, KeysFindFromAnywhereOnThePage)
{
    page.AddTraceText("alpha beta\r\nBETA gamma\r\n");
    showPage();
    box()->setFocus();
    // Ctrl+F moves focus from the box to the find field.
    QTest::keyClick(box(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(findField()->hasFocus());
    QTest::keyClicks(findField(), "beta");
    QTest::keyClick(findField(), Qt::Key_Return);
    // Return finds the first "beta", after the six characters of "alpha ".
    EXPECT_EQ(box()->textCursor().selectionStart(), 6);
    QTest::keyClick(findField(), Qt::Key_F3);
    // F3 finds "BETA". The box holds "alpha beta\n", 11 characters, before it.
    EXPECT_EQ(box()->textCursor().selectionStart(), 11);
    box()->setFocus();
    QTest::keyClick(box(), Qt::Key_F3, Qt::ShiftModifier);
    // Shift+F3 in the box goes back to the first match.
    EXPECT_EQ(box()->textCursor().selectionStart(), 6);
    // Ctrl+F again selects the field's text for a new search.
    QTest::keyClick(box(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(findField()->selectedText(), "beta");
}

TEST_F(TracePageTest, MatchesOnScreenAreHighlighted)
{
    showPage();
    // 5000 lines of two matches each, far more than the view shows.
    for (int i = 0; i < 5000; ++i)
        page.AddTraceText(QStringLiteral("L2 PP %1 RFP 3: Call setup, call release\r\n").arg(i));
    page.FlushTrace();
    findField()->setText("CALL");
    const QList<std::pair<QString, int>> atEnd = highlights();
    // Only what the box shows: two matches in each line on screen.
    ASSERT_FALSE(atEnd.isEmpty());
    // Only the lines on screen are highlighted: fewer than 200 matches, each at or after the first
    // shown block.
    EXPECT_LT(atEnd.size(), 200);
    const QTextBlock firstShown = box()->cursorForPosition(QPoint(0, 0)).block();
    for (const auto &[text, start] : atEnd) {
        EXPECT_EQ(text.toLower(), "call");
        EXPECT_GE(start, firstShown.position());
    }
    // With the view at the end, the first shown line's number begins with 49.
    EXPECT_TRUE(firstShown.text().startsWith("L2 PP 49")) << firstShown.text().toStdString();

    // They follow the view.
    box()->verticalScrollBar()->setValue(0);
    const QList<std::pair<QString, int>> atStart = highlights();
    ASSERT_FALSE(atStart.isEmpty());
    EXPECT_EQ(atStart.front(), std::pair(QString("Call"), int(QString("L2 PP 0 RFP 3: ").size())));

    // And the field: a text nowhere, then none.
    findField()->setText("handover");
    // A text found nowhere gives no highlights, and a cleared field removes them all.
    EXPECT_TRUE(highlights().isEmpty());
    findField()->setText("release");
    EXPECT_FALSE(highlights().isEmpty());
    findField()->clear();
    EXPECT_TRUE(highlights().isEmpty());
}
