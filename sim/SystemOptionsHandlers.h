#pragma once

#include "InstallationModel.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>

class SimServer;
class WireWriter;

// The server's answers to the system options family (event 0x24): settings
// and information read from and written to the installation model, per-shelf
// and segmented confirm series, restart, and the code loading, file loading
// and system log transfers.
class SystemOptionsHandlers
{
public:
    static constexpr std::uint8_t Event = 0x24;
    static constexpr int MaxTransferPart = 1000;

    SystemOptionsHandlers(SimServer &server, InstallationModel &model);

    // Registers one handler per request of the family on the server.
    void registerOn(SimServer &server);
    // Told the new password after an accepted password change.
    void setPasswordChanged(std::function<void(const QByteArray &)> receiver)
    {
        m_passwordChanged = std::move(receiver);
    }

    // Code loading: the image received so far and whether its end came.
    const QByteArray &codeReceived() const { return m_code; }
    bool codeComplete() const { return m_codeComplete; }

private:
    struct FileTransfer
    {
        bool open = false;
        std::uint8_t fileType = 0;
        QByteArray data;
        // Parts received since the start, for the faults.
        int parts = 0;
    };

    struct LogCollection
    {
        bool running = false;
        int file = -1; // index into the model's log files
        std::uint32_t offset = 0;
        // The part at a wrong offset went out (faults.logWrongOffset).
        bool skewed = false;
    };

    void handle(std::uint8_t subEvent, const QByteArray &data);
    void answer(std::uint8_t subEvent, const WireWriter &data);
    // A fixed-length confirm; the wrongLengths fault adds a byte.
    void answerFixed(std::uint8_t subEvent, WireWriter data);

    void systemInformation();
    void hardwareConfiguration();
    void environment();
    void rfpPartNumbers();
    void cableDelays();
    void dateAndTimeWrite(const QByteArray &data);
    void changePassword(const QByteArray &data);
    void ipConfigSet(const QByteArray &data);
    void ipConfigRead(const QByteArray &data, bool statusOnly);
    void restart();

    void codeRecord(const QByteArray &data);
    void burnFlash(const QByteArray &data);
    void loadFileStart(const QByteArray &data);
    void loadFile(const QByteArray &data);
    void loadFileAnswer(std::uint32_t channel, std::uint8_t action);
    void getSystemLogs();
    void logFileResponse(const QByteArray &data);
    void startLogFile(int index);
    void sendLogPart();
    void finishLogs();

    // The last text of a text confirm, without its 0 byte under the fault.
    void lastText(WireWriter &writer, const QByteArray &text) const;

    SimServer &m_server;
    InstallationModel &m_model;
    int m_requests = 0;
    QByteArray m_code;
    // Code records since the code load start.
    int m_codeParts = 0;
    bool m_codeLoading = false;
    bool m_codeComplete = false;
    std::map<std::uint32_t, FileTransfer> m_files;
    LogCollection m_logs;
    std::function<void(const QByteArray &)> m_passwordChanged;
};
