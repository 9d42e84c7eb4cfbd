#pragma once

#include "InstallationModel.h"

#include <QByteArray>

#include <cstdint>

class SimServer;
class WireWriter;

// The server's answers to the user data family (event 0x22): create, read,
// change and remove users in the installation's user database, and stream
// its backup and take its restore in check-summed parts, each waiting for
// the other side's response.
class UserDataHandlers
{
public:
    static constexpr std::uint8_t Event = 0x22;
    static constexpr int MaxPart = 1001;

    // The status of a backup part response.
    enum PartStatus : std::uint8_t {
        Accepted = 0,
        ChecksumError = 1,
        // No restore runs, or the part is longer than MaxPart.
        Unexpected = 2,
        // The whole image arrived intact but is not a user database.
        NotReadable = 3,
    };

    UserDataHandlers(SimServer &server, InstallationModel &model);

    // Registers one handler per request of the family on the server.
    void registerOn(SimServer &server);

    bool backupRunning() const { return m_backup.running; }
    bool restoreRunning() const { return m_restore.running; }

private:
    struct Backup
    {
        bool running = false;
        QByteArray image;
        qsizetype sent = 0;
        // Parts with data sent, for the fault knobs.
        int parts = 0;
    };

    struct Restore
    {
        bool running = false;
        QByteArray image;
    };

    void handle(std::uint8_t subEvent, const QByteArray &data);
    void answer(std::uint8_t subEvent, const WireWriter &data);

    void create(const QByteArray &data);
    void read(const QByteArray &data);
    void change(const QByteArray &data);
    void remove(const QByteArray &data);
    void startBackup();
    void backupResponse(const QByteArray &data);
    void sendBackupPart();
    void startRestore();
    void restorePart(const QByteArray &data);

    SimServer &m_server;
    InstallationModel &m_model;
    Backup m_backup;
    Restore m_restore;
};
