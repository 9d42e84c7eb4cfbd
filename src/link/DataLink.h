#pragma once

#include "foundation/ByteView.h"
#include "link/CcfpDefaultModeLayer.h"
#include "link/EventNdu.h"
#include "link/NduBuffer.h"

#include <QLoggingCategory>
#include <QObject>

#include <cstdint>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcDataLink)

// What the rest of the tool exchanges NDUs with, whatever the line: the
// serial link (TCcfpDataLinkLayers, framed and polled, with its modes) or the
// Telnet link (TSimpleDataConnection, unframed). Received bytes go in through
// InputBytes on the user-interface thread; bytes to send leave through
// OnTransmit; every NDU sent or received is reported through OnNdu.
class TDataLink : public QObject
{
    Q_OBJECT

public:
    using Direction = TCcfpDefaultModeLayer::Direction;
    using TransmitEvent = std::function<void(TDataLink *sender, TByteView bytes)>;
    // The receiver takes the buffer.
    using NduEvent = std::function<void(TDataLink *sender, TNduBufferPtr ndu, Direction direction)>;
    using NoticeEvent = std::function<void(TDataLink *sender)>;

    using QObject::QObject;

    // Any thread; the link takes the record.
    virtual void SendNdu(TEventNduPtr record) = 0;
    // The user-interface thread, with each chunk the port delivered.
    virtual void InputBytes(TByteView bytes) = 0;

    // Closing: a link with an exchange in progress finishes it and ends;
    // false when there is nothing to finish.
    virtual bool Finish() { return false; }
    // True once the link asked to finish has ended, or when nothing runs.
    virtual bool HasFinished() const { return true; }
    // The server rejected the last data frame sent.
    virtual bool IsRejectingFrames() const { return false; }

    TransmitEvent OnTransmit;
    NduEvent OnNdu;
    // The user-interface thread: the server has not answered for the
    // silence time, or has rejected a frame for the rejection time. Only a
    // link that waits for answers fires them.
    NoticeEvent OnServerSilent;
    NoticeEvent OnFramesRejected;

protected:
    // An exception a receiver throws is discarded.
    void fireTransmit(TByteView bytes);
    void fireNdu(TNduBufferPtr ndu, Direction direction);
    void fireNotice(const NoticeEvent &event);
    [[noreturn]] static void internalError(const char *module, const char *what);
};
