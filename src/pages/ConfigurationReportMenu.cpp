/*
 * Builds the three configuration report actions, adds each one to both the File and the Report
 * menu, and turns the user's choices into a reportRequested or logCollectionRequested signal.
 * SaveOnPc either hands over to log collection or asks whether to include PP data, then goes on to
 * SaveAsTextWithPps or SaveAsText. The PP variant opens a range form first, and both paths end in
 * chooseFile, which runs the replaceable file chooser. Each entry point and the final file
 * callback check reportRunning, so nothing is requested while a SystemConfig job is active.
 * Dialogs are opened with open(), so control returns at once and answers arrive through connected
 * slots.
 */
#include "pages/ConfigurationReportMenu.h"

#include "data/FeatureSwitches.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "pages/PageHost.h"
#include "session/ServerSession.h"
#include "widgets/SelectPpRangeForm.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

// Parented to the window, so this object lives as long as the window does.
TConfigurationReportMenu::TConfigurationReportMenu(TPageHost &host, QWidget *window, QMenu *fileMenu,
                                                   QMenu *reportMenu)
    : QObject(window), m_host(host), m_window(window), m_fileMenu(fileMenu), m_reportMenu(reportMenu)
{
    // Window-modal without a nested loop; the choice comes back later.
    m_chooseFile = [this](std::function<void(const QString &)> chosen) {
        // Each call creates a fresh dialog that deletes itself when closed. fileSelected fires
        // only when the user accepts, so cancelling never reaches the callback.
        auto *dialog = new QFileDialog(m_window);
        dialog->setObjectName("ReportFileDialog");
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setNameFilter(Tr("System Configuration Text (*.txt)"));
        dialog->setDefaultSuffix(QStringLiteral("txt"));
        // This object is the connection's context, so the callback is dropped if this object is
        // destroyed first.
        connect(dialog, &QFileDialog::fileSelected, this, std::move(chosen));
        dialog->open();
    };
    actSaveConfigurationStatisticsAsTxt
        = addAction("actSaveConfigurationStatisticsAsTxt",
                    Tr("Save configuration statistics as *.txt (not including PP's)"),
                    &TConfigurationReportMenu::SaveAsText);
    actSaveConfigurationStatisticsAsTxtInclPp
        = addAction("actSaveConfigurationStatisticsAsTxtInclPp",
                    Tr("Save configuration statistics as *.txt (including PP's)"),
                    &TConfigurationReportMenu::SaveAsTextWithPps);
    actSaveConfigurationStatisticsOnPc
        = addAction("actSaveConfigurationStatisticsOnPc", Tr("Save configuration statistics on PC"),
                    &TConfigurationReportMenu::SaveOnPc);
}

// The window owns the action, not either menu, so one QAction and its visibility are shared by
// both menus.
QAction *TConfigurationReportMenu::addAction(const char *name, const QString &caption,
                                             void (TConfigurationReportMenu::*run)())
{
    auto *action = new QAction(caption, m_window);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, run);
    m_fileMenu->addAction(action);
    m_reportMenu->addAction(action);
    return action;
}

// Finds the action by object name among the window's children; this works because addAction
// parents each action to the window. Returns null for an unknown name.
QAction *TConfigurationReportMenu::Action(const char *name) const
{
    return m_window->findChild<QAction *>(QLatin1String(name));
}

TSelectPpRangeForm *TConfigurationReportMenu::RangeForm() const
{
    return m_rangeForm;
}

QMessageBox *TConfigurationReportMenu::Question() const
{
    return m_question;
}

// Only the two text variants follow SaveStatisticsAsText; the on-PC action keeps its visibility.
// SaveStatisticsGetsFiles decides which path SaveOnPc takes.
void TConfigurationReportMenu::ApplyFeatures(const TFeatureSwitches &features)
{
    actSaveConfigurationStatisticsAsTxt->setVisible(features.SaveStatisticsAsText);
    actSaveConfigurationStatisticsAsTxtInclPp->setVisible(features.SaveStatisticsAsText);
    m_logCollection = features.SaveStatisticsGetsFiles;
}

bool TConfigurationReportMenu::reportRunning() const
{
    // Without a job host no report is counted as running, so the actions are not blocked.
    const TJobHost *jobs = m_host.Session().Jobs();
    return jobs && jobs->IsActive(TJobKind::SystemConfig);
}

void TConfigurationReportMenu::SaveAsText()
{
    // PPIDs 0 and 0 request a report without users.
    if (!reportRunning())
        chooseFile(0, 0);
}

void TConfigurationReportMenu::SaveAsTextWithPps()
{
    if (reportRunning())
        return;
    // The form is built and connected once, then reused. If it is destroyed, the QPointer becomes
    // null and the next call builds a new form with its own connection.
    if (!m_rangeForm) {
        m_rangeForm = new TSelectPpRangeForm(m_window);
        connect(m_rangeForm, &QDialog::accepted, this,
                [this] { chooseFile(m_rangeForm->FirstPpid(), m_rangeForm->LastPpid()); });
    }
    // Preset runs on every open, so the range follows the latest SetPpCount.
    m_rangeForm->Preset(m_ppCount);
    m_rangeForm->open();
}

void TConfigurationReportMenu::SaveOnPc()
{
    if (reportRunning())
        return;
    if (m_logCollection) {
        emit logCollectionRequested();
        return;
    }
    // A question still open from an earlier click is closed first, so m_question tracks only the
    // newest box.
    if (m_question)
        m_question->close();
    auto *box = new QMessageBox(QMessageBox::Question, m_window->windowTitle(), Tr("Include PP data?"),
                                QMessageBox::Yes | QMessageBox::No, m_window);
    box->setObjectName("IncludePpQuestion");
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this](int answer) {
        // Only Yes and No lead anywhere; any other result code does nothing.
        if (answer == QMessageBox::Yes)
            SaveAsTextWithPps();
        else if (answer == QMessageBox::No)
            SaveAsText();
    });
    m_question = box;
    box->open();
}

void TConfigurationReportMenu::chooseFile(int firstPpid, int lastPpid)
{
    // The PPID range is captured by value, so the range form may change or close before a file is
    // chosen.
    m_chooseFile([this, firstPpid, lastPpid](const QString &fileName) {
        // A report may have started while the dialog was open.
        if (!fileName.isEmpty() && !reportRunning())
            emit reportRequested(fileName, firstPpid, lastPpid);
    });
}
