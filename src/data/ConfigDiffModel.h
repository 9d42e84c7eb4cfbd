#pragma once

#include "data/ConfigDiff.h"

#include <QAbstractTableModel>

// The differences of a compare as a grid: Setting, File, Server. Secrets
// show masked; Qt::UserRole holds the setting name, ReadOnlyRole whether
// the value is only shown.
class TConfigDiffModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { SettingColumn, FileColumn, ServerColumn, ColumnCount };
    static constexpr int ReadOnlyRole = Qt::UserRole + 1;

    explicit TConfigDiffModel(QObject *parent = nullptr);

    void SetDifferences(std::vector<TConfigDifference> differences, const QString &serverHeader);
    const std::vector<TConfigDifference> &Differences() const { return m_differences; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TConfigDifference> m_differences;
    QString m_serverHeader;
};
