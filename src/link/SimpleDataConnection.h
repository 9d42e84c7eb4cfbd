#pragma once

#include "foundation/ByteView.h"
#include "link/DataLink.h"

#include <QTimer>

#include <vector>

// The Telnet link: TCP already delivers bytes reliably and in order, so each
// NDU goes out unframed and the received stream is cut back into NDUs by
// their length field. No modes, no layers, no escapes, nothing to finish.
//
// NDUs cut from one chunk are delivered 10 ms apart; the pause is a timer, so
// the user-interface thread keeps running in between.
class TSimpleDataConnection : public TDataLink
{
    Q_OBJECT

public:
    static constexpr int HeaderSize = int(TEventNdu::HeaderSize);
    static constexpr int MaxDataLength = int(TEventNdu::MaxData);
    static constexpr int CutSpacingMs = 10;

    explicit TSimpleDataConnection(QObject *parent = nullptr);

    // Any thread. Only ECCFP records; the mode-switch byte is ignored. The
    // bytes leave through OnTransmit on the calling thread; the sent report
    // reaches OnNdu on the link's own thread.
    void SendNdu(TEventNduPtr record) override;
    void InputBytes(TByteView bytes) override;

    void setCutSpacing(int milliseconds) { m_cutTimer.setInterval(milliseconds); }

private:
    void cutNext();
    void reportSent(TNduBufferPtr ndu);

    std::vector<std::uint8_t> m_reassembly;
    QTimer m_cutTimer;
};
