#pragma once

#include "InstallationModel.h"

#include <QByteArray>
#include <QList>
#include <QTimer>

#include <cstdint>

class SimServer;
class WireWriter;

// The server's answers to the RFP management family (event 0x30): frequency
// band and time slot of each RFP, RFP resets, the description of the RFP
// software it holds and the software update of RFPs, reported RFP by RFP
// and ended by an indication for RFP 0xFFFF.
//
// An RFP the installation does not have is answered with status 1, a number
// above 511 with status 3, an RFP given a status in the installation file
// with that status (nothing changes then). A band above 4 or a slot above 2
// is answered with status 2 and not stored. The wrongLengths fault adds a
// byte to the band, slot and reset confirms. An update's reports go out
// one every updateStepMs (all at once for 0); a second update asked for
// meanwhile is refused with status 1 and ended at once.
class RfpManagementHandlers
{
public:
    static constexpr std::uint8_t Event = 0x30;
    static constexpr std::uint16_t MaxRfp = 511;
    static constexpr std::uint16_t EndOfUpdate = 0xFFFF;

    RfpManagementHandlers(SimServer &server, InstallationModel &model);

    void registerOn(SimServer &server);

private:
    void handle(std::uint8_t subEvent, const QByteArray &data);
    // The status a request for the RFP is answered with, and the RFP when
    // the request may go ahead.
    std::uint8_t statusOf(std::uint16_t number, InstallationModel::Rfp **rfp);
    // A fixed-length confirm; the wrongLengths fault adds a byte.
    void answerFixed(std::uint8_t subEvent, WireWriter out);
    void answerRfpStatus(std::uint8_t subEvent, std::uint16_t number, std::uint8_t status);
    void update(const QByteArray &data);
    void progress(std::uint8_t status, std::uint16_t rfp, std::uint8_t percent);
    void sendNextStep();

    struct Step
    {
        std::uint8_t status;
        std::uint16_t rfp;
        std::uint8_t percent;
    };

    SimServer &m_server;
    InstallationModel &m_model;
    // The reports of the update in progress still to go out.
    QList<Step> m_steps;
    QTimer m_stepTimer;
};
