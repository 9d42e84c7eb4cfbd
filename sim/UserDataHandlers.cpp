/*
 * Answers the user data family on the installation's user database. Create, read, change and
 * remove parse their request, call the database and answer with a confirm that starts with a PPID
 * and a status byte. A backup snapshots the database image once and sends it in check-summed
 * parts. Each further part waits for a BackupRecRes with status Accepted, and a final empty part
 * ends the backup. A restore gathers the client's parts and hands the whole image to the database
 * on the empty part. Starting either transfer cancels the other. The model's fault settings can
 * silence a backup or corrupt a checksum.
 */
#include "UserDataHandlers.h"

#include "SimServer.h"
#include "WireBytes.h"

#include <numeric>

namespace {

enum Request : std::uint8_t {
    CreateUserData = 0x2C,
    ReadUserData = 0x2E,
    ChangeUserData = 0x30,
    RemoveUserData = 0x32,
    UserDataBackup = 0x36,
    UserDataRestore = 0x37,
    BackupRecInd = 0x38,
    BackupRecRes = 0x39,
};

enum Answer : std::uint8_t {
    CreateUserDataCfm = 0x2D,
    ReadUserDataCfm = 0x2F,
    ChangeUserDataCfm = 0x31,
    RemoveUserDataCfm = 0x33,
};

using Db = UserDatabase;

constexpr unsigned MaskBits = 32;
// Bits the server has never used.
constexpr std::uint32_t UnusedFields = Db::bit(7) | Db::bit(11);
// Status byte of the remove confirm.
constexpr std::uint8_t RemoveOk = 0;
constexpr std::uint8_t RemoveFailed = 1;

// Byte sum modulo 256: 0xFF and 0x02 give 0x01.
std::uint8_t Sum(const QByteArray &bytes)
{
    return std::uint8_t(std::accumulate(bytes.begin(), bytes.end(), 0u,
                                        [](unsigned sum, char c) { return sum + std::uint8_t(c); }));
}

// The texts of the mask's bits, in ascending order; nullopt when one lacks
// its 0 byte.
std::optional<std::map<unsigned, QByteArray>> ReadFields(WireReader &in, std::uint32_t mask)
{
    // One text per set bit, lowest bit first. The map keeps that order, and WriteFields and the
    // database image use the same order.
    std::map<unsigned, QByteArray> fields;
    for (unsigned n = 0; n < MaskBits; ++n) {
        if (!(mask & Db::bit(n)))
            continue;
        const auto text = in.text();
        // The first missing text rejects the whole request, even if earlier fields were read.
        if (!text)
            return std::nullopt;
        fields[n] = *text;
    }
    return fields;
}

// The requested fields the user has, in ascending order behind their mask.
// Line numbers of other line types go as empty texts; bit 23 is the PPID as
// a decimal text, which the tool skips.
void WriteFields(WireWriter &out, const Db::User &user, std::uint32_t requested)
{
    // The mask is rebuilt from what was written, so a requested bit the user lacks is dropped:
    // request bits 0 and 5 from a user without 5 and the answer's mask holds only bit 0.
    std::uint32_t mask = 0;
    WireWriter texts;
    for (unsigned n = 0; n < MaskBits; ++n) {
        if (!(requested & Db::bit(n)))
            continue;
        // The PPID bit is always answered when requested, because it comes from the key, not from
        // a stored field.
        if (n == Db::PpidKey) {
            texts.text(QByteArray::number(user.ppid));
        } else if ((Db::LineFields & Db::bit(n)) && user.lineType() != 'A') {
            texts.text({});
        } else if (user.has(n)) {
            texts.text(user.field(n));
        } else {
            continue;
        }
        mask |= Db::bit(n);
    }
    out.longWord(mask).bytes(texts.data());
}

} // namespace

UserDataHandlers::UserDataHandlers(SimServer &server, InstallationModel &model)
    : m_server(server), m_model(model)
{
}

void UserDataHandlers::registerOn(SimServer &server)
{
    // The authentication password travels in these.
    for (const std::uint8_t secret : {std::uint8_t(CreateUserData), std::uint8_t(ChangeUserData),
                                      std::uint8_t(CreateUserDataCfm), std::uint8_t(ReadUserDataCfm)})
        server.addSecretRequest(Event, secret);
    // The SimServer argument is ignored; answers go through m_server via answer.
    for (const std::uint8_t code : {CreateUserData, ReadUserData, ChangeUserData, RemoveUserData,
                                    UserDataBackup, UserDataRestore, BackupRecInd, BackupRecRes}) {
        server.addHandler(Event, code, [this, code](SimServer &, const QByteArray &ndu) {
            handle(code, SimServer::dataOf(ndu));
        });
    }
}

void UserDataHandlers::answer(std::uint8_t subEvent, const WireWriter &data)
{
    m_server.send(SimServer::makeNdu(Event, subEvent, data.data()));
}

void UserDataHandlers::handle(std::uint8_t subEvent, const QByteArray &data)
{
    // BackupRecRes here is the client's response to a backup part, and BackupRecInd is a restore
    // part from the client; the server uses the same two codes in the other direction.
    switch (subEvent) {
    case CreateUserData:
        return create(data);
    case ReadUserData:
        return read(data);
    case ChangeUserData:
        return change(data);
    case RemoveUserData:
        return remove(data);
    case UserDataBackup:
        return startBackup();
    case BackupRecRes:
        return backupResponse(data);
    case UserDataRestore:
        return startRestore();
    case BackupRecInd:
        return restorePart(data);
    default:
        return;
    }
}

void UserDataHandlers::create(const QByteArray &data)
{
    WireReader in(data);
    WireWriter out;
    const auto mask = in.longWord();
    std::uint16_t ppid = 0;
    Db::Error error = Db::ParameterMissing;
    // Bits outside CreateFields are refused before any text is read. A missing mask keeps
    // ParameterMissing and PPID 0.
    if (mask && (*mask & ~Db::CreateFields)) {
        error = Db::NotImplemented;
    } else if (mask) {
        const auto fields = ReadFields(in, *mask);
        if (!fields) {
            error = Db::InvalidInput;
        } else {
            Db::User user;
            user.fields = *fields;
            error = m_model.userDatabase.create(user, m_model, &ppid);
        }
    }
    // A failed create answers PPID 0 and the error only. On success the stored fields follow, read
    // back from the database.
    out.word(ppid).byte(error);
    if (error == Db::NoError)
        WriteFields(out, *m_model.userDatabase.find(ppid), Db::CreateFields);
    answer(CreateUserDataCfm, out);
}

void UserDataHandlers::read(const QByteArray &data)
{
    WireReader in(data);
    WireWriter out;
    const auto key = in.longWord();
    const auto requested = in.longWord();
    const Db::User *user = nullptr;
    Db::Error error = Db::ParameterMissing;
    std::uint16_t ppid = 0;
    if (key && requested) {
        // The key is a mask with exactly one bit naming the lookup field; any other key, even a
        // combination, is InvalidEntry.
        if (*key == Db::bit(Db::PpidKey)) {
            const auto value = in.word();
            ppid = value.value_or(0);
            user = value ? m_model.userDatabase.find(*value) : nullptr;
            // The status is preset for a lookup that finds nothing: an unknown PPID gives
            // InvalidEntry and is still echoed.
            error = !value ? Db::ParameterMissing : Db::InvalidEntry;
        } else if (*key == Db::bit(Db::Ipei) || *key == Db::bit(Db::Number)) {
            const unsigned field = *key == Db::bit(Db::Ipei) ? Db::Ipei : Db::Number;
            const auto value = in.text();
            user = value ? m_model.userDatabase.findByField(field, *value) : nullptr;
            error = !value ? Db::ParameterMissing : field == Db::Ipei ? Db::InvalidIpei : Db::InvalidNumber;
        } else {
            error = Db::InvalidEntry;
        }
        // A request for bit 7 or 11 is refused even when the user exists, but the found PPID is
        // reported.
        if (user && (*requested & UnusedFields)) {
            error = Db::NotImplemented;
            ppid = user->ppid;
            user = nullptr;
        }
    }
    // Failure answers end after the status byte and carry no mask.
    if (!user) {
        out.word(ppid).byte(error);
        return answer(ReadUserDataCfm, out);
    }
    out.word(user->ppid).byte(Db::NoError);
    WriteFields(out, *user, *requested);
    answer(ReadUserDataCfm, out);
}

void UserDataHandlers::change(const QByteArray &data)
{
    WireReader in(data);
    WireWriter out;
    const auto ppid = in.word();
    const auto mask = in.longWord();
    Db::Error error = Db::ParameterMissing;
    if (ppid && mask) {
        const auto fields = ReadFields(in, *mask);
        // Field rules and the existence of the PPID are left to the database; the confirm echoes
        // the PPID, or 0 when it was missing.
        error = fields ? m_model.userDatabase.change(*ppid, *fields, m_model) : Db::InvalidInput;
    }
    answer(ChangeUserDataCfm, out.word(ppid.value_or(0)).byte(error));
}

void UserDataHandlers::remove(const QByteArray &data)
{
    WireReader in(data);
    WireWriter out;
    const auto key = in.longWord();
    // A request without a key gets no answer at all.
    if (!key)
        return;
    Db &users = m_model.userDatabase;
    bool removed = false;
    WireWriter value;
    switch (*key) {
    case Db::bit(Db::PpidKey):
        if (const auto ppid = in.word()) {
            removed = users.remove(*ppid);
            value.word(*ppid);
        }
        break;
    case Db::bit(Db::Ipei):
    case Db::bit(Db::Number):
        if (const auto text = in.text()) {
            const Db::User *user
                = users.findByField(*key == Db::bit(Db::Ipei) ? Db::Ipei : Db::Number, *text);
            removed = user && users.remove(user->ppid);
            value.text(*text);
        }
        break;
    case Db::bit(Db::Lid):
        if (const auto lid = in.byte()) {
            // A LID names one port on every card: only an unambiguous one goes.
            const QList<std::uint16_t> found = users.onLid(*lid);
            // The same LID may exist on several cards, so removal by LID needs exactly one
            // analogue match.
            removed = found.size() == 1 && users.remove(found.front());
            value.byte(*lid);
        }
        break;
    default:
        // An unknown key echoes the remaining bytes unchanged and reports failure.
        value.bytes(in.rest());
        break;
    }
    // The confirm echoes the key and the lookup value around the status.
    out.longWord(*key).byte(removed ? RemoveOk : RemoveFailed).bytes(value.data());
    answer(RemoveUserDataCfm, out);
}

void UserDataHandlers::startBackup()
{
    // The image is taken now, so changes made during the backup do not reach its parts. The first
    // part goes out without waiting.
    m_restore = {};
    m_backup = {true, m_model.userDatabase.image(), 0, 0};
    sendBackupPart();
}

void UserDataHandlers::sendBackupPart()
{
    const InstallationModel::Faults &faults = m_model.faults;
    // A negative setting disables this. With 2, the request after the second data part gets no
    // part, and the backup is dropped.
    if (faults.backupSilentAfter >= 0 && m_backup.parts >= faults.backupSilentAfter) {
        // Falls silent in the middle; the next backup request starts anew.
        m_backup = {};
        return;
    }
    // With a 2500-byte image and parts of 1000, the parts are 1000, 1000, 500 and then empty. An
    // image that is an exact multiple still ends with the empty part.
    const QByteArray part = m_backup.image.mid(m_backup.sent, m_model.backupPartSize);
    m_backup.sent += part.size();
    // The empty part carries the sum of the whole image and ends the backup.
    std::uint8_t checksum = part.isEmpty() ? Sum(m_backup.image) : Sum(part);
    if (part.isEmpty()) {
        if (faults.backupWrongTotal)
            checksum = std::uint8_t(checksum + 1);
        m_backup = {};
    } else if (++m_backup.parts == faults.backupCorruptPart) {
        checksum = std::uint8_t(checksum + 1);
    }
    WireWriter out;
    answer(BackupRecInd, out.byte(checksum).bytes(part));
}

void UserDataHandlers::backupResponse(const QByteArray &data)
{
    if (!m_backup.running)
        return;
    // An empty response or any status other than Accepted ends the backup without another part.
    const auto status = WireReader(data).byte();
    if (!status || *status != Accepted) {
        m_backup = {};
        return;
    }
    sendBackupPart();
}

void UserDataHandlers::startRestore()
{
    m_backup = {};
    // Accepted goes out at once; the client then sends its parts as BackupRecInd.
    m_restore = {true, {}};
    WireWriter out;
    answer(BackupRecRes, out.byte(Accepted));
}

void UserDataHandlers::restorePart(const QByteArray &data)
{
    WireReader in(data);
    const auto checksum = in.byte();
    const QByteArray part = in.rest();
    PartStatus status = Accepted;
    // A part with no checksum byte, a part with no restore running, or a part longer than 1001
    // bytes gives Unexpected.
    if (!m_restore.running || !checksum || part.size() > MaxPart) {
        status = Unexpected;
    } else if (part.isEmpty()) {
        // The empty closing part carries the sum of everything received; only then is the image
        // given to the database, which replaces its users only if it parses.
        if (*checksum != Sum(m_restore.image))
            status = ChecksumError;
        else if (!m_model.userDatabase.restore(m_restore.image))
            status = NotReadable;
    } else if (*checksum != Sum(part)) {
        status = ChecksumError;
    } else {
        // Parts are appended in the order they arrive.
        m_restore.image += part;
    }
    // Any error, or the closing part, ends the restore, so the next part answers Unexpected.
    if (status != Accepted || part.isEmpty())
        m_restore = {};
    WireWriter out;
    answer(BackupRecRes, out.byte(status));
}
