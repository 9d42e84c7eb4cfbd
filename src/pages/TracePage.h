#pragma once

#include "pages/Page.h"

#include <QList>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QFile;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TTraceFiltersForm;

// The Trace page: the log of trace lines the application writes and of the
// server's trace stream, newest at the bottom. It owns the trace level, the
// trace filter dialog and the copy of the trace stream into a file.
class TTracePage : public TPage
{
    Q_OBJECT

public:
    // The log box keeps at most this many characters; the oldest go first.
    static constexpr int MaxTraceCharacters = 2'000'000;
    static constexpr int HeaderStars = 58;

    // Asks for the trace message file; empty when the user cancelled.
    using SaveFileChooser = std::function<QString()>;

    explicit TTracePage(TPageHost &host, QWidget *parent = nullptr);
    ~TTracePage() override;

    QString Caption() const override;
    // Appends one line and scrolls to it.
    void AddTraceLine(const QString &text);
    // A piece of the server's trace as sent: no line break added.
    void AddTraceText(const QString &text);
    QString Text() const;

    // The "Trace Levels" actions, then "Trace filters" and the trace file
    // action, into the window's menus.
    void AddTraceLevelActions(QMenu *menu) const;
    QAction *TraceFiltersAction() const { return actTraceFilters; }
    QAction *StartTraceMessageLogAction() const { return actStartTraceMessageLogToFile; }

    void ReadTraceLevel();
    void WriteTraceLevel(int level);
    void ShowTraceFilters();
    // Null until first shown.
    TTraceFiltersForm *TraceFilters() const { return m_traceFilters; }

    void SetSaveFileChooser(SaveFileChooser chooser) { m_chooseSaveFile = std::move(chooser); }
    // Starts or stops the trace message file.
    void ToggleTraceMessageLog();
    bool IsLoggingToFile() const { return m_logFile != nullptr; }

private:
    void RegisterTraceHandlers();
    void SendCommandModeText();
    void WriteToLog(const QByteArray &bytes);
    void StopTraceMessageLog();
    void UpdateLogCaption();
    void TrimTrace();

    QPlainTextEdit *reTrace = nullptr;
    QPushButton *bbtnClearStatusMessageList = nullptr;
    QPushButton *bbtnStartStopTraceToFile = nullptr;
    QLineEdit *edtCommandModeText = nullptr;
    QPushButton *btnSendCommandModeText = nullptr;
    QActionGroup *m_levels = nullptr;
    QList<QAction *> m_levelActions;
    QAction *actTraceFilters = nullptr;
    QAction *actStartTraceMessageLogToFile = nullptr;
    TTraceFiltersForm *m_traceFilters = nullptr;
    SaveFileChooser m_chooseSaveFile;
    std::unique_ptr<QFile> m_logFile;
};
