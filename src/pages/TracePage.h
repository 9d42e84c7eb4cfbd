#pragma once

#include "pages/Page.h"

#include <QList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QFile;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TTraceFiltersForm;

// The Trace page: the log of trace lines the application writes and of the
// server's trace stream, newest at the bottom. It owns the trace level, the
// trace filter dialog and the copy of the trace stream into a file.
//
// The server can send hundreds of texts at once: they are queued and reach
// the box in one batch per BatchIntervalMs (the file gets each at once).
class TTracePage : public TPage
{
    Q_OBJECT

public:
    // The log box keeps at most this many characters and lines; the oldest
    // go first.
    static constexpr int MaxTraceCharacters = 2'000'000;
    static constexpr int MaxTraceLines = 50'000;
    static constexpr int BatchIntervalMs = 50;
    static constexpr int FindFieldCharacters = 30;
    static constexpr int HeaderStars = 58;

    // Asks for the trace message file; empty when the user cancelled.
    using SaveFileChooser = std::function<QString()>;

    explicit TTracePage(TPageHost &host, QWidget *parent = nullptr);
    ~TTracePage() override;

    QString Caption() const override;
    // Queues one line for the box.
    void AddTraceLine(const QString &text);
    // Queues a piece of the server's trace as sent: no line break added.
    void AddTraceText(const QString &text);
    // Appends what is queued now, in one go, and scrolls to it when the box
    // showed its end.
    void FlushTrace();
    // The box's text, with what is queued.
    QString Text();

    // Select the next or previous match of the find field's text (any
    // letter case), wrapping at the ends; false when there is none.
    bool FindNext();
    bool FindPrevious();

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TPendingTrace
    {
        QString Text;
        // A line of its own rather than a piece of the stream.
        bool Line = false;
    };

    void RegisterTraceHandlers();
    void Enqueue(const QString &text, bool line);
    void ClearTrace();
    bool Find(bool backward);
    void UpdateHighlights();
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
    QLineEdit *edtFindTrace = nullptr;
    QToolButton *btnFindNext = nullptr;
    QToolButton *btnFindPrevious = nullptr;
    QAction *actFindTrace = nullptr;
    QAction *actFindNext = nullptr;
    QAction *actFindPrevious = nullptr;
    QActionGroup *m_levels = nullptr;
    QList<QAction *> m_levelActions;
    QAction *actTraceFilters = nullptr;
    QAction *actStartTraceMessageLogToFile = nullptr;
    TTraceFiltersForm *m_traceFilters = nullptr;
    SaveFileChooser m_chooseSaveFile;
    std::unique_ptr<QFile> m_logFile;
    std::vector<TPendingTrace> m_pending;
    QTimer m_batchTimer;
    bool m_highlighted = false;
};
