#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TConfigDiffModel;

// "Compare with file": the differences of a configuration file and the
// server, filtered by a text and by whether read-only values show, and
// exported as CSV (the rows shown). With an apply it also offers "Apply".
class TConfigDiffForm : public QDialog
{
    Q_OBJECT

public:
    // The model stays the caller's.
    TConfigDiffForm(TConfigDiffModel &model, const QString &title, bool offerApply,
                    QWidget *parent = nullptr);

    // The rows the filters leave, as CSV.
    QByteArray VisibleCsv() const;
    void SetFilterText(const QString &text);
    void SetShowReadOnly(bool show);
    int VisibleRows() const;

signals:
    void applyRequested();

private:
    void updateFilter();
    void exportCsv();

    TConfigDiffModel &m_model;
    QSortFilterProxyModel *m_proxy = nullptr;
    QLineEdit *m_filter = nullptr;
    QCheckBox *m_readOnly = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_count = nullptr;
};
