#pragma once

#include "jobs/Job.h"

#include <QAbstractTableModel>
#include <QVariant>

#include <functional>
#include <vector>

class TServerSession;

// The jobs of the connection that run or wait to run, in the order they
// started, with how far each has got, for the window's jobs panel. A
// progress value is turned into a text and, where the job knows its total,
// a percentage (Qt::UserRole: 0-100, or -1 when it cannot say).
class TRunningJobs : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { JobColumn, ProgressColumn, ColumnCount };
    static constexpr int PercentRole = Qt::UserRole;
    static constexpr int KindRole = Qt::UserRole + 1;

    struct Row
    {
        TJobKind Kind = TJobKind::StartupTest;
        bool Waiting = false;
        // -1 while the job cannot say how far it is.
        int Percent = -1;
        QString Text;
    };

    explicit TRunningJobs(QObject *parent = nullptr);

    // Follows the session's job reports and cancels through its job host.
    void Bind(TServerSession &session);

    static QString Name(TJobKind kind);
    // The communication test belongs to connecting; its Cancel is the
    // connection's.
    static bool CanCancel(TJobKind kind) { return kind != TJobKind::StartupTest; }
    // What a progress value of the job's class says: a text and a percentage.
    static Row Describe(TJobKind kind, const QVariant &progress);

    void Started(int kind);
    void Waiting(int kind);
    void Progressed(int kind, const QVariant &progress);
    void Ended(int kind);
    void Clear();
    // The job's own cancel path: a firmware transfer stops after the part in
    // progress, the others at their next step.
    void Cancel(int row);

    const std::vector<Row> &Rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Cancel was asked for a job; the owner binds it to the job host.
    void cancelRequested(TJobKind kind);

private:
    int find(TJobKind kind) const;
    void place(TJobKind kind, bool waiting);

    std::vector<Row> m_rows;
};
