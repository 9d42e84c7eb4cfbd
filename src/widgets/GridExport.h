#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAbstractItemView;
class QAction;
class QMenu;

// "Copy" (Ctrl+C) and "Export as CSV..." for a grid: the cells it shows as
// comma-separated values, quoted where needed. Copy takes the selected cells
// (the whole grid when nothing is selected); the export writes every row with
// the column headers through a temporary file and reports a failure. A grid
// with its own context menu adds AddActions to it; others get a menu of the
// two actions.
class TGridExport : public QObject
{
    Q_OBJECT

public:
    using ErrorSink = std::function<void(const QString &text)>;
    // The file the export writes to; empty when the user chose none.
    using FileChooser = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;

    // Owned by the view.
    static TGridExport *Attach(QAbstractItemView &view, ErrorSink errors);
    // The helper attached to a view, or null.
    static TGridExport *Of(const QAbstractItemView &view);
    // Attaches to every grid (table view) below the widget that has none yet.
    static void AttachAll(QWidget &root, const ErrorSink &errors);

    QString SelectionCsv() const;
    QString AllCsv() const;
    void Copy() const;
    void ExportAs();
    // False, with the error reported, when the file could not be written.
    bool ExportTo(const QString &fileName);
    void AddActions(QMenu &menu);
    // The menu of the two actions, for a grid whose own menu has nothing for
    // the place clicked.
    void PopupAt(const QPoint &globalPosition);
    // Tests answer the file dialog.
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TGridExport(QAbstractItemView &view, ErrorSink errors);

    QAbstractItemView &m_view;
    ErrorSink m_errors;
    FileChooser m_chooser;
    QAction *m_copy;
    QAction *m_export;
};
