#pragma once

#include "InstallationModel.h"

#include <QByteArray>

#include <cstdint>

class SimServer;

// The server's answers to the installation info family (event 0x34): the
// company texts and e-mail report settings read and written, and the SMTP
// password, which is kept but never sent back. The writes get no answer.
class InstallationInfoHandlers
{
public:
    static constexpr std::uint8_t Event = 0x34;
    static constexpr int MaxTextLength = 50;
    static constexpr std::uint8_t MaxInterval = 30;

    InstallationInfoHandlers(SimServer &server, InstallationModel &model);

    void registerOn(SimServer &server);

private:
    void handle(std::uint8_t subEvent, const QByteArray &data);
    void sendCompany();
    void sendEmail();

    SimServer &m_server;
    InstallationModel &m_model;
};
