/*
 * Drives an RFP software update through a given sender and interprets the confirms and indications
 * routed to it through Receive. It keeps the RFP list with each RFP's tag and the server's
 * software description per generation. One file upload is guarded by a single-shot part timer, and
 * one update run by a watchdog that every progress indication restarts. endUpload and endUpdate
 * stop their timer and emit the finishing signal.
 */
#include "jobs/RfpSoftwareUpdate.h"

#include "events/DecodedEvent.h"
#include "events/RfpManagementEventGateway.h"
#include "events/SystemOptionsEventGateway.h"
#include "foundation/Translation.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The three known refusal actions are named by their constants; any other value gets a translated
// text carrying the number.
QString RefusalText(std::uint8_t action)
{
    switch (action) {
    case lrfaFileStartIndicationWithFileTypeIdIsNotAcknowledged:
        return QStringLiteral("lrfaFileStartIndicationWithFileTypeIdIsNotAcknowledged");
    case lrfaFilePartIsNotAcknowledged:
        return QStringLiteral("lrfaFilePartIsNotAcknowledged");
    case lrfaTerminateTheFileTransfer:
        return QStringLiteral("lrfaTerminateTheFileTransfer");
    default:
        return Tr("The server's answer to the RFP software upload cannot be followed (transfer action %1).")
            .arg(action);
    }
}

// Only generations 4 and 5 are accepted; anything else throws invalid_argument.
void RequireGeneration(std::uint8_t generation)
{
    if (generation != RfpGeneration4 && generation != RfpGeneration5)
        throw std::invalid_argument(Tr("Selected RFP type is invalid!").toStdString());
}

} // namespace

TRfpSoftwareUpdate::TRfpSoftwareUpdate(const TSystemOptionsEventGateway &options,
                                       const TRfpManagementEventGateway &rfps, Sender send, QObject *parent)
    : QObject(parent), m_options(options), m_rfps(rfps), m_send(std::move(send))
{
    m_partTimer.setSingleShot(true);
    m_partTimer.setInterval(DefaultPartTimeoutMs);
    // The part timer runs while an upload waits for the server; expiry aborts the upload and ends
    // it as NoAnswer.
    connect(&m_partTimer, &QTimer::timeout, this, [this] {
        m_upload->Abort();
        endUpload(UploadEnd::NoAnswer, Tr("The server did not answer the RFP software upload."));
    });
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(DefaultUpdateWatchdogMs);
    // A watchdog expiry ends the update as timed out, which also marks it failed.
    connect(&m_watchdog, &QTimer::timeout, this, [this] { endUpdate(true); });
}

std::uint8_t TRfpSoftwareUpdate::GenerationOfIndex(int index)
{
    // Index 0 gives generation 4 and index 1 generation 5; any other index throws.
    if (index != 0 && index != 1)
        throw std::invalid_argument(Tr("Selected RFP type is invalid!").toStdString());
    return index == 0 ? RfpGeneration4 : RfpGeneration5;
}

std::uint8_t TRfpSoftwareUpdate::FileTypeOf(std::uint8_t generation)
{
    RequireGeneration(generation);
    // Validated first, so only the two known generations map to a file type.
    return generation == RfpGeneration4 ? RfpSoftwareType1 : RfpSoftwareType2;
}

QString TRfpSoftwareUpdate::StatusText(std::uint8_t status)
{
    const QString text = RfpUpdateStatusToStr(status);
    // A status with no text yields a message carrying its number.
    return text.isEmpty() ? Tr("ERROR: Unknown update status %1!").arg(status) : text;
}

QString TRfpSoftwareUpdate::StatusLine(std::uint16_t rfp, std::uint8_t status)
{
    return Tr("RFP %1: %2").arg(rfp).arg(StatusText(status));
}

void TRfpSoftwareUpdate::ReadServerState()
{
    m_tags.Clear();
    m_listRead = false;
    // m_listComplete is true so the first incoming part starts a fresh list; m_listRead stays
    // false until its last segment.
    m_listComplete = true;
    m_send(m_options.ReadRfpPcsReq());
    // The software descriptions of both generations are asked for along with the list.
    RequestSoftwareTexts();
}

void TRfpSoftwareUpdate::RequestSoftwareTexts()
{
    for (const std::uint8_t generation : Generations)
        m_send(m_rfps.EmbeddedRfpSwDesReq(generation));
}

QString TRfpSoftwareUpdate::SoftwareText(std::uint8_t generation) const
{
    // Any other generation yields an empty string.
    return generation == RfpGeneration4 ? m_softwareText4
        : generation == RfpGeneration5  ? m_softwareText5
                                        : QString();
}

void TRfpSoftwareUpdate::StartUpload(std::uint8_t generation, QByteArray file, const QString &name)
{
    // Generation and file are checked before any state changes, so a throw leaves a running upload
    // and its timer untouched.
    const std::uint8_t fileType = FileTypeOf(generation);
    if (file.isEmpty())
        throw std::invalid_argument(Tr("Selected file is empty!").toStdString());
    m_partTimer.stop();
    // emplace replaces any earlier upload; the timer is stopped first so an old timeout cannot
    // abort the new one.
    m_upload.emplace(m_options, UploadChannel, fileType);
    m_uploadGeneration = generation;
    m_uploadName = name;
    sendAll(m_upload->Start(std::move(file)));
    emit uploadProgress(0, m_upload->Size());
}

void TRfpSoftwareUpdate::CancelUpload()
{
    if (!IsUploading())
        return;
    m_upload->Abort();
    endUpload(UploadEnd::Cancelled, Tr("RFP software upload cancelled."));
}

void TRfpSoftwareUpdate::sendAll(TFileUpload::Requests requests)
{
    for (TEventNduPtr &request : requests)
        m_send(std::move(request));
    // Restarted after each batch, so the timeout counts from the last send; a finished upload
    // leaves it for endUpload to stop.
    if (IsUploading())
        m_partTimer.start();
}

bool TRfpSoftwareUpdate::ReceiveLoadFile(const TLoadFileCfm &confirm)
{
    // Confirms on another channel, or with no upload, return false so the caller can route them
    // elsewhere.
    if (confirm.Channel != UploadChannel || !IsUploading())
        return false;
    sendAll(m_upload->Receive(confirm));
    // Progress is emitted after every confirm, including the one that completes the upload.
    emit uploadProgress(m_upload->BytesHeld(), m_upload->Size());
    switch (m_upload->CurrentState()) {
    case TFileUpload::State::Complete:
        // Only now does the server hold the software the name stands for.
        (m_uploadGeneration == RfpGeneration4 ? m_softwareText4 : m_softwareText5) = m_uploadName;
        emit softwareTextChanged(m_uploadGeneration);
        endUpload(UploadEnd::Complete, {});
        break;
    case TFileUpload::State::Refused:
        endUpload(UploadEnd::Refused, RefusalText(m_upload->RefusalAction()));
        break;
    case TFileUpload::State::Failed:
        endUpload(UploadEnd::Failed, RefusalText(m_upload->RefusalAction()));
        break;
    // Any other state is still in progress; sendAll has already restarted the part timer.
    default:
        break;
    }
    return true;
}

void TRfpSoftwareUpdate::endUpload(UploadEnd end, const QString &message)
{
    m_partTimer.stop();
    emit uploadFinished(end, message);
}

void TRfpSoftwareUpdate::ReceiveRfpList(const TReadRfpPcsCfm &part)
{
    // Segments accumulate until LastSegment: the first part after a complete list clears the tags,
    // and later parts add to them.
    if (m_listComplete) {
        // A new list replaces the one before.
        m_tags.Clear();
        m_listComplete = false;
    }
    for (const auto &entry : part.Entries) {
        TRfpInfoDetails details;
        details.RfpNumber = entry.Rfp;
        details.Pcs = entry.Pcs.str();
        details.PartNumber = entry.PartNumber.str();
        m_tags.Set(details);
    }
    if (part.LastSegment) {
        m_listComplete = true;
        m_listRead = true;
        // Emitted only once the last segment has arrived.
        emit rfpListRead();
    }
}

void TRfpSoftwareUpdate::ReceiveSoftwareText(const TEmbeddedRfpSwDesCfm &confirm)
{
    // Descriptions for unknown generations are ignored.
    if (confirm.Generation != RfpGeneration4 && confirm.Generation != RfpGeneration5)
        return;
    (confirm.Generation == RfpGeneration4 ? m_softwareText4 : m_softwareText5)
        = confirm.Description.toQString();
    emit softwareTextChanged(confirm.Generation);
}

std::vector<std::uint16_t> TRfpSoftwareUpdate::StartUpdate(std::uint8_t generation, bool allRfps,
                                                           const std::vector<std::uint16_t> &rfps)
{
    RequireGeneration(generation);
    TRfpManagementEventGateway::TRfpUpdate update;
    update.Generation = generation;
    update.AllRfps = allRfps;
    // With allRfps no RFP is listed and an empty list is returned. Otherwise only RFPs tagged with
    // this generation are kept, sorted and deduplicated: {7, 3, 7, 9}, with 9 on the other
    // generation, becomes {3, 7}.
    if (!allRfps) {
        for (const std::uint16_t rfp : rfps)
            if (m_tags.Tag(rfp) == generation)
                update.Rfps.push_back(rfp);
        std::sort(update.Rfps.begin(), update.Rfps.end());
        update.Rfps.erase(std::unique(update.Rfps.begin(), update.Rfps.end()), update.Rfps.end());
    }
    m_send(m_rfps.UpdateRfpSwReq(update));
    m_updating = true;
    // Success starts true and is cleared by any failed report or a timeout.
    m_success = true;
    m_watchdog.start();
    return update.Rfps;
}

void TRfpSoftwareUpdate::ReceiveProgress(const TUpdateRfpSwProgressInd &indication)
{
    // Indications outside an update run are ignored.
    if (!m_updating)
        return;
    // Any indication restarts the watchdog, so only silence from the server times the update out.
    m_watchdog.start();
    if (indication.EndsUpdate()) {
        // An update the server could not start ends with its error on the
        // end mark alone.
        if (indication.IsError()) {
            m_success = false;
            emit rfpReported(indication.Rfp, indication.UpdateStatus, StatusText(indication.UpdateStatus));
        }
        endUpdate(false);
        return;
    }
    // Percentage reports do not affect success.
    if (indication.UpdateStatus == RfpUpdateProgress) {
        emit rfpProgress(indication.Rfp, indication.Percent);
        return;
    }
    // Any per-RFP status other than success marks the whole update failed, though the run
    // continues.
    if (indication.UpdateStatus != RfpUpdateSucceeded)
        m_success = false;
    emit rfpReported(indication.Rfp, indication.UpdateStatus,
                     StatusLine(indication.Rfp, indication.UpdateStatus));
}

void TRfpSoftwareUpdate::endUpdate(bool timedOut)
{
    m_watchdog.stop();
    m_updating = false;
    if (timedOut)
        m_success = false;
    // The descriptions are read again after every update end, timed out or not.
    RequestSoftwareTexts();
    // A timeout takes precedence over the success flag in the message.
    const QString message = timedOut ? Tr("The server stopped reporting the RFP update.")
        : m_success                  ? Tr("Done updating RFPs!")
                                     : Tr("Errors encountered while updating RFPs!");
    emit updateFinished(m_success, timedOut, message);
}

bool TRfpSoftwareUpdate::Receive(const TDecodedEvent &event)
{
    // Checked in order: list, load-file confirm (which may return false), software text, progress;
    // any other event returns false.
    if (const auto *list = event.As<TReadRfpPcsCfm>()) {
        ReceiveRfpList(*list);
        return true;
    }
    if (const auto *confirm = event.As<TLoadFileCfm>())
        return ReceiveLoadFile(*confirm);
    if (const auto *text = event.As<TEmbeddedRfpSwDesCfm>()) {
        ReceiveSoftwareText(*text);
        return true;
    }
    if (const auto *progress = event.As<TUpdateRfpSwProgressInd>()) {
        ReceiveProgress(*progress);
        return true;
    }
    return false;
}
