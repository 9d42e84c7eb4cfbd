// report: the system configuration read and the configuration report.
#include "CliRunner.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/SystemConfig.h"
#include <QFileInfo>

bool TCliRunner::prepareReport()
{
    // The previous report stays until the new one is complete; the folder
    // must take the new file. Known before connecting, so no read is wasted.
    const QFileInfo info(m_options.ReportFile);
    if (info.isDir() || !QFileInfo(info.absolutePath()).isDir()
        || !QFileInfo(info.absolutePath()).isWritable()) {
        finish(ExitCode::BadInput, Tr("Cannot write the report file %1").arg(m_options.ReportFile));
        return false;
    }
    return true;
}

// The job bounds each of its waits itself and goes on after a read that
// gets no answer; the run's own timer stays off.
void TCliRunner::startReport()
{
    m_stage = Stage::Command;
    auto job
        = std::make_unique<TSystemConfig>(std::uint16_t(m_options.ReportLastPpid),
                                          std::uint16_t(m_options.ReportFirstPpid), m_options.ReportFile);
    job->setConfirmTimeout(m_options.TimeoutMs);
    OnJobProgress<TSystemConfig>(&m_session, this, [this](const TSystemConfigProgress &progress) {
        if (m_stage == Stage::Command)
            m_progress.Progress(Tr("Report"), progress.Read, progress.Reads);
    });
    OnJobFinished<TSystemConfig>(
        &m_session, this, [this](const TJobResult &result, const TSystemConfigOutcome &outcome) {
            if (m_stage != Stage::Command)
                return;
            if (!result.Succeeded || !outcome.Written) {
                const QString reason = outcome.Error.isEmpty() ? result.Reason : outcome.Error;
                finish(outcome.Error.isEmpty() ? ExitCode::InternalError : ExitCode::BadInput,
                       Tr("The report was not written: %1").arg(reason));
                return;
            }
            printResult({{"file", m_options.ReportFile},
                         {"seconds", outcome.ElapsedSeconds},
                         {"readFlags", qint64(outcome.ReadFlags)},
                         {"written", true}},
                        Tr("Done (%1 sec)").arg(outcome.ElapsedSeconds));
            finish(ExitCode::Success);
        });
    m_progress.Phase(Tr("Reading the system configuration..."));
    if (m_session.Jobs()->Start(std::move(job)) == TJobHost::StartResult::Ignored)
        finish(ExitCode::InternalError, Tr("A system configuration read is already running."));
}
