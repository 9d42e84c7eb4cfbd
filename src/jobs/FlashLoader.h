#pragma once

#include "foundation/ByteView.h"
#include "jobs/GatewayCommunication.h"

#include <QByteArray>
#include <QMetaType>

#include <atomic>
#include <cstdint>
#include <limits>

// Where a firmware transfer stands: the image bytes sent and acknowledged so
// far, of the whole image.
struct TFlashLoadProgress
{
    std::uint32_t BytesSent = 0;
    std::uint32_t ImageSize = 0;
    bool operator==(const TFlashLoadProgress &) const = default;
};

// How a firmware transfer ended: written, cancelled by the user, refused by
// the server (a status other than ready), or failed otherwise (no confirm, a
// refused image); a job that failed before it could say reports Failed.
enum class TFlashLoadResult { Failed, Written, Cancelled, Refused };

// Sends a firmware image into the server's flash buffer: the code load start,
// then parts of at most MaxPartSize bytes, each with the 8-bit sum of its
// bytes and acknowledged before the next, and an empty closing part. Posts
// WM_FLASH_LOADER 2 with the bytes sent after each acknowledged part, then 0
// (written), 1 (failed) or 3 (cancelled). Burning the image is the caller's
// (BurnFlashReq with ImageChecksum), once this job has written it.
class TFlashLoader : public TGatewayCommunication
{
    Q_OBJECT

public:
    static constexpr TJobKind Kind = TJobKind::FlashLoader;
    using Progress = TFlashLoadProgress;
    using Outcome = TFlashLoadResult;

    static constexpr int MaxPartSize = 1000;
    // The progress notification carries the position as an int.
    static constexpr qint64 MaxImageSize = std::numeric_limits<int>::max();

    TFlashLoader();

    // Before Start: the image to send. An empty or oversized image is
    // refused when the job runs, before anything is sent.
    void SetImage(const QByteArray &image) { m_image = image; }
    const QByteArray &Image() const { return m_image; }

    // Any thread: ends the transfer once the part in progress has been
    // acknowledged (Cancel, by contrast, abandons the wait at once).
    void CancelAfterPart() { m_cancelRequested = true; }
    bool IsCancelRequested() const { return m_cancelRequested; }

    // The 8-bit sum of all bytes, as BurnFlashReq carries it.
    static std::uint8_t ImageChecksum(TByteView image);

    std::vector<TConfirmPair> AwaitedPairs() const override;

protected:
    int Execute() override;

private:
    // Sends one request and throws EJobStepFailed unless the server is ready
    // for the next record.
    void exchangeReady(TEventNduPtr request, const char *what);

    QByteArray m_image;
    std::atomic<bool> m_cancelRequested {false};
};

Q_DECLARE_METATYPE(TFlashLoadProgress)
Q_DECLARE_METATYPE(TFlashLoadResult)
