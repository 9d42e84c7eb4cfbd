/*
 * Shows the trace in a read-only box, queues and trims its text, searches it, copies the server's
 * trace stream to a file, and drives the server's trace level and filter dialog. Event handlers
 * registered in the constructor feed AddTraceLine and AddTraceText. These queue pieces in
 * m_pending and start a single-shot timer. FlushTrace then appends the whole queue in one edit
 * block, trims the oldest text and keeps the view at the end if it was there. Find and Text flush
 * first so queued text counts, and UpdateHighlights marks matches only in the visible range. Trace
 * message texts also go straight to the open log file, which WriteToLog closes on the first failed
 * write.
 */
#include "pages/TracePage.h"

#include "events/CommandModeEventGateway.h"
#include "events/TraceEventGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "pages/TraceFiltersForm.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Statuses 0 to 4 have their own texts. Any other value gives the generic error.
QString ListenInResult(std::uint8_t status)
{
    switch (status) {
    case 0:
        return Tr("OK");
    case 1:
        return Tr("Error: Wrong EMD format!");
    case 2:
        return Tr("Error: Local number (DN) or LID does not exist!");
    case 3:
        return Tr("Error: Not supported!");
    case 4:
        return Tr("PP LID not ready!");
    default:
        return Tr("Error!");
    }
}

} // namespace

TTracePage::TTracePage(TPageHost &host, QWidget *parent) : TPage(host, QStringLiteral("tsTrace"), parent)
{
    reTrace = new QPlainTextEdit(this);
    reTrace->setObjectName("reTrace");
    reTrace->setReadOnly(true);

    // The viewport's resize is caught in eventFilter: a resized view shows other text, so the
    // highlights must be recomputed.
    reTrace->viewport()->installEventFilter(this);
    // What is highlighted follows what is shown.
    connect(reTrace->verticalScrollBar(), &QScrollBar::valueChanged, this, &TTracePage::UpdateHighlights);
    // rangeChanged covers text added or trimmed while the scroll value stays the same.
    connect(reTrace->verticalScrollBar(), &QScrollBar::rangeChanged, this, &TTracePage::UpdateHighlights);
    // Single-shot, and Enqueue starts it only when it is not running. A burst of pieces therefore
    // waits for one flush instead of restarting the wait each time, and the first piece waits at
    // most BatchIntervalMs.
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(BatchIntervalMs);
    connect(&m_batchTimer, &QTimer::timeout, this, &TTracePage::FlushTrace);

    bbtnClearStatusMessageList = new QPushButton(Tr("Clear"), this);
    bbtnClearStatusMessageList->setObjectName("bbtnClearStatusMessageList");
    connect(bbtnClearStatusMessageList, &QPushButton::clicked, this, &TTracePage::ClearTrace);

    edtFindTrace = new QLineEdit(this);
    edtFindTrace->setObjectName("edtFindTrace");
    edtFindTrace->setPlaceholderText(Tr("Find in trace"));
    edtFindTrace->setClearButtonEnabled(true);
    // About thirty average characters wide, whatever the font.
    edtFindTrace->setMinimumWidth(edtFindTrace->fontMetrics().averageCharWidth() * FindFieldCharacters);
    edtFindTrace->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(edtFindTrace, &QLineEdit::textChanged, this, &TTracePage::UpdateHighlights);
    // Enter in the field goes to the next match, like the F3 action.
    connect(edtFindTrace, &QLineEdit::returnPressed, this, &TTracePage::FindNext);
    // Only while the focus is on the page: other pages keep these keys.
    actFindTrace = new QAction(Tr("Find in trace"), this);
    actFindTrace->setObjectName("actFindTrace");
    actFindTrace->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(actFindTrace, &QAction::triggered, this, [this] {
        edtFindTrace->setFocus(Qt::ShortcutFocusReason);
        edtFindTrace->selectAll();
    });
    actFindNext = new QAction(Tr("Find next"), this);
    actFindNext->setObjectName("actFindNext");
    actFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    connect(actFindNext, &QAction::triggered, this, &TTracePage::FindNext);
    actFindPrevious = new QAction(Tr("Find previous"), this);
    actFindPrevious->setObjectName("actFindPrevious");
    actFindPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    connect(actFindPrevious, &QAction::triggered, this, &TTracePage::FindPrevious);
    // The shortcut context takes effect because the actions are added to the page itself.
    for (QAction *action : {actFindTrace, actFindNext, actFindPrevious}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    btnFindPrevious = new QToolButton(this);
    btnFindPrevious->setObjectName("btnFindPrevious");
    btnFindPrevious->setDefaultAction(actFindPrevious);
    btnFindPrevious->setArrowType(Qt::UpArrow);
    btnFindNext = new QToolButton(this);
    btnFindNext->setObjectName("btnFindNext");
    btnFindNext->setDefaultAction(actFindNext);
    btnFindNext->setArrowType(Qt::DownArrow);

    actStartTraceMessageLogToFile = new QAction(this);
    actStartTraceMessageLogToFile->setObjectName("actStartTraceMessageLogToFile");
    connect(actStartTraceMessageLogToFile, &QAction::triggered, this, &TTracePage::ToggleTraceMessageLog);
    bbtnStartStopTraceToFile = new QPushButton(this);
    bbtnStartStopTraceToFile->setObjectName("bbtnStartStopTraceToFile");
    // The button triggers the action, so the menu entry and the button take one path, and
    // UpdateLogCaption keeps their texts equal.
    connect(bbtnStartStopTraceToFile, &QPushButton::clicked, actStartTraceMessageLogToFile,
            &QAction::trigger);
    // Needs both the action and the button created before it runs. With no file open, it sets the
    // "Start" caption.
    UpdateLogCaption();

    edtCommandModeText = new QLineEdit(this);
    edtCommandModeText->setObjectName("edtCommandModeText");
    btnSendCommandModeText = new QPushButton(Tr("Send"), this);
    btnSendCommandModeText->setObjectName("btnSendCommandModeText");
    connect(btnSendCommandModeText, &QPushButton::clicked, this, &TTracePage::SendCommandModeText);
    // Enter in the command field clicks Send.
    connect(edtCommandModeText, &QLineEdit::returnPressed, btnSendCommandModeText, &QPushButton::click);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbtnClearStatusMessageList);
    buttons->addWidget(bbtnStartStopTraceToFile);
    buttons->addStretch();
    buttons->addWidget(edtCommandModeText, 1);
    buttons->addWidget(btnSendCommandModeText);
    auto *find = new QHBoxLayout;
    find->addStretch();
    find->addWidget(edtFindTrace);
    find->addWidget(btnFindPrevious);
    find->addWidget(btnFindNext);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(find);
    layout->addWidget(reTrace);
    layout->addLayout(buttons);

    m_levels = new QActionGroup(this);
    const QStringList captions {Tr("Disabled"), Tr("Level 1"), Tr("Level 2"), Tr("Level 3"),
                                Tr("Level 4 - SIP signalling")};
    // The list index is the level. The action at index n writes level n, and the read confirmation
    // checks the action at the reported level. The group is exclusive by default, so one level
    // stays checked.
    for (int level = 0; level < captions.size(); ++level) {
        auto *action = new QAction(captions[level], m_levels);
        action->setObjectName(QStringLiteral("actTraceLevel%1").arg(level));
        action->setCheckable(true);
        m_levels->addAction(action);
        connect(action, &QAction::triggered, this, [this, level] { WriteTraceLevel(level); });
        m_levelActions << action;
    }
    actTraceFilters = new QAction(Tr("Trace filters"), this);
    actTraceFilters->setObjectName("actTraceFilters");
    connect(actTraceFilters, &QAction::triggered, this, &TTracePage::ShowTraceFilters);

    // The default chooser is a save dialog for .tmf files. It returns the first selected path, or
    // an empty string on cancel. SetSaveFileChooser can replace it.
    m_chooseSaveFile = [this] {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(Tr("Trace Message File (*.tmf)"));
        dialog.setDefaultSuffix(QStringLiteral("tmf"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
            ? dialog.selectedFiles().constFirst()
            : QString();
    };

    // Registered last, after every widget and action that the handlers touch exists.
    RegisterTraceHandlers();
}

TTracePage::~TTracePage() = default;

QString TTracePage::Caption() const
{
    return Tr("Trace");
}

void TTracePage::RegisterTraceHandlers()
{
    TEventHandlers &handlers = Host().EventHandlers();
    // The server's command-mode texts are trace lines.
    handlers.SetFamily<TCommandModeEventGateway>(QStringLiteral("ProcessCommandModeNdu"),
                                                 TEventHandlers::Unlisted::NotSupported);
    // Each command-mode text becomes a line of its own.
    handlers.On<TTxtString>(this, [this](const TTxtString &text) { AddTraceLine(text.Text.toQString()); });

    handlers.SetFamily<TTraceEventGateway>(QStringLiteral("ProcessTraceNdu"),
                                           TEventHandlers::Unlisted::NotSupported);
    handlers.On<TTraceFilterCfm>(this, [this](const TTraceFilterCfm &confirm) {
        // The status byte indexes this table: 0 is success and 1 to 4 name the invalid field. The
        // bounds check below turns 5 or more into the unknown-reply text. The strings go through
        // Tr only when shown.
        static const char *const texts[]
            = {TrNoop("Trace filter OK"), TrNoop("Trace filter: Invalid PPID"),
               TrNoop("Trace filter: Invalid LID"), TrNoop("Trace filter: Invalid RFP Number"),
               TrNoop("Trace filter: Invalid Local Number (DN)")};
        Host().ShowStatusMessage(std::size_t(confirm.Status) < std::size(texts)
                                     ? Tr(texts[confirm.Status])
                                     : Tr("Unknown trace filter reply!"),
                                 TPageHost::ToStatusBar);
    });
    handlers.On<TClearAllFiltersCfm>(this, [this](const TClearAllFiltersCfm &confirm) {
        Host().ShowStatusMessage(confirm.Cleared ? Tr("Trace filter cleared")
                                                 : Tr("Error clearing trace filter"),
                                 TPageHost::ToStatusBar);
    });
    handlers.On<TTraceMessageLevelReadCfm>(this, [this](const TTraceMessageLevelReadCfm &confirm) {
        // A level with no menu action, 5 or more, is reported instead of indexing past the list.
        if (confirm.Level < m_levelActions.size())
            m_levelActions[confirm.Level]->setChecked(true);
        else
            Host().ShowStatusMessage(Tr("Trace message level not supported!"), TPageHost::ToStatusBar);
    });
    handlers.On<TTraceMessageLevelWriteCfm>(this, [this](const TTraceMessageLevelWriteCfm &confirm) {
        Host().ShowStatusMessage(confirm.Status != 0 ? Tr("Could not set level")
                                                     : Tr("New trace level accepted"),
                                 TPageHost::ToStatusBar);
        // Reading back after every write, accepted or not, makes the checked action follow the
        // server's level rather than the user's click.
        ReadTraceLevel();
    });
    handlers.On<TTraceMessageInd>(this, [this](const TTraceMessageInd &indication) {
        // A trace message is a piece of the stream, so no line break is added. The file receives
        // it now, not at the next flush.
        AddTraceText(indication.Text.toQString());
        if (m_logFile)
            WriteToLog(QByteArray(indication.Text.view().data(), qsizetype(indication.Text.size())));
    });
    handlers.On<TTraceVoiceQualityCfm>(this, [this](const TTraceVoiceQualityCfm &confirm) {
        Host().ShowStatusMessage(
            Tr("Listen in on %1 %2").arg(confirm.Dn.toQString(), ListenInResult(confirm.Status)),
            TPageHost::ToStatusBar);
    });
    handlers.On<TPPDetachInd>(this, [this](const TPPDetachInd &indication) {
        Host().ShowStatusMessage(
            Tr("Received detach messsage from PP with local number (DN) %1").arg(indication.Dn.toQString()),
            TPageHost::ToTrace);
    });
    handlers.On<TPPLocationInd>(this, [this](const TPPLocationInd &indication) {
        Host().ShowStatusMessage(Tr("PP location registration: IPEI %1, local number (DN) %2")
                                     .arg(indication.Ipei.toQString(), indication.Dn.toQString()),
                                 TPageHost::ToTrace);
    });
}

void TTracePage::AddTraceLine(const QString &text)
{
    Enqueue(text, true);
}

void TTracePage::AddTraceText(const QString &text)
{
    Enqueue(text, false);
}

void TTracePage::Enqueue(const QString &text, bool line)
{
    // The flag decides in FlushTrace whether the piece opens a new paragraph.
    m_pending.push_back({text, line});
    if (!m_batchTimer.isActive())
        m_batchTimer.start();
}

// One edit block: the box lays out and repaints once for the whole batch.
void TTracePage::FlushTrace()
{
    // Text and Find call this directly, so the timer is stopped to drop a timeout that would find
    // the queue already drained.
    m_batchTimer.stop();
    if (m_pending.empty())
        return;
    QScrollBar *bar = reTrace->verticalScrollBar();
    // A user who scrolled up or went to a match is not pulled away.
    const bool following = bar->value() == bar->maximum();
    QTextDocument *document = reTrace->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // Example: an empty box and the queue ("abc" stream, "def" line, "gh" stream) give the
    // paragraphs "abc" and "defgh".
    for (const TPendingTrace &piece : m_pending) {
        // As appendPlainText: a line starts a paragraph unless the box is empty.
        if (piece.Line && !document->isEmpty())
            cursor.insertBlock();
        cursor.insertText(piece.Text);
    }
    cursor.endEditBlock();
    m_pending.clear();
    // Trimming comes before the scroll, so the maximum used is that of the trimmed text.
    TrimTrace();
    if (following)
        bar->setValue(bar->maximum());
    UpdateHighlights();
}

// The stream runs as long as the connection: the box drops its oldest quarter
// rather than grow without end. Many short lines cost as much as long text.
void TTracePage::TrimTrace()
{
    QTextDocument *document = reTrace->document();
    int cut = 0;
    if (document->characterCount() > MaxTraceCharacters)
        cut = document->characterCount() - MaxTraceCharacters * 3 / 4;
    if (document->blockCount() > MaxTraceLines)
        cut = std::max(
            cut, document->findBlockByNumber(document->blockCount() - MaxTraceLines * 3 / 4).position());
    if (cut == 0)
        return;
    QTextCursor cursor(document);
    // The new cursor sits at 0, so this selects everything before cut.
    cursor.setPosition(cut, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TTracePage::ClearTrace()
{
    // Queued pieces are dropped too, or they would reappear after the clear.
    m_batchTimer.stop();
    m_pending.clear();
    reTrace->clear();
    UpdateHighlights();
}

QString TTracePage::Text()
{
    // Flushing first makes the returned text include what is still queued.
    FlushTrace();
    return reTrace->toPlainText();
}

bool TTracePage::FindNext()
{
    return Find(false);
}

bool TTracePage::FindPrevious()
{
    return Find(true);
}

bool TTracePage::Find(bool backward)
{
    const QString text = edtFindTrace->text();
    if (text.isEmpty())
        return false;
    // Flushing first lets queued text be found as well.
    FlushTrace();
    const QTextDocument::FindFlags flags
        = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // Without FindCaseSensitively the search ignores letter case. It starts from the current
    // cursor and selects the match.
    if (reTrace->find(text, flags))
        return true;
    // Round from the other end.
    const QTextCursor from = reTrace->textCursor();
    QTextCursor end = from;
    end.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    reTrace->setTextCursor(end);
    if (reTrace->find(text, flags))
        return true;
    reTrace->setTextCursor(from);
    Host().ShowStatusMessage(Tr("Not found in the trace: %1").arg(text), TPageHost::ToStatusBar);
    return false;
}

// Only the matches on screen: a full box holds two million characters, and
// the text runs together in one paragraph when the server sends no line breaks.
void TTracePage::UpdateHighlights()
{
    const QString text = edtFindTrace->text();
    if (text.isEmpty()) {
        // exchange clears the selections once, when the field becomes empty, rather than on every
        // scroll.
        if (std::exchange(m_highlighted, false))
            reTrace->setExtraSelections({});
        return;
    }
    QTextDocument *document = reTrace->document();
    const QRect shown = reTrace->viewport()->rect();
    // A match may stick out at either edge.
    const int first = std::max(0, reTrace->cursorForPosition(shown.topLeft()).position() - int(text.size()));
    // The clamp keeps last at the document's final valid cursor position.
    const int last = std::min(document->characterCount() - 1,
                              reTrace->cursorForPosition(shown.bottomRight()).position() + int(text.size()));
    QTextCursor range(document);
    range.setPosition(first);
    range.setPosition(last, QTextCursor::KeepAnchor);
    // One character per position: paragraph ends come as U+2029.
    const QString onScreen = range.selectedText();
    QTextCharFormat format;
    format.setBackground(QColor(255, 230, 80));
    format.setForeground(Qt::black);
    QList<QTextEdit::ExtraSelection> selections;
    // The next search starts after the previous match, so matches never overlap: "aa" in "aaa" is
    // marked once. Letter case is ignored, as in Find.
    for (qsizetype at = onScreen.indexOf(text, 0, Qt::CaseInsensitive); at >= 0;
         at = onScreen.indexOf(text, at + text.size(), Qt::CaseInsensitive)) {
        QTextEdit::ExtraSelection selection {QTextCursor(document), format};
        selection.cursor.setPosition(first + int(at));
        selection.cursor.setPosition(first + int(at + text.size()), QTextCursor::KeepAnchor);
        selections << selection;
    }
    reTrace->setExtraSelections(selections);
    m_highlighted = true;
}

bool TTracePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == reTrace->viewport() && event->type() == QEvent::Resize)
        UpdateHighlights();
    // The base class still gets the event, so the viewport resizes normally.
    return TPage::eventFilter(watched, event);
}

void TTracePage::AddTraceLevelActions(QMenu *menu) const
{
    menu->addActions(m_levelActions);
}

void TTracePage::ReadTraceLevel()
{
    Host().SendNdu(Host().Session().Gateway().family<TTraceEventGateway>().TraceMessageLevelReadReq());
}

void TTracePage::WriteTraceLevel(int level)
{
    Host().SendNdu(Host().Session().Gateway().family<TTraceEventGateway>().TraceMessageLevelWriteReq(
        std::uint8_t(level)));
}

void TTracePage::ShowTraceFilters()
{
    // Created on first use, parented to the window and then reused, so the fields keep their
    // values between openings.
    if (!m_traceFilters)
        m_traceFilters = new TTraceFiltersForm(Host(), window());
    m_traceFilters->show();
    m_traceFilters->raise();
}

void TTracePage::SendCommandModeText()
{
    // Latin-1 with CR LF appended: "help" sends 6 bytes.
    const QByteArray text = edtCommandModeText->text().toLatin1() + "\r\n";
    Host().SendNdu(
        Host().Session().Gateway().family<TCommandModeEventGateway>().CommandModeTextReq(text.toStdString()));
    edtCommandModeText->clear();
}

void TTracePage::ToggleTraceMessageLog()
{
    if (m_logFile) {
        StopTraceMessageLog();
        return;
    }
    // An empty path means the user cancelled, and no file is opened.
    const QString path = m_chooseSaveFile();
    if (path.isEmpty())
        return;
    auto file = std::make_unique<QFile>(path);
    // The header is "Trace to file started:" with the local time, then a line of HeaderStars
    // asterisks, each line ending in CR LF.
    const QByteArray header
        = Tr("Trace to file started: %1")
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
              .toLatin1()
        + "\r\n" + QByteArray(HeaderStars, '*') + "\r\n";
    // Truncate overwrites an existing file. The file becomes m_logFile only if opening, the header
    // write and the flush all succeed. Otherwise the unique_ptr frees it on return and the caption
    // stays "Start".
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate) || file->write(header) != header.size()
        || !file->flush()) {
        Host().ShowError(Tr("Could not write the trace message file %1: %2").arg(path, file->errorString()));
        return;
    }
    m_logFile = std::move(file);
    UpdateLogCaption();
}

// Each text is flushed at once: the file is read while it grows.
void TTracePage::WriteToLog(const QByteArray &bytes)
{
    // A short write and a failed flush both count as failure.
    if (m_logFile->write(bytes) == bytes.size() && m_logFile->flush())
        return;
    // Told once; a log with holes would mislead.
    Host().ShowError(Tr("Could not write the trace message file %1: %2; the log to file is stopped.")
                         .arg(m_logFile->fileName(), m_logFile->errorString()));
    // Stopping resets m_logFile, and the message handler writes only while it is set. The error is
    // therefore shown once.
    StopTraceMessageLog();
}

void TTracePage::StopTraceMessageLog()
{
    m_logFile.reset();
    UpdateLogCaption();
}

void TTracePage::UpdateLogCaption()
{
    // The caption follows m_logFile, and the button copies the action's text.
    actStartTraceMessageLogToFile->setText(m_logFile ? Tr("Stop trace message log to file")
                                                     : Tr("Start trace message log to file"));
    bbtnStartStopTraceToFile->setText(actStartTraceMessageLogToFile->text());
}
