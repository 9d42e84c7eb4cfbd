/*
 * Drives one file upload as a small state machine: Start returns the opening requests, and each
 * Receive turns a server confirm into the next part or a final state. The server's held count is
 * the only progress measure, so resending after a loss happens simply by sending again from that
 * count.
 */
#include "jobs/FileUpload.h"

#include <algorithm>
#include <stdexcept>

TFileUpload::TFileUpload(const TSystemOptionsEventGateway &gateway, std::uint32_t channel,
                         std::uint8_t fileType)
    : m_gateway(gateway), m_channel(channel), m_fileType(fileType)
{
}

// An empty file is refused before any state changes.
TFileUpload::Requests TFileUpload::Start(QByteArray file)
{
    if (file.isEmpty())
        throw std::invalid_argument("empty file");
    m_file = std::move(file);
    m_held = 0;
    m_refusal = 0;
    m_state = State::Starting;
    Requests requests;
    // The end-of-file at offset 0 comes first so that any transfer left open by an earlier upload
    // is closed before the new start.
    requests.push_back(m_gateway.LoadFileReq(m_channel, 0, lrfaEndOfFile, {}));
    requests.push_back(m_gateway.LoadFileStartReq(m_fileType, m_channel));
    return requests;
}

TFileUpload::Requests TFileUpload::Receive(const TLoadFileCfm &confirm)
{
    Requests requests;
    // Once the upload is Complete, Refused or Failed, late confirms produce nothing.
    if (confirm.Channel != m_channel || !IsRunning())
        return requests;
    switch (confirm.Action) {
    case lrfaFileStartAcknowledged:
        // A second start acknowledgement while parts travel is stale.
        if (m_state == State::Starting) {
            m_state = State::Sending;
            requests.push_back(partFrom(0));
        }
        break;
    case lrfaFilePartAcknowledged:
        if (m_state != State::Sending)
            break;
        m_held = qsizetype(confirm.BytesHeld);
        // Three cases: held equals the size and the upload is done; held exceeds the size and the
        // upload fails; otherwise the next part starts at held. If the server holds 0 after losing
        // the first part, that part is sent again.
        if (m_held == m_file.size())
            m_state = State::Complete;
        else if (m_held > m_file.size())
            fail(confirm.Action);
        else
            requests.push_back(partFrom(m_held));
        break;
    case lrfaFileStartIndicationWithFileTypeIdIsNotAcknowledged:
    case lrfaFilePartIsNotAcknowledged:
    case lrfaTerminateTheFileTransfer:
        m_refusal = confirm.Action;
        m_state = State::Refused;
        break;
    default:
        fail(confirm.Action);
        break;
    }
    return requests;
}

void TFileUpload::fail(std::uint8_t action)
{
    m_refusal = action;
    m_state = State::Failed;
}

void TFileUpload::Abort()
{
    if (IsRunning())
        m_state = State::Failed;
}

TEventNduPtr TFileUpload::partFrom(qsizetype offset) const
{
    // Callers pass either 0 on a non-empty file or a held count below the size, so the length is
    // always positive.
    const qsizetype length
        = std::min(qsizetype(TSystemOptionsEventGateway::MaxTransferPart), m_file.size() - offset);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(m_file.constData()) + offset;
    return m_gateway.LoadFileReq(m_channel, std::uint32_t(offset), lrfaFilePartFollows,
                                 std::span(bytes, std::size_t(length)));
}
