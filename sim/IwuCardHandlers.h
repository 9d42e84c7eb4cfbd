#pragma once

#include "InstallationModel.h"

#include <QByteArray>

#include <cstdint>

class SimServer;
class WireWriter;

// The server's answers about the analogue (AB) line settings of its IWU line
// cards (event 0x35; the card gains are the gain setting handlers'). Every
// shelf and card position is answered; one without an IWU card gets a record
// of zeros (shelf byte 0), as a card never read.
class IwuCardHandlers
{
public:
    static constexpr std::uint8_t Event = 0x35;
    static constexpr int AbRecordSize = 61;

    IwuCardHandlers(SimServer &server, InstallationModel &model);

    void registerOn(SimServer &server);

    // The record a read of the position answers.
    QByteArray abRecord(int shelf, int card) const;

private:
    void handle(std::uint8_t subEvent, const QByteArray &data);
    // A fixed-length confirm; the wrongLengths fault adds a byte.
    void answerFixed(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data);
    void writeAbSettings(const QByteArray &data);
    void resetToDefaults(const QByteArray &data);
    InstallationModel::Card *iwuCard(int shelf, int card);

    SimServer &m_server;
    InstallationModel &m_model;
};
