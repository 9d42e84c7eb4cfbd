/*
 * Runs the info command. It starts the installation summary job, shows the job's stage as
 * progress, and on a clean finish prints the summary, as JSON or text, and ends the run. Both
 * handlers are registered before the job starts, and each acts only while the stage is Command.
 */
#include "CliRunner.h"
#include "InstallationListing.h"
#include "foundation/Translation.h"
#include "jobs/InstallationSummary.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include <QJsonDocument>
#include <cstdio>

// info: the installation summary job bounds its waits itself, so the run's
// own timer stays off.

void TCliRunner::startInfoRead()
{
    m_stage = Stage::Command;
    auto job = std::make_unique<TInstallationSummery__>();
    job->setConfirmTimeout(m_options.TimeoutMs);
    OnJobProgress<TInstallationSummery__>(&m_session, this, [this](int stage) {
        if (m_stage == Stage::Command)
            m_progress.Progress(Tr("Installation"), stage - 1, TInstallationSummery__::SupplyStage - 1);
    });
    OnJobFinished<TInstallationSummery__>(
        &m_session, this, [this](const TJobResult &result, const TInstallationSummaryOutcome &outcome) {
            if (m_stage != Stage::Command)
                return;
            if (!result.Succeeded) {
                finish(ExitCode::InternalError, result.Reason);
                return;
            }
            // A nonzero FailedStage names the step that could not be read. The run ends with
            // Timeout, and the number takes the place of %d in the message.
            if (outcome.FailedStage != 0) {
                finish(ExitCode::Timeout,
                       Tr("Could not read needed system configuration from the system! (Error code: %d)")
                           .replace(QLatin1String("%d"), QString::number(outcome.FailedStage)));
                return;
            }
            m_progress.Finish();
            // JSON is written compact and ends with a newline; text uses the local 8-bit encoding.
            const QByteArray output = m_options.Json
                ? QJsonDocument(TInstallationListing::Json(outcome.Summary)).toJson(QJsonDocument::Compact)
                    + '\n'
                : TInstallationListing::Text(outcome.Summary).toLocal8Bit();
            std::fwrite(output.constData(), 1, std::size_t(output.size()), stdout);
            std::fflush(stdout);
            finish(ExitCode::Success);
        });
    m_progress.Phase(Tr("Reading the installation summary..."));
    m_session.Jobs()->Start(std::move(job));
}
