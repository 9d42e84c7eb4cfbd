#pragma once

#include "foundation/ByteView.h"
#include "foundation/HandOverQueue.h"
#include "link/DataLink.h"

#include <QTimer>

#include <vector>

// The Telnet link: TCP already delivers bytes reliably and in order, so each
// NDU goes out unframed and the received stream is cut back into NDUs by
// their length field. No modes, no layers, no escapes, nothing to finish.
//
// NDUs cut from one chunk are delivered one per pass of the event loop, so
// the user-interface thread keeps running in between and nothing waits
// longer than it must. (A fixed pause between them capped the link at a
// hundred NDUs a second: a steady trace stream then held back every confirm
// and a fast one starved the jobs.)
class TSimpleDataConnection : public TDataLink
{
    Q_OBJECT

public:
    static constexpr int HeaderSize = int(TEventNdu::HeaderSize);
    static constexpr int MaxDataLength = int(TEventNdu::MaxData);

    explicit TSimpleDataConnection(QObject *parent = nullptr);

    // Any thread. Only ECCFP records; the mode-switch byte is ignored. The
    // bytes leave through OnTransmit on the calling thread; the sent report
    // reaches OnNdu on the link's own thread.
    void SendNdu(TEventNduPtr record) override;
    void InputBytes(TByteView bytes) override;

private:
    void cutNext();
    void reportSent(TNduBufferPtr ndu);
    Q_INVOKABLE void reportHandedOver();

    std::vector<std::uint8_t> m_reassembly;
    QTimer m_cutTimer;
    // Sent reports of NDUs other threads sent.
    THandOverQueue<TNduBufferPtr> m_sentReports;
};
