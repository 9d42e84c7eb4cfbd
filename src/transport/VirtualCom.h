#pragma once

#include "foundation/ByteView.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>

// The serial port as the rest of the tool sees it: raw bytes both ways and
// the modem-status lines, no framing. Events are delivered on the thread
// that owns the port (the user-interface thread), one at a time, in order;
// an exception from a receiver is discarded.
class TVirtualCom : public QObject
{
    Q_OBJECT

public:
    using LineEvent = std::function<void(TVirtualCom *sender)>;
    // The receiver owns the bytes.
    using ReceiveEvent = std::function<void(TVirtualCom *sender, QByteArray bytes)>;

    using QObject::QObject;

    LineEvent OnDcdChange;
    LineEvent OnCtsChange;
    LineEvent OnDsrChange;
    LineEvent OnOutputSent;
    ReceiveEvent OnReceive;
    // The device went away under the open port (unplugged, the other end of a
    // pseudo-terminal closed); the port is closed when this fires.
    LineEvent OnLost;
    // A write the device did not take, one handed over from another thread
    // included (that Write had already returned count). Fires once per
    // opening; Write returns 0 from then on until the port is opened again.
    LineEvent OnWriteFailed;

    virtual bool IsOpen() const = 0;
    virtual std::uint8_t ComNumber() const = 0;
    virtual int Baud() const = 0;
    virtual bool DCD() const = 0;
    virtual bool CTS() const = 0;
    virtual bool DSR() const = 0;
    virtual bool Open(std::uint8_t port, int baud) = 0;
    virtual bool Close() = 0;
    virtual void SetDTR(bool on) = 0;
    virtual void SetRTS(bool on) = 0;
    virtual void FlushInput() = 0;
    virtual void FlushOutput() = 0;
    virtual void SetHardwareFlow(bool on) = 0;
    // Any thread. Returns count when all bytes were queued (or handed to the
    // port's own thread), otherwise 0.
    virtual int Write(TByteView bytes) = 0;

protected:
    void fire(const LineEvent &event);
    void fireReceive(QByteArray bytes);
};
