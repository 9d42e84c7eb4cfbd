/*
 * Asks for a target file on click, adds the .csv extension when it is missing, and writes the text
 * from the content callback as UTF-8 through FileSaving::SaveAtomically; a failed save is reported
 * through the page host, with the file name and the reason the saver gave.
 */
#include "pages/CsvExportButton.h"

#include "foundation/FileSaving.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"

#include <QFileDialog>

TCsvExportButton::TCsvExportButton(TPageHost &host, const QString &title, Content content, QWidget *parent)
    : QPushButton(Tr("Export CSV..."), parent), m_host(host), m_title(title), m_content(std::move(content))
{
    connect(this, &QPushButton::clicked, this, &TCsvExportButton::askAndExport);
}

void TCsvExportButton::askAndExport()
{
    QString fileName
        = QFileDialog::getSaveFileName(this, m_title, QString(), Tr("CSV file") + QStringLiteral(" (*.csv)"));
    // An empty name means the save dialog was cancelled, so nothing is written.
    if (fileName.isEmpty())
        return;
    // The check ignores case, so "grid.CSV" is kept as it is while "grid" becomes "grid.csv".
    if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        fileName += QLatin1String(".csv");
    ExportTo(fileName);
}

bool TCsvExportButton::ExportTo(const QString &fileName)
{
    QString reason;
    // The content callback runs here, at export time, so the file gets the grid's text as it is at
    // that moment.
    if (FileSaving::SaveAtomically(fileName, m_content().toUtf8(), &reason))
        return true;
    m_host.ShowError(Tr("Could not write %1").arg(fileName) + QStringLiteral(": ") + reason);
    return false;
}
