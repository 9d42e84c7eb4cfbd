// Sending a file (the CSV phone book) on a transfer channel, driven by
// whatever the server answers: every part sent is the file's bytes from the
// count the server says it holds, within a part's size and never past the
// end; the upload is complete only when the server holds the whole file,
// and an honest server then always gets the whole file.
#include "FuzzCheck.h"
#include "events/SystemOptionsEventGateway.h"
#include "jobs/FileUpload.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace {

constexpr std::uint32_t Channel = 1;
constexpr std::uint8_t CsvFileType = 1;

std::uint32_t LongWord(const std::uint8_t *bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t(bytes[3]) << 24;
}

// A part request: its offset and bytes, checked against the file and the
// count the upload asks from.
struct Part
{
    std::uint32_t offset = 0;
    std::span<const std::uint8_t> bytes;
};

Part CheckedPart(const TEventNdu &request, const QByteArray &file, qsizetype from)
{
    FUZZ_CHECK(request.Event() == 0x24 && request.SubEvent() == TSystemOptionsEventGateway::LoadFileReqCode);
    FUZZ_CHECK(request.DataLength() >= 9);
    FUZZ_CHECK(LongWord(request.Data()) == Channel);
    FUZZ_CHECK(request.Data()[8] == lrfaFilePartFollows);
    Part part {LongWord(request.Data() + 4), {request.Data() + 9, std::size_t(request.DataLength() - 9)}};
    FUZZ_CHECK(qsizetype(part.offset) == from && part.offset < std::uint32_t(file.size()));
    FUZZ_CHECK(part.bytes.size()
               == std::min<std::size_t>(TSystemOptionsEventGateway::MaxTransferPart,
                                        std::size_t(file.size()) - part.offset));
    FUZZ_CHECK(std::equal(part.bytes.begin(), part.bytes.end(),
                          reinterpret_cast<const std::uint8_t *>(file.constData()) + part.offset));
    return part;
}

TLoadFileCfm Confirm(std::uint8_t action, std::uint32_t held, std::uint32_t channel = Channel)
{
    TLoadFileCfm confirm;
    confirm.Channel = channel;
    confirm.BytesHeld = held;
    confirm.Action = action;
    return confirm;
}

// Answers like a server that keeps every part: the whole file arrives.
void UploadHonestly(TFileUpload &upload, const QByteArray &file)
{
    const TFileUpload::Requests start = upload.Start(file);
    FUZZ_CHECK(start.size() == 2 && upload.CurrentState() == TFileUpload::State::Starting);
    TFileUpload::Requests requests = upload.Receive(Confirm(lrfaFileStartAcknowledged, 0));
    QByteArray held;
    while (!requests.empty()) {
        FUZZ_CHECK(requests.size() == 1);
        const Part part = CheckedPart(*requests.front(), file, held.size());
        held.append(reinterpret_cast<const char *>(part.bytes.data()), qsizetype(part.bytes.size()));
        requests = upload.Receive(Confirm(lrfaFilePartAcknowledged, std::uint32_t(held.size())));
    }
    FUZZ_CHECK(upload.CurrentState() == TFileUpload::State::Complete);
    FUZZ_CHECK(held == file && upload.BytesHeld() == file.size());
}

} // namespace

// Input: the number of server answers n, n answers of 3 bytes (action and
// channel selector, count held in 16 bits), the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const TSystemOptionsEventGateway gateway;
    const std::size_t answers = std::min<std::size_t>(data[0] % 16, (size - 1) / 3);
    const std::uint8_t *script = data + 1;
    const QByteArray file(reinterpret_cast<const char *>(script + 3 * answers),
                          qsizetype(size - 1 - 3 * answers));

    TFileUpload upload(gateway, Channel, CsvFileType);
    if (file.isEmpty()) {
        bool refused = false;
        try {
            upload.Start(file);
        } catch (const std::invalid_argument &) {
            refused = true;
        }
        FUZZ_CHECK(refused && !upload.IsRunning());
        return 0;
    }

    upload.Start(file);
    // Where the next part must start: the count last acknowledged.
    qsizetype from = 0;
    for (std::size_t i = 0; i < answers; ++i) {
        const std::uint8_t selector = script[3 * i];
        const std::uint32_t held = script[3 * i + 1] | script[3 * i + 2] << 8;
        const TFileUpload::State before = upload.CurrentState();
        const TLoadFileCfm confirm = Confirm(selector % 9, held, selector & 0x80 ? Channel + 1 : Channel);
        const TFileUpload::Requests requests = upload.Receive(confirm);
        if (confirm.Action == lrfaFilePartAcknowledged && before == TFileUpload::State::Sending
            && confirm.Channel == Channel)
            from = qsizetype(held);
        if (confirm.Action == lrfaFileStartAcknowledged && before == TFileUpload::State::Starting
            && confirm.Channel == Channel)
            from = 0;
        FUZZ_CHECK(requests.size() <= 1);
        for (const TEventNduPtr &request : requests)
            CheckedPart(*request, file, from);
        // Nothing moves for another channel or once the upload has ended.
        if (confirm.Channel != Channel
            || (before != TFileUpload::State::Starting && before != TFileUpload::State::Sending))
            FUZZ_CHECK(requests.empty() && upload.CurrentState() == before);
        if (upload.CurrentState() == TFileUpload::State::Complete)
            FUZZ_CHECK(upload.BytesHeld() == file.size());
        FUZZ_CHECK(upload.BytesHeld() <= file.size() || upload.CurrentState() == TFileUpload::State::Failed);
    }

    // Whatever happened, a new start sends the whole file to an honest server.
    UploadHonestly(upload, file);
    return 0;
}
