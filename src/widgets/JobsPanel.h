#pragma once

#include <QWidget>

class QPushButton;
class QTableView;
class TRunningJobs;

// The running jobs with their progress bars; Cancel asks the selected job to
// end through its own cancel path. A single job is selected by itself.
class TJobsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TJobsPanel(TRunningJobs &jobs, QWidget *parent = nullptr);

    QTableView *View() const { return m_view; }
    // The selected row, or -1.
    int SelectedRow() const;

private:
    void updateButton();

    TRunningJobs &m_jobs;
    QTableView *m_view;
    QPushButton *m_cancel;
};
