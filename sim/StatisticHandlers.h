#pragma once

#include "InstallationModel.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>

#include <cstdint>

class SimServer;
class WireWriter;

// The server's answers to the statistic family (event 0x28): system, RFP and
// handset counters, the abnormally released and the active calls in
// segments, media resources, and the reset that restarts every counter.
//
// Every RFP number and PPID asked is answered: an RFP the installation does
// not have (or one above 511) with link 0 and zero counters, a PPID without
// a user with an empty local number and name. Counters follow from the RFP
// number or PPID until a reset clears them.
class StatisticHandlers
{
public:
    static constexpr std::uint8_t Event = 0x28;

    StatisticHandlers(SimServer &server, InstallationModel &model);

    void registerOn(SimServer &server);

    // The 19-character date-and-time text the confirms carry.
    static QByteArray timeText(const QDateTime &time);

private:
    void handle(std::uint8_t subEvent, const QByteArray &data);
    // 0 once the statistics were reset, else 1.
    std::uint32_t factor() const { return m_model.statistics.cleared ? 0 : 1; }
    void writeTimes(WireWriter &out) const;
    // The RFP and system statistics have a fixed layout; the wrongLengths
    // fault adds a byte (an RFP statistic of the wrong length).
    void answerFixed(std::uint8_t subEvent, WireWriter out);
    void rfpStatistic(std::uint16_t number, bool extended);
    void ppStatistic(std::uint16_t ppid);
    void systemStatistic();
    // Segments of at most segmentSize entries each (and never more than an
    // NDU holds), each after the current time and the last-segment flag.
    void segments(std::uint8_t subEvent, const QByteArrayList &entries);
    QByteArrayList abnormalReleases() const;
    QByteArrayList activeCalls() const;
    void mediaResources();
    void reset();
    // The users, in PPID order, the call lists name.
    QList<const UserDatabase::User *> users() const;

    SimServer &m_server;
    InstallationModel &m_model;
};
