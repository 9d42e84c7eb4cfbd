// config export, diff and apply: the whole configuration as one file.
#include "CliRunner.h"
#include "TerminalQuestion.h"
#include "data/ConfigApplyPlan.h"
#include "data/ConfigDiff.h"
#include "data/SupportBundle.h"
#include "foundation/Translation.h"
#include "jobs/ConfigApply.h"
#include "jobs/ConfigExport.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <unistd.h>

namespace {

// Writes the raw bytes with no conversion and flushes at once, so each result reaches standard
// output before the run goes on.
void PrintOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// One side of a difference as it is printed. A setting missing on that side prints as JSON null. A
// secret setting prints the mask text in place of its value. The missing check comes first, so an
// absent secret prints as null.
QJsonValue PrintedValue(const TConfigDifference &difference, bool fileSide)
{
    const QJsonValue &value = fileSide ? difference.FileValue : difference.ServerValue;
    if (value.isUndefined())
        return QJsonValue(QJsonValue::Null);
    if (difference.IsSecret())
        return QString::fromLatin1(TConfigDocument::MaskedSecret);
    return value;
}

// One object per difference, in the order Compare gave them. Each object holds the setting's name,
// both sides after masking, and whether the setting is read-only.
QJsonArray DifferencesJson(const std::vector<TConfigDifference> &differences)
{
    QJsonArray rows;
    for (const auto &d : differences)
        rows.append(QJsonObject {{"setting", d.Setting()},
                                 {"file", PrintedValue(d, true)},
                                 {"server", PrintedValue(d, false)},
                                 {"readOnly", d.ReadOnly}});
    return rows;
}

// --json takes precedence over --csv, and plain text is the last choice. serverHeader names the
// second side: the server, or the other file's name for an offline diff.
void PrintDifferences(const TCliOptions &options, const std::vector<TConfigDifference> &differences,
                      const QString &serverHeader)
{
    if (options.Json)
        PrintOut(QJsonDocument(DifferencesJson(differences)).toJson(QJsonDocument::Compact) + '\n');
    else if (options.Csv)
        PrintOut(TConfigDiff::ToCsv(differences, serverHeader));
    else
        PrintOut(TConfigDiff::ToText(differences, serverHeader).toUtf8());
}

// Load reports a failure as an empty optional and puts the reason into error.
std::optional<TConfigDocument> LoadOrFail(const QString &file, QString *error)
{
    return TConfigDocument::Load(file, error);
}

} // namespace

// Compares two files with no server. The second file is loaded only when the first one loaded, so
// error holds the first failure found. The exit is DifferencesFound when any difference exists,
// and Success otherwise.
int TCliRunner::RunOfflineConfigDiff(const TCliOptions &options)
{
    QString error;
    const auto file = LoadOrFail(options.ConfigFile, &error);
    const auto other = file ? LoadOrFail(options.ConfigAgainst, &error) : std::nullopt;
    if (!file || !other) {
        std::fprintf(stderr, "halvo-cli: %s\n", qPrintable(error));
        return int(ExitCode::BadInput);
    }
    const auto differences = TConfigDiff::Compare(*file, *other);
    PrintDifferences(options, differences, QFileInfo(options.ConfigAgainst).fileName());
    return int(differences.empty() ? ExitCode::Success : ExitCode::DifferencesFound);
}

// Checks the inputs before the server is read. Export and support-bundle only need a target that
// can be written. Diff and apply load the file now and keep it in m_configFile for the comparison
// after the read. Each false return has already called finish.
bool TCliRunner::prepareConfig()
{
    const bool bundle = m_options.Cmd == TCliOptions::Command::SupportBundle;
    if (bundle || m_options.ConfigWhat == TCliOptions::ConfigAction::Export) {
        const QString target = bundle ? m_options.BundleFile : m_options.ConfigFile;
        const QFileInfo info(target);
        // A target that is a folder, or whose folder is missing or read-only, fails here rather
        // than after the whole configuration has been read.
        if (info.isDir() || !QFileInfo(info.absolutePath()).isDir()
            || !QFileInfo(info.absolutePath()).isWritable()) {
            finish(ExitCode::BadInput, Tr("Cannot write the file %1").arg(target));
            return false;
        }
        return true;
    }
    QString error;
    auto file = TConfigDocument::Load(m_options.ConfigFile, &error);
    if (!file) {
        finish(ExitCode::BadInput, error);
        return false;
    }
    m_configFile = std::make_unique<TConfigDocument>(std::move(*file));
    // The question comes once the differences are known; a script must say
    // yes beforehand.
    if (m_options.ConfigWhat == TCliOptions::ConfigAction::Apply && !m_options.AssumeYes && !m_options.DryRun
        && (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO))) {
        finish(ExitCode::BadInput, Tr("config apply asks before writing; without a terminal give --yes."));
        return false;
    }
    return true;
}

// The jobs bound each wait themselves; the run's own timer stays off.
void TCliRunner::startConfigRead(bool verifying)
{
    // The stage becomes Command before the start, because each handler in bindConfigJobs acts only
    // in that stage. verifying tells configRead whether this read checks an apply. An Ignored
    // start ends the run with InternalError.
    m_stage = Stage::Command;
    m_timeout.stop();
    m_configVerifying = verifying;
    auto job = std::make_unique<TConfigExport>();
    job->setConfirmTimeout(m_options.TimeoutMs);
    m_progress.Phase(verifying ? Tr("Reading the configuration back...")
                               : Tr("Reading the configuration..."));
    if (m_session.Jobs()->Start(std::move(job)) == TJobHost::StartResult::Ignored)
        finish(ExitCode::InternalError, Tr("A configuration read is already running."));
}

// Registers the progress and finish handlers of both job types. Each handler returns at once
// unless the stage is Command. A failed read, or a read without a document, ends the run with
// InternalError.
void TCliRunner::bindConfigJobs()
{
    OnJobProgress<TConfigExport>(&m_session, this, [this](const TConfigExportProgress &progress) {
        if (m_stage == Stage::Command)
            m_progress.Progress(Tr("Configuration"), progress.Done, progress.Total);
    });
    OnJobFinished<TConfigExport>(
        &m_session, this, [this](const TJobResult &result, const TConfigExportOutcome &outcome) {
            if (m_stage != Stage::Command)
                return;
            if (!result.Succeeded || !outcome.Document) {
                finish(ExitCode::InternalError, Tr("The configuration was not read: %1").arg(result.Reason));
                return;
            }
            configRead(*outcome.Document);
        });
    OnJobProgress<TConfigApply>(&m_session, this, [this](const TConfigApplyProgress &progress) {
        if (m_stage == Stage::Command)
            m_progress.Progress(Tr("Apply"), progress.Done, progress.Total);
    });
    OnJobFinished<TConfigApply>(
        &m_session, this, [this](const TJobResult &result, const TConfigApplyOutcome &outcome) {
            if (m_stage != Stage::Command)
                return;
            // The outcome is stored before the success check, so that reportRefusals and
            // configVerified both see the refusals, the notes and the count written.
            m_configApplied = outcome;
            if (!result.Succeeded) {
                // A failed apply still lists what the server refused and noted, then ends with
                // Timeout.
                reportRefusals();
                finish(ExitCode::Timeout, Tr("The apply stopped: %1").arg(result.Reason));
                return;
            }
            // A successful apply is followed by a second read. Because verifying is set,
            // configRead passes that second read to configVerified.
            startConfigRead(true);
        });
}

// The progress display ends first so that the failure lines are not mixed into it. Each refusal is
// printed as unit and reason, and then each note.
void TCliRunner::reportRefusals()
{
    m_progress.Finish();
    for (const TConfigRefusal &refusal : m_configApplied.Refusals)
        failLine(Tr("%1: refused: %2").arg(refusal.Unit, refusal.Reason));
    for (const QString &note : m_configApplied.Notes)
        failLine(note);
}

// Handles each configuration that has been read. A support bundle gets it whole; otherwise it goes
// to export, diff or apply. For apply, the first read plans the writes and the read-back checks
// them.
void TCliRunner::configRead(const TConfigDocument &server)
{
    m_progress.Finish();
    // A part the server did not answer is named, never passed over.
    if (!m_configVerifying)
        for (const QString &error : server.ReadErrors)
            failLine(Tr("Not read: %1").arg(error));
    if (m_options.Cmd == TCliOptions::Command::SupportBundle) {
        writeSupportBundle(server);
        return;
    }
    switch (m_options.ConfigWhat) {
    case TCliOptions::ConfigAction::Export: {
        // Secrets are removed from the saved file unless --with-secrets was given.
        const TConfigDocument document = m_options.WithSecrets ? server : server.WithoutSecrets();
        QString error;
        if (!document.Save(m_options.ConfigFile, &error)) {
            finish(ExitCode::BadInput, Tr("The configuration file was not written: %1").arg(error));
            return;
        }
        printResult({{"file", m_options.ConfigFile},
                     {"units", int(document.Settings.size())},
                     {"secrets", document.HasSecrets()},
                     {"notRead", QJsonArray::fromStringList(document.ReadErrors)},
                     {"written", true}},
                    Tr("Configuration of %1 settings written to %2")
                        .arg(document.Settings.size())
                        .arg(m_options.ConfigFile));
        // The file is written even when some parts were not read. In that case the exit is
        // RequestRefused, with the number of parts not read.
        finish(server.ReadErrors.isEmpty() ? ExitCode::Success : ExitCode::RequestRefused,
               server.ReadErrors.isEmpty()
                   ? QString()
                   : Tr("Parts of the configuration not read: %1").arg(server.ReadErrors.size()));
        return;
    }
    case TCliOptions::ConfigAction::Diff: {
        // The loaded file is the first side and the server the second, under the header Server.
        const auto differences = TConfigDiff::Compare(*m_configFile, server);
        PrintDifferences(m_options, differences, Tr("Server"));
        finish(differences.empty() ? ExitCode::Success : ExitCode::DifferencesFound);
        return;
    }
    case TCliOptions::ConfigAction::Apply:
        if (m_configVerifying)
            configVerified(server);
        else
            planApply(server);
        return;
    }
}

// Plans the writes from the file and the server. Plan also lists the settings it leaves alone, and
// each is shown as a progress message. In text mode the difference table is printed before any
// question, so the user sees what would change.
void TCliRunner::planApply(const TConfigDocument &server)
{
    QStringList leftAlone;
    m_configPlan = TConfigApplyPlan::Plan(*m_configFile, server, &leftAlone);
    const auto differences = TConfigDiff::Compare(*m_configFile, server);
    if (!m_options.Json)
        PrintOut(TConfigDiff::ToText(differences, Tr("Server")).toUtf8());
    for (const QString &line : leftAlone)
        m_progress.Message(line);
    // An empty plan ends with Success; no question is asked and no job is started.
    if (m_configPlan.empty()) {
        printResult({{"file", m_options.ConfigFile},
                     {"written", 0},
                     {"refused", QJsonArray()},
                     {"notTaken", QJsonArray()}},
                    Tr("Nothing to write: the server holds the settings of the file."));
        finish(ExitCode::Success);
        return;
    }
    // A dry run lists each write in plan order with its action and ends with DifferencesFound,
    // because the plan is not empty. Example: a plan with one Create and one Write prints two
    // lines, create then write, each followed by its unit. With --json it prints the differences
    // and the plan instead.
    if (m_options.DryRun) {
        QJsonArray units;
        QString text = Tr("Would write, in this order:") + QLatin1Char('\n');
        for (const TConfigWrite &write : m_configPlan) {
            const QString action = write.Kind == TConfigWrite::Action::Remove ? Tr("remove")
                : write.Kind == TConfigWrite::Action::Create                  ? Tr("create")
                                                                              : Tr("write");
            units.append(QJsonObject {{"unit", write.Unit}, {"action", action}});
            text += QStringLiteral("  %1 %2\n").arg(action, write.Unit);
        }
        if (m_options.Json)
            printResult({{"file", m_options.ConfigFile},
                         {"differences", DifferencesJson(differences)},
                         {"plan", units}},
                        {});
        else
            PrintOut(text.toUtf8());
        finish(ExitCode::DifferencesFound);
        return;
    }
    // --yes starts the apply at once. prepareConfig has already refused a run with no terminal
    // unless --yes or --dry-run was given.
    if (m_options.AssumeYes) {
        startConfigApply();
        return;
    }
    m_configQuestion = TTerminalQuestion::Ask(Tr("Write %1 setting groups of %2 to the server?")
                                                  .arg(m_configPlan.size())
                                                  .arg(m_options.ConfigFile));
    // An empty result from Ask means no question could be put, and the run ends as prepareConfig's
    // terminal check would end it.
    if (!m_configQuestion) {
        finish(ExitCode::BadInput, Tr("config apply asks before writing; without a terminal give --yes."));
        return;
    }
    // The answer arrives later through the signal. No ends the run with InternalError, and no
    // write has been started.
    connect(m_configQuestion.get(), &TTerminalQuestion::answered, this, [this](bool yes) {
        if (yes)
            startConfigApply();
        else
            finish(ExitCode::InternalError, Tr("Apply cancelled; nothing was written."));
    });
}

// Starts the apply job with the plan; its progress and its finish reach the handlers set up in
// bindConfigJobs.
void TCliRunner::startConfigApply()
{
    auto job = std::make_unique<TConfigApply>(m_configPlan);
    job->setConfirmTimeout(m_options.TimeoutMs);
    m_progress.Phase(Tr("Writing the configuration..."));
    if (m_session.Jobs()->Start(std::move(job)) == TJobHost::StartResult::Ignored)
        finish(ExitCode::InternalError, Tr("A configuration write is already running."));
}

// Checks the read-back against the writes that the server did not refuse, and prints each setting
// NotTaken returns with both of its values. The exit is Success only when nothing was refused and
// that list is empty; otherwise it is RequestRefused.
void TCliRunner::configVerified(const TConfigDocument &readBack)
{
    reportRefusals();
    // A refused unit is listed once, as refused, not again as not taken.
    std::vector<TConfigWrite> accepted;
    // Example: with three planned units, of which the server refused one, accepted holds the other
    // two, and only those two are checked in the read-back.
    for (const TConfigWrite &write : m_configPlan)
        if (std::none_of(m_configApplied.Refusals.begin(), m_configApplied.Refusals.end(),
                         [&](const TConfigRefusal &r) { return r.Unit == write.Unit; }))
            accepted.push_back(write);
    const auto notTaken = TConfigApplyPlan::NotTaken(accepted, readBack);
    QJsonArray refused;
    for (const TConfigRefusal &refusal : m_configApplied.Refusals)
        refused.append(QJsonObject {{"unit", refusal.Unit}, {"reason", refusal.Reason}});
    QJsonArray settings;
    for (const auto &d : notTaken) {
        settings.append(d.Setting());
        failLine(Tr("%1: did not take: file %2, server %3")
                     .arg(d.Setting(), TConfigDiff::ValueText(d, true), TConfigDiff::ValueText(d, false)));
    }
    printResult({{"file", m_options.ConfigFile},
                 {"written", m_configApplied.Written},
                 {"refused", refused},
                 {"notTaken", settings}},
                Tr("Applied %1: %2 written, %3 refused, %4 settings did not take.")
                    .arg(m_options.ConfigFile)
                    .arg(m_configApplied.Written)
                    .arg(m_configApplied.Refusals.size())
                    .arg(notTaken.size()));
    const bool clean = m_configApplied.Refusals.empty() && notTaken.empty();
    finish(clean ? ExitCode::Success : ExitCode::RequestRefused,
           clean ? QString() : Tr("Not every setting of the file was written."));
}

// A bundle with what could be read is worth more to support than none: the
// parts not read are named in its configuration.
void TCliRunner::writeSupportBundle(const TConfigDocument &server)
{
    // The bundle holds the configuration as it was read, the current build information and the
    // recent progress messages.
    TSupportBundle bundle;
    bundle.Configuration = server;
    bundle.Build = TBuildInfo::Current();
    bundle.Messages = m_progress.Recent();
    QString error;
    // A failed save ends with BadInput, as a bad target file does in prepareConfig.
    if (!bundle.Save(m_options.BundleFile, &error)) {
        finish(ExitCode::BadInput, Tr("The support bundle was not written: %1").arg(error));
        return;
    }
    printResult({{"file", m_options.BundleFile}, {"written", true}},
                Tr("Support bundle written to %1").arg(m_options.BundleFile));
    finish(ExitCode::Success);
}
