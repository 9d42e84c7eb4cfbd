/*
 * Shows a TConfigDiffModel in a sortable table through a TDiffFilter proxy, with a text filter on
 * the setting column and a check box that can hide read-only rows. The text box, the check box and
 * model resets all lead to updateFilter. It pushes both settings into the proxy, refilters and
 * rewrites the count label. VisibleCsv maps each proxy row back into the model's difference list,
 * so the CSV follows the current filter and sort order. With offerApply the dialog also has an
 * Apply button that emits applyRequested and then accepts.
 */
#include "widgets/ConfigDiffForm.h"

#include "data/ConfigDiffModel.h"
#include "foundation/FileSaving.h"
#include "foundation/Translation.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Rows whose setting holds the text, read-only ones only when asked.
class TDiffFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Changing this alone does not refilter; Refilter must follow, as it does in updateFilter.
    bool ShowReadOnly = true;
    // Makes the protected invalidateFilter callable from the form.
    void Refilter() { invalidateFilter(); }

protected:
    // The read-only test runs first. Rows that pass it still need the base text match on the
    // filter key column and role.
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        if (!ShowReadOnly && index.data(TConfigDiffModel::ReadOnlyRole).toBool())
            return false;
        return QSortFilterProxyModel::filterAcceptsRow(row, parent);
    }
};

} // namespace

TConfigDiffForm::TConfigDiffForm(TConfigDiffModel &model, const QString &title, bool offerApply,
                                 QWidget *parent)
    : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("ConfigDiffForm"));
    setWindowTitle(title);
    auto *proxy = new TDiffFilter(this);
    proxy->setSourceModel(&model);
    // Matching uses the setting column's UserRole data, not its displayed text.
    proxy->setFilterRole(Qt::UserRole);
    proxy->setFilterKeyColumn(TConfigDiffModel::SettingColumn);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy = proxy;

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("edtFilter"));
    m_filter->setPlaceholderText(Tr("Filter settings"));
    m_readOnly = new QCheckBox(Tr("Show read-only values"), this);
    m_readOnly->setObjectName(QStringLiteral("cbReadOnly"));
    m_readOnly->setChecked(true);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("tvDifferences"));
    m_view->setModel(proxy);
    m_view->setSortingEnabled(true);
    // A header starts with a descending indicator; the differences read
    // best, and export, in name order.
    m_view->sortByColumn(TConfigDiffModel::SettingColumn, Qt::AscendingOrder);
    m_view->resizeColumnsToContents();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_count = new QLabel(this);

    auto *buttons = new QDialogButtonBox(this);
    auto *csv = buttons->addButton(Tr("Export CSV..."), QDialogButtonBox::ActionRole);
    csv->setObjectName(QStringLiteral("btnExportCsv"));
    connect(csv, &QPushButton::clicked, this, &TConfigDiffForm::exportCsv);
    if (offerApply) {
        auto *apply = buttons->addButton(Tr("Apply"), QDialogButtonBox::AcceptRole);
        apply->setObjectName(QStringLiteral("btnApply"));
        // Apply emits applyRequested and only then accepts. Cancel and Close both arrive through
        // rejected.
        connect(apply, &QPushButton::clicked, this, [this] {
            emit applyRequested();
            accept();
        });
        buttons->addButton(QDialogButtonBox::Cancel);
    } else {
        buttons->addButton(QDialogButtonBox::Close);
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *filters = new QHBoxLayout;
    filters->addWidget(m_filter, 1);
    filters->addWidget(m_readOnly);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_count);
    layout->addWidget(buttons);
    resize(760, 480);

    connect(m_filter, &QLineEdit::textChanged, this, &TConfigDiffForm::updateFilter);
    connect(m_readOnly, &QCheckBox::toggled, this, &TConfigDiffForm::updateFilter);
    // A model reset changes the row counts, so the filter and the label are refreshed.
    connect(&model, &QAbstractItemModel::modelReset, this, &TConfigDiffForm::updateFilter);
    updateFilter();
}

void TConfigDiffForm::SetFilterText(const QString &text)
{
    m_filter->setText(text);
}

void TConfigDiffForm::SetShowReadOnly(bool show)
{
    m_readOnly->setChecked(show);
}

int TConfigDiffForm::VisibleRows() const
{
    return m_proxy->rowCount();
}

void TConfigDiffForm::updateFilter()
{
    // m_proxy is always the TDiffFilter made in the constructor.
    auto *proxy = static_cast<TDiffFilter *>(m_proxy);
    proxy->ShowReadOnly = m_readOnly->isChecked();
    proxy->setFilterFixedString(m_filter->text());
    proxy->Refilter();
    // For example, 12 differences with 3 passing the filters read "3 of 12 differences shown."; an
    // empty model reads "No differences." whatever the filters are.
    m_count->setText(
        m_model.rowCount() == 0
            ? Tr("No differences.")
            : Tr("%1 of %2 differences shown.").arg(m_proxy->rowCount()).arg(m_model.rowCount()));
}

// Each visible row is mapped to its source row, and that row number indexes Differences()
// directly. The rows come in the proxy's order, so the CSV keeps the table's current sort. The
// server column's header is passed along to ToCsv.
QByteArray TConfigDiffForm::VisibleCsv() const
{
    std::vector<TConfigDifference> shown;
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        shown.push_back(
            m_model.Differences()[std::size_t(m_proxy->mapToSource(m_proxy->index(row, 0)).row())]);
    return TConfigDiff::ToCsv(shown,
                              m_model.headerData(TConfigDiffModel::ServerColumn, Qt::Horizontal).toString());
}

void TConfigDiffForm::exportCsv()
{
    QString fileName
        = QFileDialog::getSaveFileName(this, Tr("Export CSV..."), QString(), Tr("CSV files") + " (*.csv)");
    if (fileName.isEmpty())
        return;
    // The check ignores case, so "data.CSV" is kept as it is, while "data" becomes "data.csv".
    if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        fileName += QLatin1String(".csv");
    QString error;
    // A failed write shows a warning box that does not block and frees itself when closed.
    if (!FileSaving::SaveAtomically(fileName, VisibleCsv(), &error)) {
        auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                    Tr("Could not write %1: %2").arg(fileName, error), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}
