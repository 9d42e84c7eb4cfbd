/*
 * Runs a firmware transfer on the job thread: Execute checks the image, sends the code load start
 * and then the records, and hands each request to exchangeReady, which waits for a ready confirm
 * of the single awaited pair. The outcome is set to Refused, Cancelled or Written along the way;
 * any other failure leaves the exception for the base job to report. A cancel requested with
 * CancelAfterPart is read only after a part has been acknowledged.
 */
#include "jobs/FlashLoader.h"

#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "jobs/JobNotification.h"

#include <algorithm>
#include <string>

TFlashLoader::TFlashLoader()
    : TGatewayCommunication(TJobKind::FlashLoader, JobNotification::WM_FLASH_LOADER,
                            QStringLiteral("Flash Loader"))
{
}

std::uint8_t TFlashLoader::ImageChecksum(TByteView image)
{
    // The same sum is applied to each part below, so the whole image and its records are summed
    // alike.
    return TSystemOptionsEventGateway::CodeChecksum(image);
}

std::vector<TConfirmPair> TFlashLoader::AwaitedPairs() const
{
    // One pair only: the start request and every record are answered by the same ready confirm.
    return {{EventCodeOf<TReadyForCodeRecCfm>, TReadyForCodeRecCfm::SubEventCode}};
}

void TFlashLoader::exchangeReady(TEventNduPtr request, const char *what)
{
    const TSharedEvent confirm = Exchange(std::move(request), TReadyForCodeRecCfm::SubEventCode);
    // Null when the confirm is of another type, which fails the step with its name.
    const auto *ready = confirm->As<TReadyForCodeRecCfm>();
    if (!ready)
        throw EJobStepFailed(std::string("no ready confirm after the ") + what);
    if (ready->Status != TReadyForCodeRecCfm::Ready) {
        // Set before throwing so the outcome reads Refused rather than Failed; Execute's catch
        // still lets a requested cancel win.
        SetOutcome(TFlashLoadResult::Refused);
        throw EJobStepFailed(std::string("the server refused the ") + what + " (status "
                             + std::to_string(ready->Status) + ")");
    }
}

int TFlashLoader::Execute()
{
    // Nothing to burn and nothing to divide a progress by: refused before the
    // server is asked to prepare.
    if (m_image.isEmpty())
        throw EJobStepFailed("the firmware image is empty");
    if (m_image.size() > MaxImageSize)
        throw EJobStepFailed("the firmware image is too large");

    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    const TByteView image = AsByteView(m_image);
    // Cannot overflow: the image is at most the largest int, checked above.
    const auto size = std::uint32_t(image.size());
    std::uint32_t sent = 0;
    try {
        exchangeReady(options.CodeLoadStartReq(), "code load start");
        for (;;) {
            // For 2500 bytes the parts start at 0 (1000 bytes), 1000 (1000) and 2000 (500); at
            // 2500 the span is empty, and that empty part is the closing record. An image of
            // exactly 2000 bytes sends 1000, 1000, then the empty part.
            const TByteView part = image.subspan(sent, std::min<std::size_t>(MaxPartSize, size - sent));
            const std::string what = "code record at " + std::to_string(sent);
            exchangeReady(options.CodeRecordReq(TSystemOptionsEventGateway::CodeChecksum(part), part),
                          what.c_str());
            sent += std::uint32_t(part.size());
            // After the closing part sent equals size, so the last two progress reports both show
            // the whole image.
            ReportProgress(TFlashLoadProgress {sent, size});
            Post(JobNotification::FlashProgress, int(sent));
            // The empty part announced the end of the image.
            if (part.empty() || m_cancelRequested)
                break;
        }
    } catch (const EJobStepFailed &) {
        // A step that fails after the user cancelled still ends as cancelled.
        if (!m_cancelRequested)
            throw;
    }
    // Reached by the break after an acknowledged part or by a failure swallowed above; both end as
    // cancelled with return value 0.
    if (m_cancelRequested) {
        SetOutcome(TFlashLoadResult::Cancelled);
        Post(JobNotification::FlashCancelled);
        return 0;
    }
    SetOutcome(TFlashLoadResult::Written);
    Post(JobNotification::Success);
    return 0;
}
