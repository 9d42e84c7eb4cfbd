/*
 * Backs up the server's user data image to a file or restores it from one, chosen by the mode.
 * Execute runs backup or restore. Every failure is thrown as Failed, carrying an error kind, the
 * code to post and a text; Execute turns it into the outcome and posts Success or Failure. step
 * pairs each request with the confirm it waits for. In a backup the server sends the parts and
 * each one is answered; an empty part ends the image and carries the sum of the whole image. A
 * restore sends parts of at most MaxPart bytes, followed by an empty part that carries the same
 * whole-image sum.
 */
#include "jobs/UserDataBackup.h"

#include "events/EventMessagesGateway.h"
#include "foundation/FileSaving.h"
#include "foundation/Translation.h"
#include "jobs/JobNotification.h"

#include <QByteArray>
#include <QFileInfo>

#include <system_error>

namespace {

using namespace JobNotification;

std::uint8_t Sum(std::span<const std::uint8_t> bytes)
{
    return TUserDataEventGateway::BackupChecksum(bytes);
}

} // namespace

TUserDataBackup::TUserDataBackup(Mode mode, const QString &fileName)
    : TGatewayCommunication(TJobKind::UserDataBackup, WM_USER_DATA_BACKUP,
                            QStringLiteral("User Data Backup")),
      m_mode(mode),
      m_fileName(fileName)
{
}

std::vector<TConfirmPair> TUserDataBackup::AwaitedPairs() const
{
    return {{Event, TUserDataBackupRecInd::SubEventCode}, {Event, TUserDataBackupRecRes::SubEventCode}};
}

// Rounds sent * 100 / total to the nearest whole number, with ties going to the even one. For 3 of
// 8, 300 / 8 = 37 with a remainder of 4; twice that equals 8 and 37 is odd, so the result is 38.
// For 1 of 8 the tie stays at 12, and for 1 of 3 the result is 33. A total of 0 or less gives 0.
int TUserDataBackup::RestorePercent(qint64 sent, qint64 total)
{
    if (total <= 0)
        return 0;
    const qint64 scaled = sent * 100;
    qint64 percent = scaled / total;
    const qint64 twiceRest = 2 * (scaled % total);
    if (twiceRest > total || (twiceRest == total && percent % 2 != 0))
        ++percent;
    return int(percent);
}

int TUserDataBackup::Execute()
{
    Outcome outcome;
    try {
        if (m_mode == Mode::Backup)
            backup();
        else
            restore();
        outcome.Succeeded = true;
    } catch (const Failed &failed) {
        outcome.Failure = failed.Failure;
        outcome.ErrorCode = failed.ErrorCode;
        outcome.Detail = failed.Detail;
    }
    // Also set after a failure, when it holds the bytes received or loaded before the failure.
    outcome.Bytes = m_data.ByteCount();
    SetOutcome(outcome);
    if (outcome.Succeeded) {
        Post(Success);
    } else {
        qCInfo(lcJobs) << objectName() << "failed:" << outcome.Detail;
        // The posted code is GeneralError, CheckSumError, FileError or the status the server gave
        // for a refused part.
        Post(Failure, outcome.ErrorCode);
    }
    return 0;
}

TSharedEvent TUserDataBackup::step(TEventNduPtr request, std::uint8_t confirmSubEvent)
{
    // The awaited confirm is registered before the request goes out.
    ExpectConfirm(Event, confirmSubEvent);
    try {
        SendNdu(std::move(request));
    } catch (const EJobStepFailed &error) {
        throw Failed {Error::NoAnswer, GeneralError, QString::fromLocal8Bit(error.what())};
    }
    TSharedEvent confirm = WaitForConfirm();
    // A missing confirm counts as cancelled when the job was cancelled, and as a timeout
    // otherwise.
    if (!confirm) {
        if (IsCancelled())
            throw Failed {Error::Cancelled, GeneralError, Tr("Cancelled.")};
        throw Failed {Error::NoAnswer, GeneralError, Tr("The server did not answer in time.")};
    }
    if (confirm->Error)
        throw Failed {Error::BadPart, GeneralError,
                      Tr("The server sent an unreadable part: %1").arg(confirm->ErrorText)};
    return confirm;
}

void TUserDataBackup::progress(int code, int value)
{
    // The same value goes both to progress listeners and into the posted notification.
    ReportProgress(Progress {m_mode, value});
    Post(code, value);
}

// Tells the server to stop rather than leaving it waiting; the backup has
// failed whether or not this gets out.
void TUserDataBackup::refusePart()
{
    try {
        // A send failure is swallowed here, because the Failed thrown next already carries the
        // reason.
        SendNdu(Gateway().family<TUserDataEventGateway>().UserDataBackupRecRes(CheckSumStatus));
    } catch (const EJobStepFailed &) {
    }
}

void TUserDataBackup::backup()
{
    const auto &users = Gateway().family<TUserDataEventGateway>();
    TSharedEvent event = step(users.UserDataBackupReq(), TUserDataBackupRecInd::SubEventCode);
    for (;;) {
        const auto *part = event->As<TUserDataBackupRecInd>();
        if (!part)
            throw Failed {Error::BadPart, GeneralError, Tr("Not a backup part.")};
        // The empty part ends the image, so its checksum is compared with the sum over every byte
        // collected.
        if (part->Image.empty()) {
            // Against the image itself: the sum of the parts' check bytes
            // alone would accept a part whose bytes do not match its sum.
            if (part->Checksum != Sum(m_data.bytes()))
                throw Failed {Error::CheckSum, CheckSumError,
                              Tr("The check sum of the whole backup is wrong.")};
            break;
        }
        // A part whose bytes do not match its own sum is refused, so the server stops, before the
        // job fails.
        if (part->Checksum != Sum(part->Image)) {
            refusePart();
            throw Failed {Error::CheckSum, CheckSumError,
                          Tr("The check sum of the part after %1 bytes is wrong.").arg(m_data.ByteCount())};
        }
        // Checked before appending, so the collected image never grows past MaxImageBytes.
        if (qint64(m_data.ByteCount()) + qint64(part->Image.size()) > MaxImageBytes) {
            refusePart();
            throw Failed {Error::BadPart, GeneralError,
                          Tr("The server sends more than %1 bytes.").arg(MaxImageBytes)};
        }
        m_data.AppendBytes(part->Image);
        // Backup progress is a byte count, whereas restore progress is a percentage.
        progress(BackupProgress, int(m_data.ByteCount()));
        event = step(users.UserDataBackupRecRes(AcceptedStatus), TUserDataBackupRecInd::SubEventCode);
    }
    if (m_data.ByteCount() == 0)
        throw Failed {Error::Empty, GeneralError,
                      Tr("The server sent an empty backup; no file was written.")};
    const auto bytes = m_data.bytes();
    QString error;
    // The file is written only after the whole image has arrived, passed the checksum check and
    // proved not to be empty.
    if (!FileSaving::SaveAtomically(
            m_fileName, QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())),
            &error))
        throw Failed {Error::File, FileError, Tr("Could not write %1: %2").arg(m_fileName, error)};
}

void TUserDataBackup::restore()
{
    // The size is checked before loading, so an oversized file is rejected without being read.
    if (QFileInfo(m_fileName).size() > MaxImageBytes)
        throw Failed {Error::File, FileError,
                      Tr("%1 is larger than any backup (%2 bytes).").arg(m_fileName).arg(MaxImageBytes)};
    try {
        m_data.LoadFromFile(m_fileName.toStdString());
    } catch (const std::system_error &error) {
        throw Failed {Error::File, FileError,
                      Tr("Could not read %1: %2").arg(m_fileName, QString::fromLocal8Bit(error.what()))};
    }
    if (m_data.ByteCount() == 0)
        throw Failed {Error::File, FileError, Tr("%1 is empty.").arg(m_fileName)};

    const auto &users = Gateway().family<TUserDataEventGateway>();
    const auto statusOf = [](const TSharedEvent &event) {
        const auto *response = event->As<TUserDataBackupRecRes>();
        if (!response)
            throw Failed {Error::BadPart, GeneralError, Tr("Not a part response.")};
        return response->Status;
    };
    // The restore goes ahead only when the response to the start request carries AcceptedStatus.
    const std::uint8_t started
        = statusOf(step(users.UserDataRestoreReq(), TUserDataBackupRecRes::SubEventCode));
    if (started != AcceptedStatus)
        throw Failed {Error::Refused, GeneralError,
                      Tr("The server refused the restore (status %1).").arg(started)};

    const auto image = m_data.bytes();
    std::size_t sent = 0;
    for (;;) {
        // With parts of 1,000 bytes, a 2,500-byte image goes out as 1,000, 1,000 and 500 bytes,
        // then an empty part. The empty image was rejected earlier, so the first part always holds
        // data.
        const std::size_t count = std::min<std::size_t>(image.size() - sent, MaxPart);
        const auto part = image.subspan(sent, count);
        // The empty last part carries the sum of the whole image.
        const std::uint8_t checksum = count > 0 ? Sum(part) : Sum(image);
        // Because sent is advanced before the step, the error text uses sent - count as the offset
        // of the refused part.
        sent += count;
        const std::uint8_t status
            = statusOf(step(users.UserDataBackupRecInd(checksum, part), TUserDataBackupRecRes::SubEventCode));
        if (status != AcceptedStatus)
            throw Failed {
                // A checksum status maps to Error::CheckSum and any other refusal to Refused; in
                // both cases the server's status becomes the posted code.
                status == CheckSumStatus ? Error::CheckSum : Error::Refused, status,
                Tr("The server refused the part after %1 bytes (status %2).").arg(sent - count).arg(status)};
        // The percentage reaches 100 with the last data part and is reported again for the empty
        // part.
        progress(RestoreProgress, RestorePercent(qint64(sent), qint64(image.size())));
        // The loop ends only after the server has accepted the empty part.
        if (count == 0)
            break;
    }
}
