#pragma once

#include "events/UserDataEventGateway.h"
#include "foundation/DynamicByteBuffer.h"
#include "jobs/GatewayCommunication.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

// Backs the server's user database up into a ".udb" file, or restores it
// from one. The file holds the image bytes of the parts as the server sent
// them, nothing else. Each part carries the 8-bit sum of its bytes and an
// empty part the sum of the whole image; the job checks both ways.
class TUserDataBackup : public TGatewayCommunication
{
    Q_OBJECT

public:
    enum class Mode { Backup = 0, Restore = 1 };

    // Why a run failed, beyond the numbered error code.
    enum class Error {
        None,
        NoAnswer,
        Cancelled,
        // The server refused the restore, or a part, with this status.
        Refused,
        // A part whose check byte is not the sum of its bytes, or a wrong
        // sum of the whole image (either way).
        CheckSum,
        // A part that cannot be decoded (longer than a part holds).
        BadPart,
        // The server sent no image at all: nothing worth a file.
        Empty,
        // The file could not be read, is empty, or could not be written.
        File,
    };

    // A restore reports the percentage sent, a backup the bytes received.
    struct Progress
    {
        Mode Direction = Mode::Backup;
        int Value = 0;
        bool operator==(const Progress &) const = default;
    };

    struct Outcome
    {
        bool Succeeded = false;
        Error Failure = Error::None;
        // The value of the failure notification (JobNotification::
        // UserDataBackupError or the server's status).
        int ErrorCode = 0;
        // The size of the image moved (or so far).
        qint64 Bytes = 0;
        // What went wrong, for a log or a command line.
        QString Detail;
    };

    static constexpr TJobKind Kind = TJobKind::UserDataBackup;
    static constexpr std::uint8_t Event = TUserDataEventGateway::EventCode;
    static constexpr int MaxPart = 1001;
    // The status that accepts a part. The tool refuses a part it cannot take
    // with CheckSumStatus, the server's own status for a bad part: any other
    // than AcceptedStatus stops the sender.
    static constexpr std::uint8_t AcceptedStatus = 0;
    static constexpr std::uint8_t CheckSumStatus = 1;
    // Far beyond the database of a full server (4095 users); a larger image
    // is no backup, and the counts stay in range.
    static constexpr qint64 MaxImageBytes = 64 * 1024 * 1024;

    TUserDataBackup(Mode mode, const QString &fileName);

    Mode mode() const { return m_mode; }
    QString fileName() const { return m_fileName; }
    std::vector<TConfirmPair> AwaitedPairs() const override;

    // sent of total as a percentage, rounded to the nearest, halves to even.
    static int RestorePercent(qint64 sent, qint64 total);

protected:
    int Execute() override;

private:
    struct Failed
    {
        Error Failure;
        int ErrorCode;
        QString Detail;
    };

    void backup();
    void restore();
    // Arms the confirm, sends, waits; throws Failed when nothing usable comes.
    TSharedEvent step(TEventNduPtr request, std::uint8_t confirmSubEvent);
    void progress(int code, int value);
    void refusePart();

    const Mode m_mode;
    const QString m_fileName;
    // Job thread only.
    TDynamicByteBuffer m_data;
};

Q_DECLARE_METATYPE(TUserDataBackup::Progress)
Q_DECLARE_METATYPE(TUserDataBackup::Outcome)
