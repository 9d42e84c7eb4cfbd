// rfp-update: uploads RFP software into the server and has it update the
// RFPs of one generation, each RFP's outcome on standard output.
#include "CliRunner.h"
#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "jobs/RfpSoftwareUpdate.h"
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>

// Uploads RFP software into the server and has it update the RFPs of one generation, printing each
// RFP's outcome. prepareRfpUpdate runs before connecting and reads the software file into
// m_rfpSoftware; with embedded software it reads nothing. startRfpUpdate builds the
// TRfpSoftwareUpdate, wires its signals to this runner and starts the upload. A complete upload,
// or embedded software at once, leads to afterRfpUpload, which either sends the update straight
// away or first reads the server's RFP list for sendRfpUpdate. Reported lines collect in
// m_rfpOutcomes until rfpUpdateFinished prints them with the final message and picks the exit
// code.
bool TCliRunner::prepareRfpUpdate()
{
    if (m_options.UseEmbeddedSoftware)
        return true;
    QFile file(m_options.RfpSoftwareFile);
    if (!file.open(QIODevice::ReadOnly)) {
        finish(ExitCode::BadInput, Tr("Cannot read the RFP software file %1").arg(m_options.RfpSoftwareFile));
        return false;
    }
    m_rfpSoftware = file.readAll();
    // readAll returns whatever arrived even when reading fails, so the device error is checked to
    // refuse a partial read.
    if (file.error() != QFileDevice::NoError) {
        finish(ExitCode::BadInput, Tr("Cannot read the RFP software file %1").arg(m_options.RfpSoftwareFile));
        return false;
    }
    // An empty file opens and reads without error, so it needs its own check.
    if (m_rfpSoftware.isEmpty()) {
        finish(ExitCode::BadInput, Tr("Selected file is empty!"));
        return false;
    }
    return true;
}

void TCliRunner::startRfpUpdate()
{
    m_stage = Stage::Command;
    const auto &gateway = m_session.Gateway();
    // The object lives in m_rfpUpdate so it outlives this method while its signals keep arriving;
    // each request it makes goes out through the session.
    m_rfpUpdate = std::make_unique<TRfpSoftwareUpdate>(
        gateway.family<TSystemOptionsEventGateway>(), gateway.family<TRfpManagementEventGateway>(),
        [this](TEventNduPtr request) { m_session.SendNdu(std::move(request)); });
    TRfpSoftwareUpdate &update = *m_rfpUpdate;
    update.setPartTimeoutMs(m_options.TimeoutMs);
    // The watchdog never drops below the class default: a --timeout shorter than
    // DefaultUpdateWatchdogMs keeps the default, a longer one replaces it.
    update.setUpdateWatchdogMs(std::max(m_options.TimeoutMs, TRfpSoftwareUpdate::DefaultUpdateWatchdogMs));
    connect(&update, &TRfpSoftwareUpdate::uploadProgress, this,
            [this](qint64 held, qint64 size) { m_progress.Progress(Tr("Upload"), held, size); });
    connect(&update, &TRfpSoftwareUpdate::uploadFinished, this,
            [this](TRfpSoftwareUpdate::UploadEnd end, const QString &message) {
                switch (end) {
                case TRfpSoftwareUpdate::UploadEnd::Complete:
                    m_progress.Message(Tr("RFP software uploaded (%1 bytes).").arg(m_rfpSoftware.size()));
                    afterRfpUpload();
                    break;
                // Only NoAnswer counts as a timeout; every other end except Complete exits as a
                // refused request.
                case TRfpSoftwareUpdate::UploadEnd::NoAnswer:
                    finish(ExitCode::Timeout, message);
                    break;
                default:
                    finish(ExitCode::RequestRefused, message);
                    break;
                }
            });
    connect(&update, &TRfpSoftwareUpdate::rfpListRead, this, [this] {
        // Only the first list read during the command stage starts the update; a later read while
        // updating is ignored.
        if (m_stage != Stage::Command || m_rfpUpdate->IsUpdating())
            return;
        // The answer came, so the timer started in afterRfpUpload is stopped before it can end the
        // run.
        m_timeout.stop();
        sendRfpUpdate();
    });
    connect(&update, &TRfpSoftwareUpdate::rfpProgress, this,
            [this](int rfp, int percent) { m_progress.Progress(Tr("RFP %1").arg(rfp), percent, 100); });
    connect(&update, &TRfpSoftwareUpdate::rfpReported, this,
            [this](int rfp, int status, const QString &line) {
                m_progress.Message(line);
                m_rfpOutcomes.append(QJsonObject {{"rfp", rfp}, {"status", status}, {"line", line}});
            });
    connect(&update, &TRfpSoftwareUpdate::updateFinished, this,
            [this](bool succeeded, bool timedOut, const QString &message) {
                rfpUpdateFinished(succeeded, timedOut, message);
            });

    if (m_options.UseEmbeddedSoftware) {
        afterRfpUpload();
        return;
    }
    m_progress.Phase(Tr("Uploading RFP software..."));
    update.StartUpload(std::uint8_t(m_options.RfpGeneration), m_rfpSoftware,
                       QFileInfo(m_options.RfpSoftwareFile).fileName());
}

// A list of RFPs needs the server's RFP list first, to tell which of them
// take the generation's software.
void TCliRunner::afterRfpUpload()
{
    if (!m_options.RfpListGiven) {
        sendRfpUpdate();
        return;
    }
    m_progress.Phase(Tr("Reading the RFP list..."));
    m_rfpUpdate->ReadServerState();
    // The run's own timer bounds the list read, since the update object sets no wait of its own
    // for it.
    m_timeout.start();
}

void TCliRunner::sendRfpUpdate()
{
    const auto generation = std::uint8_t(m_options.RfpGeneration);
    if (m_options.RfpListGiven) {
        std::vector<std::uint16_t> taking;
        for (const std::uint16_t rfp : m_options.RfpList) {
            // An RFP whose tag differs from the generation is only reported; for example, with
            // generation 5 an RFP tagged 4 gets a "left out" line.
            if (m_rfpUpdate->Tags().Tag(rfp) == generation)
                taking.push_back(rfp);
            else
                failLine(
                    Tr("RFP %1 does not take generation %2 software: left out.").arg(rfp).arg(generation));
        }
        if (taking.empty()) {
            finish(ExitCode::BadInput,
                   Tr("None of the RFPs listed takes generation %1 software.").arg(generation));
            return;
        }
    }
    m_progress.Phase(Tr("Updating RFPs..."));
    // The second argument is true without --rfps, so every RFP of the generation is updated.
    m_rfpUpdate->StartUpdate(generation, !m_options.RfpListGiven, m_options.RfpList);
}

void TCliRunner::rfpUpdateFinished(bool succeeded, bool timedOut, const QString &message)
{
    // A report that arrives after the run has left the command stage is dropped.
    if (m_stage != Stage::Command)
        return;
    QStringList lines;
    for (const auto &outcome : std::as_const(m_rfpOutcomes))
        lines << outcome.toObject()["line"].toString();
    lines << message;
    printResult(
        {{"generation", m_options.RfpGeneration},
         {"uploadedBytes", m_options.UseEmbeddedSoftware ? QJsonValue() : QJsonValue(m_rfpSoftware.size())},
         {"rfps", m_rfpOutcomes},
         {"succeeded", succeeded},
         {"message", message}},
        lines.join(QLatin1Char('\n')));
    // A timeout wins over a plain failure when choosing the exit code.
    if (timedOut)
        finish(ExitCode::Timeout, message);
    else if (!succeeded)
        finish(ExitCode::RequestRefused, message);
    else
        finish(ExitCode::Success);
}
