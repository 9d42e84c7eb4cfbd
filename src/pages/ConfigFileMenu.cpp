/*
 * Adds four actions to a menu: export the server configuration to a JSON file, compare it with a
 * file, apply a file, and write a support bundle. Each starts a configuration export job and
 * records a Step, and read acts on that step when the job finishes. Applying runs in stages: read,
 * show the differences with an apply button, run the apply job on ConfirmApply, then read back and
 * list refusals and settings that did not take. One progress dialog serves every stage, and end
 * returns to Idle and emits finished.
 */
#include "pages/ConfigFileMenu.h"

#include "data/ConfigDiffModel.h"
#include "data/SupportBundle.h"
#include "foundation/Translation.h"
#include "jobs/ConfigApply.h"
#include "jobs/ConfigExport.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "pages/PageHost.h"
#include "session/ServerSession.h"
#include "widgets/ConfigDiffForm.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>

namespace {

QString Filter()
{
    return Tr("Configuration files") + QStringLiteral(" (*.json)");
}

// Adds the extension unless the name already ends in it, ignoring case. "backup" becomes
// "backup.json", "backup.JSON" is kept, and an empty name from a cancelled dialog stays empty.
QString WithExtension(QString fileName, const char *extension)
{
    if (!fileName.isEmpty() && !fileName.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
        fileName += QLatin1String(extension);
    return fileName;
}

} // namespace

// The object is parented to the window. The two callbacks are used only when a support bundle is
// built, and either may be empty.
TConfigFileMenu::TConfigFileMenu(TPageHost &host, QWidget *window, QMenu *menu, TMessages messages,
                                 TAttachments attachments)
    : QObject(window),
      m_host(host),
      m_window(window),
      m_messages(std::move(messages)),
      m_attachments(std::move(attachments)),
      m_diffModel(std::make_unique<TConfigDiffModel>())
{
    actExport = new QAction(Tr("Export configuration..."), this);
    actExport->setObjectName(QStringLiteral("actExportConfiguration"));
    actCompare = new QAction(Tr("Compare with file..."), this);
    actCompare->setObjectName(QStringLiteral("actCompareConfiguration"));
    actApply = new QAction(Tr("Apply configuration file..."), this);
    actApply->setObjectName(QStringLiteral("actApplyConfiguration"));
    actSupportBundle = new QAction(Tr("Create support bundle..."), this);
    actSupportBundle->setObjectName(QStringLiteral("actSupportBundle"));
    for (QAction *action : {actExport, actCompare, actApply, actSupportBundle})
        menu->addAction(action);

    connect(actExport, &QAction::triggered, this, [this] {
        const QString fileName = WithExtension(
            QFileDialog::getSaveFileName(m_window, actExport->text(), QString(), Filter()), ".json");
        if (fileName.isEmpty())
            return;
        // Passwords only when asked, and then into a file only its owner reads.
        auto *box = new QMessageBox(QMessageBox::Question, actExport->text(),
                                    Tr("Include the passwords? The file will then be readable by you alone."),
                                    QMessageBox::Yes | QMessageBox::No, m_window);
        box->setObjectName(QStringLiteral("ExportSecretsBox"));
        box->setDefaultButton(QMessageBox::No);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // The box opens non-modally and its answer arrives through finished. Any answer other than
        // Yes, including closing the box, exports without passwords.
        connect(box, &QMessageBox::finished, this,
                [this, fileName](int answer) { StartExport(fileName, answer == QMessageBox::Yes); });
        box->open();
    });
    connect(actCompare, &QAction::triggered, this, [this] {
        const QString fileName
            = QFileDialog::getOpenFileName(m_window, actCompare->text(), QString(), Filter());
        if (!fileName.isEmpty())
            StartCompare(fileName);
    });
    connect(actApply, &QAction::triggered, this, [this] {
        const QString fileName
            = QFileDialog::getOpenFileName(m_window, actApply->text(), QString(), Filter());
        if (!fileName.isEmpty())
            StartApply(fileName);
    });
    connect(actSupportBundle, &QAction::triggered, this, [this] {
        const QString fileName
            = WithExtension(QFileDialog::getSaveFileName(m_window, actSupportBundle->text(), QString(),
                                                         Tr("ZIP archives") + " (*.zip)"),
                            ".zip");
        if (!fileName.isEmpty())
            StartSupportBundle(fileName);
    });

    // Progress reports move the bar only once the progress dialog exists.
    OnJobProgress<TConfigExport>(&host.Session(), this, [this](const TConfigExportProgress &progress) {
        if (m_progress) {
            m_progress->setMaximum(progress.Total);
            m_progress->setValue(progress.Done);
        }
    });
    OnJobFinished<TConfigExport>(&host.Session(), this,
                                 [this](const TJobResult &result, const TConfigExportOutcome &outcome) {
                                     read(result, outcome.Document);
                                 });
    OnJobProgress<TConfigApply>(&host.Session(), this, [this](const TConfigApplyProgress &progress) {
        if (m_progress) {
            m_progress->setMaximum(progress.Total);
            m_progress->setValue(progress.Done);
        }
    });
    OnJobFinished<TConfigApply>(
        &host.Session(), this,
        [this](const TJobResult &result, const TConfigApplyOutcome &outcome) { applied(result, outcome); });
}

TConfigFileMenu::~TConfigFileMenu() = default;

TConfigDiffForm *TConfigFileMenu::DiffForm() const
{
    return m_diffForm;
}

bool TConfigFileMenu::StartExport(const QString &fileName, bool withSecrets)
{
    m_withSecrets = withSecrets;
    return startRead(Step::Export, fileName);
}

bool TConfigFileMenu::StartCompare(const QString &fileName)
{
    // The file is loaded and checked before any job starts. A broken file is therefore reported,
    // and finished(false) is emitted, without contacting the server.
    return loadFile(fileName) && startRead(Step::Compare, fileName);
}

bool TConfigFileMenu::StartApply(const QString &fileName)
{
    return loadFile(fileName) && startRead(Step::Apply, fileName);
}

bool TConfigFileMenu::StartSupportBundle(const QString &fileName)
{
    return startRead(Step::Bundle, fileName);
}

bool TConfigFileMenu::loadFile(const QString &fileName)
{
    // Loading is refused while another step runs, so the loaded file of an ongoing apply is not
    // replaced.
    if (m_step != Step::Idle)
        return false;
    QString error;
    auto file = TConfigDocument::Load(fileName, &error);
    if (!file) {
        m_host.ShowError(error);
        emit finished(false, error);
        return false;
    }
    m_file = std::make_unique<TConfigDocument>(std::move(*file));
    return true;
}

bool TConfigFileMenu::startRead(Step step, const QString &fileName)
{
    // Verify is the one step that may start while another is under way, because applied calls it
    // while the step is still Writing. If the job host ignores the start, the step and file name
    // stay unchanged and false is returned.
    if (m_step != Step::Idle && step != Step::Verify)
        return false;
    TJobHost *jobs = m_host.Session().Jobs();
    if (!jobs) {
        m_host.ShowError(Tr("Not connected to a server."));
        return false;
    }
    if (jobs->Start(std::make_unique<TConfigExport>()) == TJobHost::StartResult::Ignored)
        return false;
    m_step = step;
    m_fileName = fileName;
    showProgress(step == Step::Verify ? Tr("Reading the configuration back...")
                                      : Tr("Reading the configuration..."));
    return true;
}

void TConfigFileMenu::showProgress(const QString &label)
{
    // The dialog is built once and reused. Auto close and auto reset are off, so it stays up
    // between stages until end or a diff hides it, and its Cancel cancels whichever configuration
    // job is running.
    if (!m_progress) {
        m_progress = new QProgressDialog(m_window);
        m_progress->setObjectName(QStringLiteral("ConfigProgress"));
        m_progress->setWindowTitle(Tr("Configuration"));
        m_progress->setMinimumDuration(0);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        connect(m_progress, &QProgressDialog::canceled, this, &TConfigFileMenu::cancel);
    }
    m_progress->setLabelText(label);
    // A range of 0 to 0 shows a busy bar until a progress report sets a maximum.
    m_progress->setRange(0, 0);
    m_progress->show();
    m_host.ShowStatusMessage(label, TPageHost::ToStatusBar);
}

void TConfigFileMenu::cancel()
{
    if (TJobHost *jobs = m_host.Session().Jobs()) {
        if (TJob *job = jobs->Job(TJobKind::ConfigExport))
            job->Cancel();
        if (TJob *job = jobs->Job(TJobKind::ConfigApply))
            job->Cancel();
    }
}

void TConfigFileMenu::read(const TJobResult &result, const std::shared_ptr<const TConfigDocument> &server)
{
    // With no step pending, the report is ignored.
    if (m_step == Step::Idle)
        return;
    if (!result.Succeeded || !server) {
        end(false, Tr("The configuration was not read: %1").arg(result.Reason));
        return;
    }
    // Settings the server could not deliver are listed in notRead. An export still saves the rest
    // but ends as failed, a comparison only mentions them, and a bundle ignores them.
    const QString notRead = server->ReadErrors.isEmpty()
        ? QString()
        : Tr(" Not read: %1").arg(server->ReadErrors.join(QLatin1String("; ")));
    QString error;
    switch (m_step) {
    case Step::Export: {
        const TConfigDocument document = m_withSecrets ? *server : server->WithoutSecrets();
        if (!document.Save(m_fileName, &error)) {
            end(false, Tr("The configuration file was not written: %1").arg(error));
            return;
        }
        end(server->ReadErrors.isEmpty(), Tr("Configuration written to %1.").arg(m_fileName) + notRead);
        return;
    }
    case Step::Bundle: {
        // The bundle is given the full document as read, the build info and whatever the two
        // callbacks return.
        TSupportBundle bundle;
        bundle.Configuration = *server;
        bundle.Build = TBuildInfo::Current();
        if (m_messages)
            bundle.Messages = m_messages();
        if (m_attachments)
            bundle.Attachments = m_attachments();
        if (!bundle.Save(m_fileName, &error)) {
            end(false, Tr("The support bundle was not written: %1").arg(error));
            return;
        }
        end(true, Tr("Support bundle written to %1.").arg(m_fileName));
        return;
    }
    case Step::Compare:
        showDiff(*server, false);
        end(true, Tr("%1 differences found.").arg(m_diffModel->rowCount()) + notRead);
        return;
    case Step::Apply:
        // An empty plan means the server already matches the file. Otherwise the progress dialog
        // is hidden and the step stays Apply while the differences are reviewed; ConfirmApply or a
        // rejected diff dialog moves it on.
        m_plan = TConfigApplyPlan::Plan(*m_file, *server);
        if (m_plan.empty()) {
            end(true, Tr("Nothing to write: the server holds the settings of the file."));
            return;
        }
        if (m_progress)
            m_progress->hide();
        showDiff(*server, true);
        return;
    case Step::Verify:
        verified(*server);
        return;
    default:
        return;
    }
}

void TConfigFileMenu::showDiff(const TConfigDocument &server, bool offerApply)
{
    // The loaded file is compared against the server document, whose side is labelled "Server".
    // Any earlier diff form is scheduled for deletion before the new one takes its place.
    m_diffModel->SetDifferences(TConfigDiff::Compare(*m_file, server), Tr("Server"));
    if (m_diffForm)
        m_diffForm->deleteLater();
    m_diffForm = new TConfigDiffForm(*m_diffModel,
                                     offerApply ? Tr("Apply %1").arg(QFileInfo(m_fileName).fileName())
                                                : Tr("Compare with %1").arg(QFileInfo(m_fileName).fileName()),
                                     offerApply, m_window);
    m_diffForm->setAttribute(Qt::WA_DeleteOnClose);
    if (offerApply) {
        connect(m_diffForm, &TConfigDiffForm::applyRequested, this, &TConfigFileMenu::ConfirmApply);
        // Closing the diff without applying ends as failed only while the step is still Apply.
        // After ConfirmApply the step is Writing, and closing has no effect.
        connect(m_diffForm, &QDialog::rejected, this, [this] {
            if (m_step == Step::Apply)
                end(false, Tr("Apply cancelled; nothing was written."));
        });
    }
    m_diffForm->show();
}

void TConfigFileMenu::ConfirmApply()
{
    if (m_step != Step::Apply)
        return;
    TJobHost *jobs = m_host.Session().Jobs();
    // A missing job host and an ignored start both end the apply as failed, and the step returns
    // to Idle.
    if (!jobs || jobs->Start(std::make_unique<TConfigApply>(m_plan)) == TJobHost::StartResult::Ignored) {
        end(false, Tr("The configuration could not be written: no connection."));
        return;
    }
    m_step = Step::Writing;
    showProgress(Tr("Writing the configuration..."));
}

void TConfigFileMenu::applied(const TJobResult &result, const TConfigApplyOutcome &outcome)
{
    if (m_step != Step::Writing)
        return;
    m_refusals.clear();
    // Each refusal becomes a line "unit: refused: reason", and the job's notes follow; any note
    // also makes the final result a failure.
    for (const TConfigRefusal &refusal : outcome.Refusals)
        m_refusals << Tr("%1: refused: %2").arg(refusal.Unit, refusal.Reason);
    m_refusals << outcome.Notes;
    // Refused units are listed once, as refused.
    std::erase_if(m_plan, [&](const TConfigWrite &write) {
        return std::any_of(outcome.Refusals.begin(), outcome.Refusals.end(),
                           [&](const TConfigRefusal &r) { return r.Unit == write.Unit; });
    });
    // On failure the stop reason comes first and the refusals follow on later lines. On success
    // the configuration is read back in the Verify step.
    if (!result.Succeeded) {
        end(false,
            Tr("The apply stopped: %1").arg(result.Reason) + QLatin1Char('\n') + m_refusals.join('\n'));
        return;
    }
    startRead(Step::Verify, m_fileName);
}

void TConfigFileMenu::verified(const TConfigDocument &readBack)
{
    QStringList lines = m_refusals;
    // Each setting of the remaining plan that the read-back still does not match adds a line with
    // its file and server values. Success needs no refusals, no notes and no such line.
    for (const TConfigDifference &d : TConfigApplyPlan::NotTaken(m_plan, readBack))
        lines << Tr("%1: did not take: file %2, server %3")
                     .arg(d.Setting(), TConfigDiff::ValueText(d, true), TConfigDiff::ValueText(d, false));
    if (lines.isEmpty()) {
        end(true, Tr("Configuration applied from %1.").arg(m_fileName));
        return;
    }
    end(false,
        Tr("Not every setting of %1 was written:").arg(m_fileName) + QLatin1Char('\n') + lines.join('\n'));
}

void TConfigFileMenu::end(bool succeeded, const QString &text)
{
    // The step is back at Idle before finished is emitted, so a Start made from a finished handler
    // is accepted. The status bar gets only the first line, while a failure shows the whole text
    // as an error.
    m_step = Step::Idle;
    if (m_progress)
        m_progress->hide();
    m_host.ShowStatusMessage(text.section(QLatin1Char('\n'), 0, 0), TPageHost::ToBoth);
    if (!succeeded)
        m_host.ShowError(text);
    emit finished(succeeded, text);
}
