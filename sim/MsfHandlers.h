#pragma once

#include "InstallationModel.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

class SimServer;

// The handsets behind the MSF family (event 0x21), as the installation's
// handset list describes them: they take setup, display, connect and
// release requests, broadcasts, string and menu prompts, SMS and extension
// hardware requests, and answer as configured. A request to an unknown
// direct number is released with "user unknown", one to an absent, busy or
// silent handset with that reason. Malformed requests get no answer (a
// broadcast gets its format error result).
//
// Handsets also speak first: indicate() sends what a handset does on its
// own (a key, a status change, a mail, a sensor alarm, a detach), driven by
// the command interpreter's "pp" command.
class MsfHandlers
{
public:
    static constexpr std::uint8_t Event = 0x21;
    static constexpr std::uint8_t TraceEvent = 0x33;

    enum Indication : std::uint8_t {
        SetupInd = 0x24,
        KeyPadInd = 0x25,
        RelInd = 0x26,
        ConCfm = 0x27,
        OutgMessageInd = 0x2F,
        ClmsFixedCfm = 0x32,
        PpStatusInd = 0x38,
        AsciiStrCfm = 0x41,
        SmsResponseInd = 0x51,
        ExtHwInd = 0x53,
        PpDetachInd = 0x34,
        PpLocationInd = 0x35,
    };

    // Release reasons.
    enum Reason : std::uint8_t {
        NormalRelease = 0x00,
        NoAnswer = 0x02,
        OutOfRange = 0x03,
        Busy = 0x04,
        UserUnknown = 0x05,
    };

    static constexpr std::uint8_t OkKey = 0x11;

    MsfHandlers(SimServer &server, InstallationModel &model);

    void registerOn(SimServer &server);

    // One "pp" command line after the word "pp": "DN ACTION [ARGUMENTS]".
    // Returns the answer for the command interpreter.
    QByteArray command(const QByteArray &arguments);
    static const char *commandHelp();

private:
    void handle(std::uint8_t subEvent, const QByteArray &data);
    void setup(const QByteArray &data);
    void connectionResponse(const QByteArray &data);
    void release(const QByteArray &data);
    void broadcast(const QByteArray &data);
    void asciiString(const QByteArray &data);
    void menuSelect(const QByteArray &data);
    void smsSetup(const QByteArray &data);
    void extensionHardware(const QByteArray &data);

    // The handset that answers, or nothing after releasing the call with
    // the reason why not.
    InstallationModel::Handset *reachable(const QByteArray &dn);
    // The handsets a receiver type and identifier address; an unknown
    // single handset is released as unknown.
    QList<InstallationModel::Handset *> receivers(std::uint8_t type, const QByteArray &id);
    void send(std::uint8_t subEvent, const QByteArray &data, std::uint8_t event = Event);

    SimServer &m_server;
    InstallationModel &m_model;
};
