#pragma once

#include "data/RfpGenerationTags.h"
#include "events/DecodedEvent.h"
#include "jobs/FileUpload.h"
#include "link/EventNdu.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TRfpManagementEventGateway;
class TSystemOptionsEventGateway;
struct TEmbeddedRfpSwDesCfm;
struct TLoadFileCfm;
struct TReadRfpPcsCfm;
struct TUpdateRfpSwProgressInd;

// The RFP software update as the update dialog and halvo-cli run it, on the
// user-interface thread: the RFP list with each RFP's generation, the
// software each generation holds, the upload of a software file on transfer
// channel 0 and the update of the RFPs of one generation. The owner sends
// what it is handed and forwards the server's answers; every wait is bounded
// (a time-out per upload part, a watchdog on the update's reports).
class TRfpSoftwareUpdate : public QObject
{
    Q_OBJECT

public:
    using Sender = std::function<void(TEventNduPtr)>;

    static constexpr std::uint32_t UploadChannel = 0;
    static constexpr int DefaultPartTimeoutMs = 10000;
    // RFPs report every few seconds while they take the software; this
    // much silence means the server stopped reporting.
    static constexpr int DefaultUpdateWatchdogMs = 120000;
    static constexpr std::uint8_t Generations[] = {4, 5};

    enum class UploadEnd { Complete, Refused, Failed, NoAnswer, Cancelled };
    Q_ENUM(UploadEnd)

    // Both gateways outlive the object.
    TRfpSoftwareUpdate(const TSystemOptionsEventGateway &options, const TRfpManagementEventGateway &rfps,
                       Sender send, QObject *parent = nullptr);

    // The generation of a combo box index (0: 4, 1: 5); throws
    // std::invalid_argument for any other index.
    static std::uint8_t GenerationOfIndex(int index);
    // The file type a generation's software travels as: 1 for 4, 2 for 5.
    static std::uint8_t FileTypeOf(std::uint8_t generation);
    // The text of an update status; an unknown status is named.
    static QString StatusText(std::uint8_t status);
    // "RFP %d: %s" for an update status.
    static QString StatusLine(std::uint16_t rfp, std::uint8_t status);

    // Asks for the RFP list and the software of both generations.
    void ReadServerState();
    void RequestSoftwareTexts();

    // Starts uploading the file as the generation's software; throws
    // std::invalid_argument for an empty file or an unknown generation.
    // name becomes the generation's software text once the upload completed.
    void StartUpload(std::uint8_t generation, QByteArray file, const QString &name);
    void CancelUpload();
    bool IsUploading() const { return m_upload && m_upload->IsRunning(); }
    qsizetype UploadSize() const { return m_upload ? m_upload->Size() : 0; }

    // Updates every RFP of the generation, or those of rfps tagged with it
    // (in ascending order, each once); throws std::invalid_argument for an
    // unknown generation. Returns the RFPs listed in the request.
    std::vector<std::uint16_t> StartUpdate(std::uint8_t generation, bool allRfps,
                                           const std::vector<std::uint16_t> &rfps = {});
    bool IsUpdating() const { return m_updating; }
    bool UpdateSucceeded() const { return m_success; }

    const TRfpGenerationTags &Tags() const { return m_tags; }
    bool RfpListRead() const { return m_listRead; }
    QString SoftwareText(std::uint8_t generation) const;

    // The server's answers; each returns whether it concerned the update.
    bool Receive(const TDecodedEvent &event);
    void ReceiveRfpList(const TReadRfpPcsCfm &part);
    bool ReceiveLoadFile(const TLoadFileCfm &confirm);
    void ReceiveSoftwareText(const TEmbeddedRfpSwDesCfm &confirm);
    void ReceiveProgress(const TUpdateRfpSwProgressInd &indication);

    void setPartTimeoutMs(int milliseconds) { m_partTimer.setInterval(milliseconds); }
    void setUpdateWatchdogMs(int milliseconds) { m_watchdog.setInterval(milliseconds); }

signals:
    // The last part of the RFP list arrived; the tags are complete.
    void rfpListRead();
    void softwareTextChanged(int generation);
    void uploadProgress(qint64 bytesHeld, qint64 size);
    // message says why an upload that did not complete ended.
    void uploadFinished(TRfpSoftwareUpdate::UploadEnd end, const QString &message);
    void rfpProgress(int rfp, int percent);
    // An RFP's outcome or error: the status and its line. An error on the
    // end mark comes with the RFP number 0xFFFF and the status text alone.
    void rfpReported(int rfp, int status, const QString &line);
    // The update ended: by the server's end mark, or by the watchdog
    // (timedOut; the success flag is then clear).
    void updateFinished(bool succeeded, bool timedOut, const QString &message);

private:
    void sendAll(TFileUpload::Requests requests);
    void endUpload(UploadEnd end, const QString &message);
    void endUpdate(bool timedOut);

    const TSystemOptionsEventGateway &m_options;
    const TRfpManagementEventGateway &m_rfps;
    Sender m_send;
    std::optional<TFileUpload> m_upload;
    std::uint8_t m_uploadGeneration = 0;
    QString m_uploadName;
    QTimer m_partTimer;
    QTimer m_watchdog;
    TRfpGenerationTags m_tags;
    // A list read starts afresh after a last part.
    bool m_listRead = false;
    bool m_listComplete = true;
    QString m_softwareText4;
    QString m_softwareText5;
    bool m_updating = false;
    bool m_success = false;
};
