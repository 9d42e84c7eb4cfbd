#pragma once

#include "events/SystemOptionsEventGateway.h"
#include "link/EventNdu.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// One file sent to the server on a transfer channel, driven by the server's
// LoadFileCfm answers: a closing end-of-file for a transfer left open, the
// start, then parts of at most MaxTransferPart bytes. Each part starts at the
// count the server says it holds, so a part the server lost is sent again and
// a file is never closed incomplete; the upload is complete when the server
// holds the whole file. Time-outs are the owner's: it calls Abort.
class TFileUpload
{
public:
    enum class State { Idle, Starting, Sending, Complete, Refused, Failed };
    using Requests = std::vector<TEventNduPtr>;

    TFileUpload(const TSystemOptionsEventGateway &gateway, std::uint32_t channel, std::uint8_t fileType);

    // The requests that start an upload of a non-empty file (an empty one is
    // refused with std::invalid_argument); any upload in progress is dropped.
    Requests Start(QByteArray file);
    // The requests that answer a confirm; confirms of other channels and
    // answers the upload no longer waits for give none.
    Requests Receive(const TLoadFileCfm &confirm);
    // Stops waiting; the server's open transfer is closed by the next Start.
    void Abort();

    State CurrentState() const { return m_state; }
    bool IsRunning() const { return m_state == State::Starting || m_state == State::Sending; }
    std::uint32_t Channel() const { return m_channel; }
    qsizetype Size() const { return m_file.size(); }
    // What the server said it holds last.
    qsizetype BytesHeld() const { return m_held; }
    // The action of a refusal (4, 6, 7), of an answer the upload cannot
    // follow (an unknown action, more held than sent), 0 after Abort.
    std::uint8_t RefusalAction() const { return m_refusal; }

private:
    TEventNduPtr partFrom(qsizetype offset) const;
    void fail(std::uint8_t action);

    const TSystemOptionsEventGateway &m_gateway;
    const std::uint32_t m_channel;
    const std::uint8_t m_fileType;
    QByteArray m_file;
    State m_state = State::Idle;
    qsizetype m_held = 0;
    std::uint8_t m_refusal = 0;
};
