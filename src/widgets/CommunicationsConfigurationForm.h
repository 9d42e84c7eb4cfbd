#pragma once

#include "settings/ConnectionConfig.h"
#include "transport/SerialPortDiscovery.h"

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class TEditConnectionForm;
class TExtStringGrid;

// Lets the user create, change, delete, import and export the stored
// connections. Works on the list it is given.
class TCommunicationsConfigurationForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ColNumber = 0;
    static constexpr int ColName = 1;
    static constexpr int ColType = 2;
    static constexpr int ColInfo = 3;
    static constexpr int BoldTextMargin = 10;

    TCommunicationsConfigurationForm(TConnectionConfig &config,
                                     const SerialPortDiscovery::TPresenceList &presence,
                                     QWidget *parent = nullptr);

    // The selected list index, -1 when no connection row is selected.
    int SelectedIndex() const { return m_selectedRow - 1; }
    void SelectRow(int row);
    TEditConnectionForm *EditForm() const { return m_editForm; }
    TExtStringGrid *Grid() const { return esgCc; }

    // Reads the file and appends its connections under unique names; false
    // (and a warning shown) when the file cannot be read.
    bool ImportFrom(const QString &fileName);
    // False (and a warning shown) when the file cannot be written.
    bool ExportTo(const QString &fileName);

    static QString TypeText(ConnectionType type);
    static QString InfoText(const TConnectionData &record);

private:
    void RebuildGrid();
    void UpdateActions();
    void FitColumn(int col, const QString &text);
    void esgCcCellClick(Qt::MouseButton button, Qt::KeyboardModifiers shift, int col, int row, int x, int y);
    void actCreateExecute();
    void actChangeExecute();
    void actDeleteExecute();
    void actImportExecute();
    void actExportExecute();
    void ShowWarning(const QString &text);

    TConnectionConfig &m_config;
    int m_selectedRow = 0;
    TEditConnectionForm *m_editForm;
    TExtStringGrid *esgCc;
    QAction *actImport;
    QAction *actExport;
    QAction *actClose;
    QAction *actCreate;
    QAction *actDelete;
    QAction *actChange;
    QMenu *m_popup;
    QPushButton *btnClose;
};
