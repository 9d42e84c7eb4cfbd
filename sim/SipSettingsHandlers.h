#pragma once

#include "InstallationModel.h"

#include <QByteArray>
#include <QList>
#include <QTimer>

#include <cstdint>

class SimServer;

// The server's answers to the SIP settings family (event 0x37): a store of
// text values under text keys. A key the store does not hold is answered
// with status 1. With the model's sipReorderReads set, read confirms are
// held back and sent in reverse order, as a server that answers its reads
// out of order.
class SipSettingsHandlers
{
public:
    static constexpr std::uint8_t Event = 0x37;
    // Key text, value text and their two 0 bytes together.
    static constexpr int MaxWriteData = 201;
    // Held read confirms go out after this quiet time even when fewer than
    // sipReorderReads are held.
    static constexpr int ReorderFlushMs = 200;

    SipSettingsHandlers(SimServer &server, InstallationModel &model);

    void registerOn(SimServer &server);

private:
    void read(const QByteArray &data);
    void write(const QByteArray &data);
    void sendHeldReads();

    SimServer &m_server;
    InstallationModel &m_model;
    QList<QByteArray> m_heldReads;
    QTimer m_flush;
};
