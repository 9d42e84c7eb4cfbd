/*
 * Adds copy and CSV export to an item view through a helper object parented to the view and found
 * again by its object name. The helper owns two actions: Copy puts the selected cells on the
 * clipboard as CSV, and Export writes the whole model to a file chosen through a replaceable
 * chooser. A filter on the view's viewport answers context-menu requests with a menu of both
 * actions, but only for views using the default menu policy. Write failures go to the optional
 * error sink.
 */
#include "widgets/GridExport.h"

#include "data/GridCsv.h"
#include "foundation/FileSaving.h"
#include "foundation/Translation.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr const char *ObjectName = "GridExport";

// The default file chooser; tests replace it through SetFileChooser.
QString ChooseFile(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, QString(), filter);
}

// Only table views can hide rows or columns here; for any other view every cell counts as shown.
bool IsHidden(const QAbstractItemView &view, int row, int column)
{
    if (const auto *table = qobject_cast<const QTableView *>(&view))
        return table->isRowHidden(row) || table->isColumnHidden(column);
    return false;
}

} // namespace

// Parenting to the view ties the helper's lifetime to it, and the object name is what Of searches
// for. The viewport gets the filter because that is where a view's context-menu events arrive.
TGridExport::TGridExport(QAbstractItemView &view, ErrorSink errors)
    : QObject(&view), m_view(view), m_errors(std::move(errors)), m_chooser(ChooseFile)
{
    setObjectName(QString::fromLatin1(ObjectName));
    m_copy = new QAction(Tr("Copy"), &view);
    m_copy->setObjectName(QStringLiteral("actGridCopy"));
    m_copy->setShortcut(QKeySequence::Copy);
    // Only while the grid has the focus: the window's other Ctrl+C stay.
    m_copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_copy, &QAction::triggered, this, &TGridExport::Copy);
    view.addAction(m_copy);
    m_export = new QAction(Tr("Export as CSV..."), &view);
    m_export->setObjectName(QStringLiteral("actGridExport"));
    connect(m_export, &QAction::triggered, this, &TGridExport::ExportAs);
    view.viewport()->installEventFilter(this);
}

// Repeated calls on the same view return the existing helper, so the view never gets a second set
// of actions.
TGridExport *TGridExport::Attach(QAbstractItemView &view, ErrorSink errors)
{
    if (TGridExport *attached = Of(view))
        return attached;
    return new TGridExport(view, std::move(errors));
}

TGridExport *TGridExport::Of(const QAbstractItemView &view)
{
    return view.findChild<TGridExport *>(QString::fromLatin1(ObjectName), Qt::FindDirectChildrenOnly);
}

void TGridExport::AttachAll(QWidget &root, const ErrorSink &errors)
{
    // Grids only: the lists inside combo boxes are item views too.
    for (QTableView *view : root.findChildren<QTableView *>())
        Attach(*view, errors);
}

QString TGridExport::AllCsv() const
{
    const QAbstractItemModel *model = m_view.model();
    // Passes true where the whole-grid copy in SelectionCsv passes false.
    return model ? GridCsv::FromModel(*model, true) : QString();
}

QString TGridExport::SelectionCsv() const
{
    const QAbstractItemModel *model = m_view.model();
    if (!model)
        return {};
    const QModelIndexList selected
        = m_view.selectionModel() ? m_view.selectionModel()->selectedIndexes() : QModelIndexList();
    if (selected.isEmpty())
        return GridCsv::FromModel(*model, false);
    // The selected cells row by row, in the columns any of them uses; a cell
    // not selected in such a row stays an empty field, so columns line up.
    std::set<int> columns;
    // The std::map keeps rows in ascending order, whatever order the selection lists them in. For
    // example, cells (row 2, col 1) = "a", (2, 3) = "c" and (5, 1) = "b" give columns {1, 3} and
    // two lines: a,c then b with an empty second field.
    std::map<int, std::map<int, QString>> rows;
    for (const QModelIndex &index : selected) {
        if (IsHidden(m_view, index.row(), index.column()))
            continue;
        columns.insert(index.column());
        rows[index.row()][index.column()] = index.data(Qt::DisplayRole).toString();
    }
    QString text;
    for (const auto &[row, cells] : rows) {
        QStringList fields;
        for (int column : columns) {
            const auto cell = cells.find(column);
            fields << (cell == cells.end() ? QString() : cell->second);
        }
        text += GridCsv::Line(fields);
    }
    return text;
}

void TGridExport::Copy() const
{
    QApplication::clipboard()->setText(SelectionCsv());
}

void TGridExport::ExportAs()
{
    QString fileName
        = m_chooser(m_view.window(), Tr("Export as CSV"), Tr("CSV file") + QStringLiteral(" (*.csv)"));
    if (fileName.isEmpty())
        return;
    // The extension is added only when missing, compared case-insensitively, so "out.CSV" keeps
    // its name.
    if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        fileName += QLatin1String(".csv");
    ExportTo(fileName);
}

bool TGridExport::ExportTo(const QString &fileName)
{
    QString reason;
    // On failure SaveAtomically fills reason, which becomes part of the reported message.
    if (FileSaving::SaveAtomically(fileName, AllCsv().toUtf8(), &reason))
        return true;
    // Without a sink the failure is reported only through the return value.
    if (m_errors)
        m_errors(Tr("Could not write %1").arg(fileName) + QStringLiteral(": ") + reason);
    return false;
}

void TGridExport::AddActions(QMenu &menu)
{
    if (!menu.isEmpty())
        menu.addSeparator();
    menu.addAction(m_copy);
    menu.addAction(m_export);
}

bool TGridExport::eventFilter(QObject *watched, QEvent *event)
{
    // A grid with a menu of its own adds the actions there.
    if (event->type() != QEvent::ContextMenu || m_view.contextMenuPolicy() != Qt::DefaultContextMenu)
        return QObject::eventFilter(watched, event);
    PopupAt(static_cast<QContextMenuEvent *>(event)->globalPos());
    // Returning true consumes the event, so the view does not handle the same request a second
    // time.
    return true;
}

void TGridExport::PopupAt(const QPoint &globalPosition)
{
    auto *menu = new QMenu(&m_view);
    menu->setObjectName(QStringLiteral("mnuGridExport"));
    // A new menu is built on each request; this attribute frees it once it closes, and popup
    // returns at once instead of waiting for a choice.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddActions(*menu);
    menu->popup(globalPosition);
}
