#pragma once

#include "foundation/ByteView.h"
#include "link/CcfpCommandModeLayer.h"
#include "link/CcfpDefaultModeLayer.h"
#include "link/CcfpDumpModeLayer.h"
#include "link/DataLink.h"
#include "link/EventNdu.h"
#include "link/NduBuffer.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The serial link: it owns a layer per link mode, routes received bytes to the layer of the
// current mode, filters the server's in-band escapes (DLE SOH x: protocol
// reset, DLE EOT x: back to the previous mode) and switches modes.
//
// Lives on the user-interface thread: InputBytes, SetMode and every event but
// OnTransmit run there. SendNdu may be called from any thread; OnTransmit runs
// on the link thread.
class TCcfpDataLinkLayers : public TDataLink
{
    Q_OBJECT

public:
    enum LinkMode : std::uint8_t { DefaultMode = 0, CommandMode = 1, DumpMode = 2 };

    // The server's in-band escapes: DLE SOH x and DLE EOT x.
    static constexpr std::uint8_t Dle = 0x10;
    static constexpr std::uint8_t Soh = 0x01;
    static constexpr std::uint8_t Eot = 0x04;
    static constexpr std::uint8_t ProtocolResetCode = 0x40;

    using ModeChangeEvent = std::function<void(TCcfpDataLinkLayers *sender, LinkMode mode)>;
    using ProtocolResetEvent = std::function<void(TCcfpDataLinkLayers *sender)>;
    using CommandTextEvent
        = std::function<void(TCcfpDataLinkLayers *sender, const QByteArray &text, bool lineComplete)>;

    // Default mode starts the link thread at once; command mode leaves it
    // idle. Any other initial mode is an internal error.
    explicit TCcfpDataLinkLayers(LinkMode initialMode = DefaultMode, QObject *parent = nullptr);
    TCcfpDataLinkLayers(LinkMode initialMode, const TCcfpDefaultModeLayer::Timing &timing,
                        QObject *parent = nullptr);
    // OnTransmit is read on the link thread: a receiver given here is in
    // place before that thread starts. Assigning OnTransmit later races with
    // the running link; it stays bound until the destructor has joined it.
    TCcfpDataLinkLayers(LinkMode initialMode, TransmitEvent onTransmit, QObject *parent = nullptr);
    TCcfpDataLinkLayers(LinkMode initialMode, const TCcfpDefaultModeLayer::Timing &timing,
                        TransmitEvent onTransmit, QObject *parent = nullptr);
    // Stops and joins the link threads.
    ~TCcfpDataLinkLayers() override;

    // Any thread; the link takes the record. The NDU always goes to the
    // default mode layer: in another mode it waits there.
    void SendNdu(TEventNduPtr record) override;
    void InputBytes(TByteView bytes) override;

    void SetMode(LinkMode mode);
    LinkMode CurrentMode() const { return m_mode; }

    // Closing: the running link thread finishes the exchange in progress and
    // ends (TCcfpDefaultModeLayer::Finish). False when no link thread runs
    // (another mode, or the Telnet link): there is nothing to finish.
    bool Finish() override;
    bool HasFinished() const override;
    bool IsRejectingFrames() const override;

    // Bytes of the NDU by its protocol variant; 0 for an unknown variant.
    static int NduLength(const TEventNdu &record);

    ModeChangeEvent OnModeChange;
    ProtocolResetEvent OnProtocolReset;
    CommandTextEvent OnCommandText;

protected:
    // Passes bytes to the layer of the mode.
    virtual void ForwardToLayer(LinkMode mode, TByteView bytes);

    TCcfpDefaultModeLayer *defaultModeLayer() const { return m_defaultLayer.load(); }
    // Starts a new link thread: at construction in default mode and when an
    // escape returns to it. A test of the escape filter alone overrides it to
    // run without threads.
    virtual void startDefaultLayer();

private:
    // Passes the received bytes but the last keep ones to the current layer.
    void forward(std::size_t keep = 0);
    void cancelEscape();
    void escapeCompleted(std::uint8_t code);

    const TCcfpDefaultModeLayer::Timing m_timing;

    // Escape sequence collected so far.
    std::array<std::uint8_t, 3> m_escape {};
    std::uint8_t m_escapeLength = 0;
    bool m_escapeFlag = false;

    LinkMode m_mode = DefaultMode;
    LinkMode m_returnMode = DefaultMode;
    // Set by SendNdu on any thread, read when the switch has happened.
    std::atomic<std::uint8_t> m_switchTarget {DefaultMode};
    std::vector<std::uint8_t> m_received;

    // The current link thread is the last one; earlier ones have ended after
    // a mode switch and are kept until the link goes, as a SendNdu on another
    // thread may still be handing them an NDU.
    std::vector<std::unique_ptr<TCcfpDefaultModeLayer>> m_defaultLayers;
    std::atomic<TCcfpDefaultModeLayer *> m_defaultLayer {nullptr};
    std::unique_ptr<TCcfpCommandModeLayer> m_commandLayer;
    std::unique_ptr<TCcfpDumpModeLayer> m_dumpLayer;
};
