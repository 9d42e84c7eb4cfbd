/*
 * Shows the running-jobs model in a single-row-selection table with a Cancel button. A delegate
 * draws the progress column as a bar from the model's PercentRole. Model signals keep the
 * selection and the button's enabled state current. A row is auto-selected only when it is the
 * sole row and nothing is selected. Cancel hands the selected row to the model's Cancel.
 */
#include "widgets/JobsPanel.h"

#include "foundation/Translation.h"
#include "session/RunningJobs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A progress bar for a job that knows its total, an endless one's text
// otherwise.
class TProgressDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int percent = index.data(TRunningJobs::PercentRole).toInt();
        // A negative percent marks a job without a known total; the default painting then shows
        // the display text alone.
        if (percent < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionProgressBar bar;
        // Inset by one pixel on each side so neighbouring bars do not touch the grid.
        bar.rect = option.rect.adjusted(1, 1, -1, -1);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = percent;
        bar.text = index.data(Qt::DisplayRole).toString();
        bar.textVisible = true;
        // Without the flag the style draws it upright.
        bar.state = option.state | QStyle::State_Horizontal;
        // Falls back to the application style when the option carries no widget.
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, option.widget);
    }
};

} // namespace

TJobsPanel::TJobsPanel(TRunningJobs &jobs, QWidget *parent) : QWidget(parent), m_jobs(jobs)
{
    setObjectName("JobsPanel");
    m_view = new QTableView(this);
    m_view->setObjectName("tvJobs");
    // The jobs object is itself the table model, so rows follow its insert, remove and reset
    // signals.
    m_view->setModel(&jobs);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setItemDelegateForColumn(TRunningJobs::ProgressColumn, new TProgressDelegate(m_view));
    m_cancel = new QPushButton(Tr("Cancel"), this);
    m_cancel->setObjectName("bbtnCancelJob");
    // The button is only enabled for a valid, cancellable row, so a click passes such a row.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_jobs.Cancel(SelectedRow()); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_view);
    layout->addLayout(buttons);

    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TJobsPanel::updateButton);
    // With exactly one job and no selection, that job is selected. Selecting it fires
    // selectionChanged, which also updates the button.
    const auto rowsChanged = [this] {
        if (m_jobs.rowCount() == 1 && SelectedRow() < 0)
            m_view->selectRow(0);
        updateButton();
    };
    connect(&jobs, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(&jobs, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(&jobs, &QAbstractItemModel::modelReset, this, rowsChanged);
    // A row's data can change its kind, and with it whether it may be cancelled, without any row
    // being added or removed.
    connect(&jobs, &QAbstractItemModel::dataChanged, this, &TJobsPanel::updateButton);
    // Run once for the rows the model already holds when the panel is built.
    rowsChanged();
}

int TJobsPanel::SelectedRow() const
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TJobsPanel::updateButton()
{
    const int row = SelectedRow();
    // The row is checked against Rows() before indexing, since a selection can outlast the row it
    // named.
    m_cancel->setEnabled(row >= 0 && row < int(m_jobs.Rows().size())
                         && TRunningJobs::CanCancel(m_jobs.Rows()[std::size_t(row)].Kind));
}
