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
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <iterator>

namespace {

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

    bbtnClearStatusMessageList = new QPushButton(Tr("Clear"), this);
    bbtnClearStatusMessageList->setObjectName("bbtnClearStatusMessageList");
    connect(bbtnClearStatusMessageList, &QPushButton::clicked, reTrace, &QPlainTextEdit::clear);

    actStartTraceMessageLogToFile = new QAction(this);
    actStartTraceMessageLogToFile->setObjectName("actStartTraceMessageLogToFile");
    connect(actStartTraceMessageLogToFile, &QAction::triggered, this, &TTracePage::ToggleTraceMessageLog);
    bbtnStartStopTraceToFile = new QPushButton(this);
    bbtnStartStopTraceToFile->setObjectName("bbtnStartStopTraceToFile");
    connect(bbtnStartStopTraceToFile, &QPushButton::clicked, actStartTraceMessageLogToFile,
            &QAction::trigger);
    UpdateLogCaption();

    edtCommandModeText = new QLineEdit(this);
    edtCommandModeText->setObjectName("edtCommandModeText");
    btnSendCommandModeText = new QPushButton(Tr("Send"), this);
    btnSendCommandModeText->setObjectName("btnSendCommandModeText");
    connect(btnSendCommandModeText, &QPushButton::clicked, this, &TTracePage::SendCommandModeText);
    connect(edtCommandModeText, &QLineEdit::returnPressed, btnSendCommandModeText, &QPushButton::click);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbtnClearStatusMessageList);
    buttons->addWidget(bbtnStartStopTraceToFile);
    buttons->addStretch();
    buttons->addWidget(edtCommandModeText, 1);
    buttons->addWidget(btnSendCommandModeText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(reTrace);
    layout->addLayout(buttons);

    m_levels = new QActionGroup(this);
    const QStringList captions {Tr("Disabled"), Tr("Level 1"), Tr("Level 2"), Tr("Level 3"),
                                Tr("Level 4 - SIP signalling")};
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

    m_chooseSaveFile = [this] {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(Tr("Trace Message File (*.tmf)"));
        dialog.setDefaultSuffix(QStringLiteral("tmf"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
            ? dialog.selectedFiles().constFirst()
            : QString();
    };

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
    handlers.On<TTxtString>(this, [this](const TTxtString &text) { AddTraceLine(text.Text.toQString()); });

    handlers.SetFamily<TTraceEventGateway>(QStringLiteral("ProcessTraceNdu"),
                                           TEventHandlers::Unlisted::NotSupported);
    handlers.On<TTraceFilterCfm>(this, [this](const TTraceFilterCfm &confirm) {
        static const char *const texts[]
            = {"Trace filter OK", "Trace filter: Invalid PPID", "Trace filter: Invalid LID",
               "Trace filter: Invalid RFP Number", "Trace filter: Invalid Local Number (DN)"};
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
        if (confirm.Level < m_levelActions.size())
            m_levelActions[confirm.Level]->setChecked(true);
        else
            Host().ShowStatusMessage(Tr("Trace message level not supported!"), TPageHost::ToStatusBar);
    });
    handlers.On<TTraceMessageLevelWriteCfm>(this, [this](const TTraceMessageLevelWriteCfm &confirm) {
        Host().ShowStatusMessage(confirm.Status != 0 ? Tr("Could not set level")
                                                     : Tr("New trace level accepted"),
                                 TPageHost::ToStatusBar);
        ReadTraceLevel();
    });
    handlers.On<TTraceMessageInd>(this, [this](const TTraceMessageInd &indication) {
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
    reTrace->appendPlainText(text);
    TrimTrace();
    reTrace->verticalScrollBar()->setValue(reTrace->verticalScrollBar()->maximum());
}

void TTracePage::AddTraceText(const QString &text)
{
    QTextCursor cursor(reTrace->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    TrimTrace();
    reTrace->verticalScrollBar()->setValue(reTrace->verticalScrollBar()->maximum());
}

// The stream runs as long as the connection: the box drops its oldest quarter
// rather than grow without end.
void TTracePage::TrimTrace()
{
    QTextDocument *document = reTrace->document();
    if (document->characterCount() <= MaxTraceCharacters)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(document->characterCount() - MaxTraceCharacters * 3 / 4, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

QString TTracePage::Text() const
{
    return reTrace->toPlainText();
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
    if (!m_traceFilters)
        m_traceFilters = new TTraceFiltersForm(Host(), window());
    m_traceFilters->show();
    m_traceFilters->raise();
}

void TTracePage::SendCommandModeText()
{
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
    const QString path = m_chooseSaveFile();
    if (path.isEmpty())
        return;
    auto file = std::make_unique<QFile>(path);
    const QByteArray header
        = Tr("Trace to file started: %1")
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
              .toLatin1()
        + "\r\n" + QByteArray(HeaderStars, '*') + "\r\n";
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
    if (m_logFile->write(bytes) == bytes.size() && m_logFile->flush())
        return;
    // Told once; a log with holes would mislead.
    Host().ShowError(Tr("Could not write the trace message file %1: %2; the log to file is stopped.")
                         .arg(m_logFile->fileName(), m_logFile->errorString()));
    StopTraceMessageLog();
}

void TTracePage::StopTraceMessageLog()
{
    m_logFile.reset();
    UpdateLogCaption();
}

void TTracePage::UpdateLogCaption()
{
    actStartTraceMessageLogToFile->setText(m_logFile ? Tr("Stop trace message log to file")
                                                     : Tr("Start trace message log to file"));
    bbtnStartStopTraceToFile->setText(actStartTraceMessageLogToFile->text());
}
