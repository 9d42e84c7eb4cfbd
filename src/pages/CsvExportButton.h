#pragma once

#include <QPushButton>

#include <functional>

class TPageHost;

// "Export CSV...": asks for a file and writes the grid's CSV there through a
// temporary file, so a failed write keeps the previous file; a failure is
// shown as an error.
class TCsvExportButton : public QPushButton
{
    Q_OBJECT

public:
    using Content = std::function<QString()>;

    TCsvExportButton(TPageHost &host, const QString &title, Content content, QWidget *parent = nullptr);

    // Writes the CSV to the file; false, with the error shown, on failure.
    bool ExportTo(const QString &fileName);

private:
    void askAndExport();

    TPageHost &m_host;
    QString m_title;
    Content m_content;
};
