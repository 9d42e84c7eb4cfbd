/*
 * Dialog that lists the connections of the TConnectionConfig it holds by reference in a grid, and
 * lets the user create, change, delete, import and export them. Every edit goes straight into
 * m_config; when records are added, SortConnections follows. RebuildGrid then refills the grid
 * from the config, clears the selection and updates which actions are enabled. Grid row 0 holds
 * the headers, so row r shows list index r-1; m_selectedRow keeps that offset and SelectedIndex
 * removes it. Create and Change share one TEditConnectionForm, which is loaded with LoadRecord
 * before exec and read with Record after it is accepted.
 */
#include "CommunicationsConfigurationForm.h"

#include "EditConnectionForm.h"
#include "ExtStringGrid.h"
#include "TextFormat.h"
#include "foundation/Translation.h"

#include <QAction>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Creates an action owned by parent and gives it an object name, so findChild can look it up by
// name.
QAction *NewAction(const char *objectName, const QString &text, QObject *parent)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(objectName));
    return action;
}

// Background that SelectRow gives the highlighted row's Name, Type and Info cells.
const QColor SelectedRowColor = Qt::cyan;

} // namespace

// The config is held by reference, so every edit changes the caller's object at once. The edit
// form is built once with the presence list and reused for every Create and Change.
TCommunicationsConfigurationForm::TCommunicationsConfigurationForm(
    TConnectionConfig &config, const SerialPortDiscovery::TPresenceList &presence, QWidget *parent)
    : QDialog(parent), m_config(config), m_editForm(new TEditConnectionForm(presence, this))
{
    setObjectName("CommunicationsConfigurationForm");
    setWindowTitle(Tr("Communications Configuration"));

    actImport = NewAction("actImport", Tr("Import"), this);
    actExport = NewAction("actExport", Tr("Export"), this);
    actClose = NewAction("actClose", Tr("Close"), this);
    actCreate = NewAction("actCreate", Tr("Create"), this);
    actDelete = NewAction("actDelete", Tr("Delete"), this);
    actChange = NewAction("actChange", Tr("Change"), this);
    connect(actImport, &QAction::triggered, this, &TCommunicationsConfigurationForm::actImportExecute);
    connect(actExport, &QAction::triggered, this, &TCommunicationsConfigurationForm::actExportExecute);
    // Close and btnClose both accept. There is no cancel path, because the changes are already in
    // m_config by then.
    connect(actClose, &QAction::triggered, this, &QDialog::accept);
    connect(actCreate, &QAction::triggered, this, &TCommunicationsConfigurationForm::actCreateExecute);
    connect(actDelete, &QAction::triggered, this, &TCommunicationsConfigurationForm::actDeleteExecute);
    connect(actChange, &QAction::triggered, this, &TCommunicationsConfigurationForm::actChangeExecute);

    auto *menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(Tr("File"));
    file->addAction(actImport);
    file->addAction(actExport);
    file->addAction(actClose);
    QMenu *edit = menuBar->addMenu(Tr("Edit"));
    edit->addAction(actCreate);
    edit->addAction(actDelete);
    edit->addAction(actChange);

    m_popup = new QMenu(this);
    m_popup->setObjectName("pmConnection");
    // These popup items call the same slots as the Edit actions but are separate actions, so
    // UpdateActions never disables them. The handlers check SelectedIndex themselves, and the
    // popup only opens over a selected row.
    m_popup->addAction(Tr("Create"), this, &TCommunicationsConfigurationForm::actCreateExecute)
        ->setObjectName("miCreate");
    m_popup->addAction(Tr("Delete"), this, &TCommunicationsConfigurationForm::actDeleteExecute)
        ->setObjectName("miDelete");
    m_popup->addAction(Tr("Change"), this, &TCommunicationsConfigurationForm::actChangeExecute)
        ->setObjectName("miChange");

    esgCc = new TExtStringGrid;
    esgCc->setObjectName("esgCc");
    // Qt's own selection is off; a selection exists only as the cells that SelectRow paints.
    esgCc->setSelectionMode(QAbstractItemView::NoSelection);
    esgCc->SetColCount(4);
    connect(esgCc, &TExtStringGrid::CellClick, this, &TCommunicationsConfigurationForm::esgCcCellClick);
    // A fixed-cell click goes to the same handler. A click on header row 0 makes SelectRow clear
    // the selection.
    connect(esgCc, &TExtStringGrid::FixedCellClick, this, &TCommunicationsConfigurationForm::esgCcCellClick);

    btnClose = new QPushButton(Tr("Close"));
    btnClose->setObjectName("btnClose");
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(esgCc);
    layout->addLayout(buttons);
    resize(600, 300);
    // This must run after the actions exist, because it ends in UpdateActions, which uses
    // actChange and actDelete.
    RebuildGrid();
}

// Offline has no text and returns an empty string. The break falls through to the same empty
// return, which also covers any value outside the enum.
QString TCommunicationsConfigurationForm::TypeText(ConnectionType type)
{
    switch (type) {
    case ConnectionType::NullModemCable:
        return Tr("Null Modem Cable");
    case ConnectionType::Modem:
        return Tr("Modem");
    case ConnectionType::Telnet:
        return Tr("Telnet");
    case ConnectionType::Offline:
        break;
    }
    return {};
}

// The port number goes in as a string for the %d, so a null-modem record on port 3 reads as COM3.
// Offline records get an empty string.
QString TCommunicationsConfigurationForm::InfoText(const TConnectionData &record)
{
    const QString com = QString::number(record.ComPort);
    switch (record.ConnectionType) {
    case ConnectionType::NullModemCable:
        return FormatText(Tr("COM%d"), {com});
    case ConnectionType::Modem:
        return FormatText(Tr("COM%d, PBX Prefix: %s, Phone Number: %s, Extension: %s, Wait/Pause: %s, "
                             "Pulse Dialing: %s"),
                          {com, record.PbxPrefix, record.PhoneNumber, record.Extension, record.WaitPause,
                           record.PulseDialing ? Tr("True") : Tr("False")});
    case ConnectionType::Telnet:
        return FormatText(Tr("IP Address: %s, Port: %d"),
                          {record.IpAddress, QString::number(record.TcpPort)});
    case ConnectionType::Offline:
        break;
    }
    return {};
}

// Only ever widens a column, never narrows it. The width is measured in bold, the font SelectRow
// uses for the selected row, plus BoldTextMargin. For example, text 80 px wide needs 90, so a
// column of 100 stays as it is; text 95 px wide needs 105 and widens the column.
void TCommunicationsConfigurationForm::FitColumn(int col, const QString &text)
{
    QFont bold = esgCc->font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(text) + BoldTextMargin;
    if (needed > esgCc->ColWidth(col))
        esgCc->SetColWidth(col, needed);
}

// One extra row holds the headers, so an empty config gives a grid with only the header row. Each
// rebuild first resets the columns to their default widths, which is the only place they can
// shrink back.
void TCommunicationsConfigurationForm::RebuildGrid()
{
    esgCc->BeginUpdate();
    esgCc->Clear();
    esgCc->SetRowCount(m_config.ConnectionCount() + 1);
    const int widths[] = {15, 100, 100, 100};
    const QString headers[] = {Tr("No."), Tr("Name"), Tr("Type"), Tr("Info")};
    for (int col = 0; col < 4; ++col) {
        esgCc->SetColWidth(col, widths[col]);
        esgCc->SetCell(col, 0, headers[col]);
        FitColumn(col, headers[col]);
    }
    for (int i = 0; i < m_config.ConnectionCount(); ++i) {
        const TConnectionData record = m_config.GetConnection(i);
        // The No. column is 1-based and matches the grid row, not the list index.
        const QString texts[]
            = {QString::number(i + 1), record.Name, TypeText(record.ConnectionType), InfoText(record)};
        for (int col = 0; col < 4; ++col) {
            esgCc->SetCell(col, i + 1, texts[col]);
            FitColumn(col, texts[col]);
        }
    }
    esgCc->EndUpdate();
    // The selection goes back to none, because sorting or deleting changes which record each row
    // shows.
    m_selectedRow = 0;
    UpdateActions();
}

// First the old row's Name to Info cells go back to the inherited colour and font. Then the new
// row is kept only if it is a data row, otherwise the selection becomes 0. With 3 connections
// RowCount is 4: SelectRow(2) highlights list index 1, while SelectRow(0) or SelectRow(4) clears
// the selection.
void TCommunicationsConfigurationForm::SelectRow(int row)
{
    if (m_selectedRow > 0 && m_selectedRow < esgCc->RowCount()) {
        for (int col = ColName; col <= ColInfo; ++col) {
            TCellProperties &cell = esgCc->CellProperties(col, m_selectedRow);
            cell.InheritColor = true;
            cell.InheritFont = true;
        }
    }
    m_selectedRow = row > 0 && row < esgCc->RowCount() ? row : 0;
    if (m_selectedRow > 0) {
        QFont bold = esgCc->Model()->Font;
        bold.setBold(true);
        for (int col = ColName; col <= ColInfo; ++col) {
            TCellProperties &cell = esgCc->CellProperties(col, m_selectedRow);
            cell.SetColor(SelectedRowColor);
            cell.Font = bold;
            // The font colour is copied from the model because the cell no longer inherits its
            // font settings.
            cell.FontColor = esgCc->Model()->FontColor;
            cell.InheritFont = false;
        }
    }
    UpdateActions();
}

// Create, Import and Export stay enabled at all times; only Change and Delete need a selected row.
void TCommunicationsConfigurationForm::UpdateActions()
{
    const bool selected = m_selectedRow > 0;
    actChange->setEnabled(selected);
    actDelete->setEnabled(selected);
}

// The column and the modifiers are ignored. x and y are mapped from the grid's viewport to screen
// coordinates for the popup.
void TCommunicationsConfigurationForm::esgCcCellClick(Qt::MouseButton button, Qt::KeyboardModifiers, int,
                                                      int row, int x, int y)
{
    SelectRow(row);
    if (button == Qt::RightButton && m_selectedRow > 0)
        m_popup->popup(esgCc->viewport()->mapToGlobal(QPoint(x, y)));
}

void TCommunicationsConfigurationForm::actCreateExecute()
{
    // A new record starts as a null-modem cable on COM1.
    TConnectionData fresh;
    fresh.ConnectionType = ConnectionType::NullModemCable;
    fresh.ComPort = 1;
    m_editForm->setWindowTitle(Tr("Create Connection"));
    m_editForm->LoadRecord(fresh);
    if (m_editForm->exec() != QDialog::Accepted)
        return;
    TConnectionData record = m_editForm->Record();
    // Every accepted record's name goes through UniqueName of m_config before it is added.
    record.Name = m_config.UniqueName(record.Name);
    m_config.AddConnection(record);
    // After sorting, the new record's row depends on the sort order, and the rebuild leaves
    // nothing selected.
    m_config.SortConnections();
    RebuildGrid();
}

void TCommunicationsConfigurationForm::actChangeExecute()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    m_editForm->setWindowTitle(Tr("Change Connection"));
    // If the edit form is cancelled, the config stays untouched.
    m_editForm->LoadRecord(m_config.GetConnection(index));
    if (m_editForm->exec() != QDialog::Accepted)
        return;
    // The old record goes first, so an unchanged name stays as it is.
    m_config.DeleteConnection(index);
    TConnectionData record = m_editForm->Record();
    record.Name = m_config.UniqueName(record.Name);
    // A change is a delete plus an add, so after sorting the record can move to another row.
    m_config.AddConnection(record);
    m_config.SortConnections();
    RebuildGrid();
}

void TCommunicationsConfigurationForm::actDeleteExecute()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // The number is 1-based to match the No. column: list index 0 is asked about as "Delete #1".
    QMessageBox confirm(
        QMessageBox::Warning, windowTitle(),
        FormatText(Tr("Delete #%d: %s"), {QString::number(index + 1), m_config.GetConnection(index).Name}),
        QMessageBox::Ok | QMessageBox::Cancel, this);
    confirm.setObjectName("DeleteConfirmation");
    if (confirm.exec() != QMessageBox::Ok)
        return;
    m_config.DeleteConnection(index);
    RebuildGrid();
}

void TCommunicationsConfigurationForm::actImportExecute()
{
    const QString fileName = QFileDialog::getOpenFileName(this, Tr("Import"), QString(),
                                                          Tr("Communications Configuration File (*.cc)"));
    // An empty file name means the user cancelled the dialog.
    if (!fileName.isEmpty())
        ImportFrom(fileName);
}

void TCommunicationsConfigurationForm::actExportExecute()
{
    // A dialog object is used so that a default suffix can be set: a name typed without an
    // extension gets ".cc".
    QFileDialog dialog(this, Tr("Export"), QString(), Tr("Communications Configuration File (*.cc)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("cc"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ExportTo(dialog.selectedFiles().constFirst());
}

// The file loads into a separate config, so a failed read leaves m_config as it was. Each imported
// name is checked against m_config, including the records this loop has already added. Sorting
// happens once, after all records are added.
bool TCommunicationsConfigurationForm::ImportFrom(const QString &fileName)
{
    TConnectionConfig imported;
    if (!imported.LoadConnections(fileName)) {
        ShowWarning(FormatText(Tr("Cannot read %s"), {fileName}));
        return false;
    }
    for (int i = 0; i < imported.ConnectionCount(); ++i) {
        TConnectionData record = imported.GetConnection(i);
        record.Name = m_config.UniqueName(record.Name);
        m_config.AddConnection(record);
    }
    m_config.SortConnections();
    RebuildGrid();
    return true;
}

bool TCommunicationsConfigurationForm::ExportTo(const QString &fileName)
{
    // Writes the whole of m_config, not only a selection.
    if (m_config.SaveConnections(fileName))
        return true;
    ShowWarning(FormatText(Tr("Cannot write %s"), {fileName}));
    return false;
}

void TCommunicationsConfigurationForm::ShowWarning(const QString &text)
{
    // Not blocking: the caller goes on, the user closes the note.
    auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setObjectName("WarningMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
