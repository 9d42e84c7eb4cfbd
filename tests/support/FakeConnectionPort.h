#pragma once

#include "foundation/ByteView.h"
#include "link/SimpleDataConnection.h"
#include "session/ConnectionPort.h"

#include <QMetaObject>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>

// A connection port the test drives: it opens when told, records what the
// controller does to it in order, and carries the unframed link.
class FakeConnectionPort : public TConnectionPort
{
public:
    FakeConnectionPort(QStringList &log, bool modem) : m_log(log), m_modem(modem) { }

    void Open() override
    {
        m_log << "open";
        m_opening = true;
    }
    void CancelOpen() override
    {
        if (m_opening)
            m_log << "cancel open";
        m_opening = false;
    }
    void Close() override
    {
        m_log << "close";
        m_open = false;
    }
    bool IsOpen() const override { return m_open; }
    int Write(TByteView bytes) override
    {
        const int count = int(bytes.size());
        // Job threads send NDUs too; the log belongs to the test's thread.
        if (QThread::currentThread() != thread())
            return count;
        const QByteArray written(reinterpret_cast<const char *>(bytes.data()), count);
        // Modem commands are text; NDUs of the link are not spelled out.
        const bool text = std::all_of(written.begin(), written.end(), [](char c) {
            return c == '\r' || c == '\n' || (c >= ' ' && c < 0x7F);
        });
        m_log << (text ? "write " + QString::fromLatin1(written).trimmed() : QStringLiteral("write ndu"));
        return m_open ? count : -1;
    }
    void SetControlLines(bool high) override { m_log << (high ? "lines up" : "lines down"); }
    bool HasControlLines() const override { return true; }
    bool ModemLineState(ModemLine line) const override { return m_dcd && line == ModemLine::DCD; }
    bool NeedsDialing() const override { return m_modem; }
    QString OpenFailure() const override { return m_openFailure; }
    std::unique_ptr<TDataLink> CreateLink(TDataLink::TransmitEvent transmit,
                                          const TCcfpDefaultModeLayer::Timing &) override
    {
        m_log << "link";
        auto link = std::make_unique<TSimpleDataConnection>();
        link->OnTransmit = std::move(transmit);
        return link;
    }

    // The outcome of the open in progress, as a port reports it.
    void finishOpen(bool opened, const QString &failure = {})
    {
        m_openFailure = failure;
        if (!m_opening)
            return;
        m_opening = false;
        m_open = opened;
        fireOpened(opened);
    }
    void receive(const QByteArray &bytes) { fireReceive(bytes); }
    void drop()
    {
        m_open = false;
        fireLost();
    }
    void raiseDcd()
    {
        m_dcd = true;
        fireModemLine(ModemLine::DCD, true);
    }
    bool opening() const { return m_opening; }

private:
    QStringList &m_log;
    const bool m_modem;
    QString m_openFailure;
    bool m_dcd = false;
    bool m_opening = false;
    std::atomic<bool> m_open {false};
};
