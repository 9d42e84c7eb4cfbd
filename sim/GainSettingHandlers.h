#pragma once

#include "InstallationModel.h"

#include <QByteArray>

#include <cstdint>

class SimServer;

// The server's answers to the gain setting family (event 0x36): the system
// gain, and the gains of each fitted line card and of each user, kept in the
// installation model. A write outside -12 to 12 dB, or for a card or user
// that does not exist, changes nothing; the confirm tells what is stored.
class GainSettingHandlers
{
public:
    static constexpr std::uint8_t Event = 0x36;
    static constexpr int MinGain = -12;
    static constexpr int MaxGain = 12;

    GainSettingHandlers(SimServer &server, InstallationModel &model);

    void registerOn(SimServer &server);

private:
    void handle(std::uint8_t subEvent, const QByteArray &data);

    SimServer &m_server;
    InstallationModel &m_model;
};
