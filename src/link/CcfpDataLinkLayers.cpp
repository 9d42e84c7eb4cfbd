/*
 * Routes the server's bytes to the layer of the current link mode, cutting the in-band escapes out
 * on the way, and hands outgoing NDUs to the current default mode layer. InputBytes feeds each
 * byte to a small escape recogniser and holds bytes in m_received while an escape may still be
 * forming. A completed escape is removed and the bytes before it reach the old mode's layer. Then
 * either OnProtocolReset fires or the link returns to m_returnMode, starting a fresh default layer
 * when that is default mode.
 */
#include "link/CcfpDataLinkLayers.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {
constexpr const char *Module = "Std_Units/Ccfp/Protocols/CcfpDataLinkLayers";
} // namespace

TCcfpDataLinkLayers::TCcfpDataLinkLayers(LinkMode initialMode, QObject *parent)
    : TCcfpDataLinkLayers(initialMode, TCcfpDefaultModeLayer::Timing {}, parent)
{
}

TCcfpDataLinkLayers::TCcfpDataLinkLayers(LinkMode initialMode, const TCcfpDefaultModeLayer::Timing &timing,
                                         QObject *parent)
    : TCcfpDataLinkLayers(initialMode, timing, TransmitEvent {}, parent)
{
}

TCcfpDataLinkLayers::TCcfpDataLinkLayers(LinkMode initialMode, TransmitEvent onTransmit, QObject *parent)
    : TCcfpDataLinkLayers(initialMode, TCcfpDefaultModeLayer::Timing {}, std::move(onTransmit), parent)
{
}

TCcfpDataLinkLayers::TCcfpDataLinkLayers(LinkMode initialMode, const TCcfpDefaultModeLayer::Timing &timing,
                                         TransmitEvent onTransmit, QObject *parent)
    : TDataLink(parent),
      m_timing(timing),
      m_commandLayer(std::make_unique<TCcfpCommandModeLayer>()),
      m_dumpLayer(std::make_unique<TCcfpDumpModeLayer>())
{
    // Before the link thread starts, which reads it.
    OnTransmit = std::move(onTransmit);
    if (initialMode != DefaultMode && initialMode != CommandMode)
        internalError(Module, "initial mode must be default or command mode");
    m_commandLayer->OnText = [this](TCcfpCommandModeLayer *, const QByteArray &text, bool lineComplete) {
        if (OnCommandText)
            OnCommandText(this, text, lineComplete);
    };
    // Here m_mode is still DefaultMode, so m_returnMode stays DefaultMode: an EOT escape after an
    // initial command mode returns to default.
    SetMode(initialMode);
    if (initialMode == DefaultMode)
        startDefaultLayer();
    else
        // Created like the default mode one, but idle until the mode returns.
        m_defaultLayers.push_back(std::make_unique<TCcfpDefaultModeLayer>(m_timing));
    // In command mode this points SendNdu at the idle layer, whose queue holds the NDUs; in
    // default mode it repeats what startDefaultLayer set.
    m_defaultLayer = m_defaultLayers.back().get();
}

TCcfpDataLinkLayers::~TCcfpDataLinkLayers()
{
    m_defaultLayer = nullptr;
    // Each layer detaches its events, is told to end and is joined.
    m_defaultLayers.clear();
}

void TCcfpDataLinkLayers::startDefaultLayer()
{
    // The events are bound before start(), as the thread reads them from then on; only OnTransmit
    // runs on the link thread.
    auto layer = std::make_unique<TCcfpDefaultModeLayer>(m_timing);
    layer->OnTransmit = [this](TCcfpDefaultModeLayer *, TByteView bytes) { fireTransmit(bytes); };
    layer->OnNdu = [this](TCcfpDefaultModeLayer *, TNduBufferPtr ndu, Direction direction) {
        fireNdu(std::move(ndu), direction);
    };
    layer->OnModeSwitched = [this](TCcfpDefaultModeLayer *) { SetMode(LinkMode(m_switchTarget.load())); };
    layer->OnServerSilent = [this](TCcfpDefaultModeLayer *) { fireNotice(OnServerSilent); };
    layer->OnFramesRejected = [this](TCcfpDefaultModeLayer *) { fireNotice(OnFramesRejected); };
    layer->start();
    m_defaultLayers.push_back(std::move(layer));
    m_defaultLayer = m_defaultLayers.back().get();
}

// The result is the length field plus a fixed count per variant. Ccfp uses byte 2 + 3 (b[2] = 5
// gives 8). Mccfp uses little-endian bytes 6-7 + 8 (10 01 gives 0x110 + 8 = 280). Eccfp uses
// little-endian bytes 2-3 + 4.
int TCcfpDataLinkLayers::NduLength(const TEventNdu &record)
{
    const auto &b = record.Bytes;
    switch (record.ProtocolVariant) {
    case TEventNdu::Ccfp:
        return b[2] + 3;
    case TEventNdu::Mccfp:
        return (b[6] | b[7] << 8) + 8;
    case TEventNdu::Eccfp:
        return (b[2] | b[3] << 8) + 4;
    default:
        return 0;
    }
}

void TCcfpDataLinkLayers::SendNdu(TEventNduPtr record)
{
    if (!record)
        return;
    // Zero here means an unknown variant, so such a record is dropped like an oversized one.
    const int length = NduLength(*record);
    // The length field must not take the frame past the NDU bytes.
    if (length == 0 || length > int(TNduBuffer::MaxLength)) {
        qCWarning(lcDataLink) << "NDU of variant" << record->ProtocolVariant << "and length" << length
                              << "not sent";
        return;
    }
    auto buffer = std::make_unique<TNduBuffer>();
    const bool switchesMode = record->ModeSwitch != 0;
    // The target is stored before the NDU is queued, so the value is in place when the link thread
    // later reports the switch.
    if (switchesMode)
        m_switchTarget = record->ModeSwitch;
    std::copy(record->Bytes.begin(), record->Bytes.end(), buffer->Data.begin());
    buffer->Length = std::uint16_t(length);
    record.reset();
    // The NDU is dropped when there is no layer, or when Enqueue refuses the buffer (it logs why).
    if (TCcfpDefaultModeLayer *layer = m_defaultLayer.load())
        layer->Enqueue(std::move(buffer), switchesMode);
}

void TCcfpDataLinkLayers::InputBytes(TByteView bytes)
{
    // A DLE starts an escape. A second DLE, or any byte but SOH or EOT after it, cancels the
    // escape, and the held bytes pass as data. After DLE SOH or DLE EOT, any byte but DLE
    // completes it.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        m_received.push_back(b);
        if (!m_escapeFlag) {
            m_escapeLength = 0;
            if (b == Dle) {
                m_escapeFlag = true;
                m_escape[m_escapeLength++] = b;
            }
        } else if (b == Dle) {
            cancelEscape();
        } else if (m_escapeLength == 1) {
            if (b == Soh || b == Eot)
                m_escape[m_escapeLength++] = b;
            else
                cancelEscape();
        } else {
            escapeCompleted(b);
        }
        // In default and dump modes each byte goes on at once unless an escape is pending; the
        // held bytes go together when it completes or is cancelled.
        if (!m_escapeFlag && m_mode != CommandMode)
            forward();
    }
    // In command mode a whole chunk goes to the layer together, less the
    // start of an escape that the next chunk may complete.
    if (m_mode == CommandMode)
        forward(m_escapeFlag ? m_escapeLength : 0);
}

void TCcfpDataLinkLayers::escapeCompleted(std::uint8_t code)
{
    // The escape itself reaches no layer.
    m_received.resize(m_received.size() >= 3 ? m_received.size() - 3 : 0);
    // Bytes before the escape go to the layer of the mode they arrived in, before any mode change
    // below.
    forward();
    const bool eot = m_escape[1] == Eot;
    cancelEscape();
    if (!eot) {
        if (code == ProtocolResetCode && OnProtocolReset) {
            try {
                OnProtocolReset(this);
            } catch (...) {
                qCWarning(lcDataLink) << "exception from the protocol-reset receiver discarded";
            }
        }
        return;
    }
    const LinkMode left = m_mode;
    // Leaving dump mode keeps m_returnMode, so default, then dump, then DLE EOT x returns to
    // default. Command, then DLE EOT x, returns to default and makes command the return mode.
    SetMode(m_returnMode);
    // The link thread ended when default mode was left; a new one takes over.
    if (m_mode == DefaultMode && left != DefaultMode)
        startDefaultLayer();
}

void TCcfpDataLinkLayers::cancelEscape()
{
    m_escapeFlag = false;
    m_escapeLength = 0;
}

void TCcfpDataLinkLayers::forward(std::size_t keep)
{
    // keep counts the trailing bytes held for the next chunk; when nothing lies before them, no
    // layer gets an empty view.
    if (m_received.size() <= keep)
        return;
    const std::size_t count = m_received.size() - keep;
    ForwardToLayer(m_mode, TByteView(m_received.data(), count));
    m_received.erase(m_received.begin(), m_received.begin() + std::ptrdiff_t(count));
}

void TCcfpDataLinkLayers::ForwardToLayer(LinkMode mode, TByteView bytes)
{
    switch (mode) {
    case DefaultMode:
        // Default mode bytes only join the link thread's receive buffer; the command and dump
        // layers handle theirs at once on this thread.
        if (TCcfpDefaultModeLayer *layer = m_defaultLayer.load())
            layer->AppendReceived(bytes);
        break;
    case CommandMode:
        m_commandLayer->Input(bytes);
        break;
    case DumpMode:
        m_dumpLayer->Input(bytes);
        break;
    default:
        internalError(Module, "current mode out of range");
    }
}

void TCcfpDataLinkLayers::SetMode(LinkMode mode)
{
    if (m_mode != DumpMode)
        m_returnMode = m_mode;
    m_mode = mode;
    qCInfo(lcDataLink) << "link mode" << mode;
    if (!OnModeChange)
        return;
    try {
        OnModeChange(this, mode);
    } catch (...) {
        qCWarning(lcDataLink) << "exception from the mode-change receiver discarded";
    }
}

bool TCcfpDataLinkLayers::Finish()
{
    TCcfpDefaultModeLayer *layer = m_defaultLayer.load();
    if (m_mode != DefaultMode || !layer || !layer->isRunning() || layer->HasEnded())
        return false;
    layer->Finish();
    return true;
}

bool TCcfpDataLinkLayers::HasFinished() const
{
    const TCcfpDefaultModeLayer *layer = m_defaultLayer.load();
    return !layer || !layer->isRunning() || layer->HasEnded();
}

bool TCcfpDataLinkLayers::IsRejectingFrames() const
{
    const TCcfpDefaultModeLayer *layer = m_defaultLayer.load();
    return layer && layer->IsRejectingFrames();
}
