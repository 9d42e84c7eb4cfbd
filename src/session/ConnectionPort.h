#pragma once
#include "foundation/ByteView.h"
#include "link/CcfpDataLinkLayers.h"
#include "link/CcfpDefaultModeLayer.h"
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// The line to the server as the connection controller and the session see
// it, whatever carries it (serial port, modem, Telnet socket): open it, move
// raw bytes both ways, learn that it went away, and build the link that
// suits it. Everything but Write runs on the thread that owns the port.
class TConnectionPort : public QObject
{
    Q_OBJECT
public:
    // The receiver owns the bytes.
    using ReceiveEvent = std::function<void(QByteArray bytes)>;
    using OpenedEvent = std::function<void(bool opened)>;
    using LostEvent = std::function<void()>;
    // The modem lines a serial port reads.
    enum class ModemLine { DCD, CTS, DSR };
    Q_ENUM(ModemLine)
    using ModemLineEvent = std::function<void(ModemLine line, bool high)>;

    using QObject::QObject;

    // Starts opening. OnOpened tells the outcome later, never from inside
    // Open.
    virtual void Open() = 0;
    // Abandons an open in progress; OnOpened is not called for it.
    virtual void CancelOpen() = 0;
    // Closes at once; no event follows.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Any thread. Returns count, or -1 when the bytes cannot go out.
    virtual int Write(TByteView bytes) = 0;

    // The modem control lines (DTR and RTS); lines a port lacks are ignored.
    virtual void SetControlLines(bool) { }
    virtual bool HasControlLines() const { return false; }
    // The modem lines as last read; false for a port without them.
    virtual bool ModemLineState(ModemLine) const { return false; }
    // A modem in front of the server must be dialed after opening and hung
    // up before closing.
    virtual bool NeedsDialing() const { return false; }
    // A quiet line is probed (keep-alive) and watched (watchdog).
    virtual bool NeedsKeepAlive() const { return false; }
    // Why the last open failed, for the user (a missing or busy device);
    // empty when the port knows no more than that it did not open.
    virtual QString OpenFailure() const { return {}; }
    // The owner's thread, without the event loop: puts out what other
    // threads handed over and takes in what arrives for at most waitMs
    // (a link finishing its last exchange). False when the port cannot.
    virtual bool Serve(int) { return false; }

    // The link for this line; transmit is bound before any link thread
    // starts. A framed link uses timing.
    virtual std::unique_ptr<TDataLink> CreateLink(TDataLink::TransmitEvent transmit,
                                                  const TCcfpDefaultModeLayer::Timing &timing)
        = 0;

    ReceiveEvent OnReceive;
    OpenedEvent OnOpened;
    LostEvent OnLost;
    // Every change of a modem line.
    ModemLineEvent OnModemLine;

protected:
    // Receiver exceptions are discarded, as every port event's are.
    void fireReceive(QByteArray bytes);
    void fireOpened(bool opened);
    void fireLost();
    void fireModemLine(ModemLine line, bool high);
};
