#pragma once

#include <QObject>

class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class TJobsPanel;
class TRunningJobs;
class TServerSession;
class TStatusHistory;
class TStatusHistoryView;

// The View menu: the jobs panel (running jobs with progress and Cancel) and
// the status message history, each a dock of the main window that the menu
// shows and hides.
class TViewMenu : public QObject
{
    Q_OBJECT

public:
    TViewMenu(QMainWindow &window, TServerSession &session, TStatusHistory &history, QMenu *menu);

    QAction *JobsAction() const;
    QAction *HistoryAction() const;
    TRunningJobs &Jobs() const { return *m_jobs; }
    TJobsPanel *JobsPanel() const { return m_jobsPanel; }
    TStatusHistoryView *HistoryView() const { return m_historyView; }

private:
    TRunningJobs *m_jobs;
    TJobsPanel *m_jobsPanel;
    TStatusHistoryView *m_historyView;
    QDockWidget *m_jobsDock;
    QDockWidget *m_historyDock;
};
