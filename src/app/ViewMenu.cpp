/*
 * Builds two bottom docks on the main window, one holding the running-jobs panel and one holding
 * the status history view, and hides both at the start. Each dock's own toggle action goes into
 * the given menu, so the menu item and the dock's visibility stay in step. The accessors hand out
 * those same actions.
 */
#include "app/ViewMenu.h"

#include "foundation/Translation.h"
#include "session/RunningJobs.h"
#include "widgets/JobsPanel.h"
#include "widgets/StatusHistoryView.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>

TViewMenu::TViewMenu(QMainWindow &window, TServerSession &session, TStatusHistory &history, QMenu *menu)
    : QObject(&window)
{
    // The job list has this object as its Qt parent, while each dock has the window as its parent,
    // and each widget has its dock.
    m_jobs = new TRunningJobs(this);
    m_jobs->Bind(session);

    m_jobsDock = new QDockWidget(Tr("Jobs"), &window);
    m_jobsDock->setObjectName("dockJobs");
    m_jobsPanel = new TJobsPanel(*m_jobs, m_jobsDock);
    m_jobsDock->setWidget(m_jobsPanel);
    window.addDockWidget(Qt::BottomDockWidgetArea, m_jobsDock);
    m_jobsDock->hide();

    m_historyDock = new QDockWidget(Tr("Status history"), &window);
    m_historyDock->setObjectName("dockStatusHistory");
    m_historyView = new TStatusHistoryView(history, m_historyDock);
    m_historyDock->setWidget(m_historyView);
    window.addDockWidget(Qt::BottomDockWidgetArea, m_historyDock);
    m_historyDock->hide();

    // The object names give each action a fixed name that can be used to find it.
    QAction *jobs = m_jobsDock->toggleViewAction();
    jobs->setObjectName("actViewJobs");
    menu->addAction(jobs);
    QAction *historyAction = m_historyDock->toggleViewAction();
    historyAction->setObjectName("actViewStatusHistory");
    menu->addAction(historyAction);
}

QAction *TViewMenu::JobsAction() const
{
    // toggleViewAction returns the same action each time, the one already added to the menu.
    return m_jobsDock->toggleViewAction();
}

QAction *TViewMenu::HistoryAction() const
{
    return m_historyDock->toggleViewAction();
}
