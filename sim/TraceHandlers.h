#pragma once

#include "InstallationModel.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class SimServer;

// The server's diagnostic trace behind the trace family (event 0x33): the
// message level and the filters, which the server keeps across connections,
// listening in, and the trace stream itself. While a client is connected
// (and logged in, see setStreamAllowed) and the level is above 0, a trace
// text goes out every traceIntervalMs, about the filters' user and RFP; a
// level set above 0 also sends traceBurst texts at once.
class TraceHandlers : public QObject
{
    Q_OBJECT

public:
    static constexpr std::uint8_t Event = 0x33;
    static constexpr std::uint8_t MaxLevel = 4;

    // The filter status of the confirm.
    enum FilterStatus : std::uint8_t {
        FilterAccepted = 0,
        InvalidPpid = 1,
        InvalidLid = 2,
        InvalidRfp = 3,
        InvalidLocalNumber = 4,
    };

    struct Filter
    {
        std::uint32_t mask = 0;
        std::uint16_t ppid = 0;
        std::uint16_t rfp = 0;
        QByteArray localNumber;
    };

    TraceHandlers(SimServer &server, InstallationModel &model);

    void registerOn(SimServer &server);

    std::uint8_t level() const { return m_level; }
    const Filter &filter() const { return m_filter; }
    bool tracing() const { return m_timer.isActive(); }
    // The next trace text for the level and filters (without sending it).
    QByteArray nextText();
    // Sends the next trace text now.
    void sendTrace();
    // Paced texts wait for this (the login); unset, they never wait.
    void setStreamAllowed(std::function<bool()> allowed) { m_streamAllowed = std::move(allowed); }

private:
    void handle(std::uint8_t subEvent, const QByteArray &data);
    void setFilter(const QByteArray &data);
    void listenIn(const QByteArray &data);
    void updateTimer();
    void sendBurst();

    SimServer &m_server;
    InstallationModel &m_model;
    std::uint8_t m_level = 0;
    Filter m_filter;
    bool m_connected = false;
    quint64 m_sequence = 0;
    QTimer m_timer;
    std::function<bool()> m_streamAllowed;
};
