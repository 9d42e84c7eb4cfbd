#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMessageBox;
class QWidget;
class TPageHost;
class TSelectPpRangeForm;
struct TFeatureSwitches;

// The configuration report actions of the File and Report menus: the file
// (and for the variant with PPs, the PPID range) is chosen here, then
// reportRequested hands over. Nothing starts while a report is read.
class TConfigurationReportMenu : public QObject
{
    Q_OBJECT

public:
    // Asks for the report's file and calls back with it, not with a cancel.
    using FileChooser = std::function<void(std::function<void(const QString &)> chosen)>;

    TConfigurationReportMenu(TPageHost &host, QWidget *window, QMenu *fileMenu, QMenu *reportMenu);

    void ApplyFeatures(const TFeatureSwitches &features);
    // The system's PP count presets the last PPID.
    void SetPpCount(int count) { m_ppCount = count; }
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // Without PPs.
    void SaveAsText();
    // With the PPs of a range chosen first.
    void SaveAsTextWithPps();
    // By the server's software: its log files, or the text report with or
    // without PPs as the user answers.
    void SaveOnPc();

    QAction *Action(const char *name) const;
    // Null while not shown.
    TSelectPpRangeForm *RangeForm() const;
    QMessageBox *Question() const;

signals:
    // First PPID 0: no users in the report.
    void reportRequested(const QString &fileName, int firstPpid, int lastPpid);
    // Servers that collect their files themselves.
    void logCollectionRequested();

private:
    QAction *addAction(const char *name, const QString &caption, void (TConfigurationReportMenu::*run)());
    bool reportRunning() const;
    void chooseFile(int firstPpid, int lastPpid);

    TPageHost &m_host;
    QWidget *m_window;
    QMenu *m_fileMenu;
    QMenu *m_reportMenu;
    FileChooser m_chooseFile;
    int m_ppCount = 0;
    bool m_logCollection = true;
    QAction *actSaveConfigurationStatisticsAsTxt = nullptr;
    QAction *actSaveConfigurationStatisticsAsTxtInclPp = nullptr;
    QAction *actSaveConfigurationStatisticsOnPc = nullptr;
    QPointer<TSelectPpRangeForm> m_rangeForm;
    QPointer<QMessageBox> m_question;
};
