/*
 * Keeps the installation's users keyed by PPID, each with texts keyed by field bit number. check
 * holds the rules shared by create, change and add. create picks the lowest free PPID, change
 * edits a copy and commits it only if the copy passes, and add takes the PPID it is given. image
 * and restore turn the whole database into one byte block and back. fill generates users with
 * unique IPEIs, numbers and analogue ports. Lookups by field or LID walk every user in ascending
 * PPID order.
 */
#include "UserDatabase.h"

#include "InstallationModel.h"
#include "WireBytes.h"

#include <QList>

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>

namespace {

constexpr int IpeiLength = 13;
constexpr int IpeiGroupLength = 5;
constexpr int MaxNumberLength = 24;
constexpr unsigned MaskBits = 32;
constexpr QByteArrayView ImageMagic = "HUDB";
constexpr std::uint8_t ImageVersion = 1;

// The longest text each stored field takes.
int Capacity(unsigned n)
{
    // The field bit number maps to a length limit; any bit not listed allows 50 bytes.
    switch (n) {
    case UserDatabase::Ipei:
        return IpeiLength;
    case 1:
    case 2:
    case 3:
    case 4:
        return MaxNumberLength;
    case 5:
    case 21:
        return 8;
    case UserDatabase::LineType:
        return 1;
    case UserDatabase::Lid:
    case UserDatabase::Card:
    case UserDatabase::Shelf:
        return 2;
    case UserDatabase::ServiceStatus:
        return 30;
    case 22:
        return 3;
    default:
        return 50;
    }
}

// "00077 0123456": five digits, a space, seven digits.
bool IsIpei(const QByteArray &text)
{
    if (text.size() != IpeiLength)
        return false;
    for (int i = 0; i < IpeiLength; ++i) {
        const char c = text[i];
        // Index 5 must be the space and every other position a digit.
        if (i == IpeiGroupLength ? c != ' ' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

bool IsDigits(const QByteArray &text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int LineNumber(const QByteArray &text)
{
    // One or two digits: "07" gives 7, while "123", "" or "a" give -1, which no valid line number
    // equals.
    return IsDigits(text) && text.size() <= 2 ? text.toInt() : -1;
}

} // namespace

QByteArray UserDatabase::User::field(unsigned n) const
{
    const auto it = fields.find(n);
    // A missing field reads as an empty text.
    return it == fields.end() ? QByteArray() : it->second;
}

char UserDatabase::User::lineType() const
{
    const QByteArray type = field(LineType);
    // '\0' unless the type is exactly one character, which check then refuses as an unknown type.
    return type.size() == 1 ? type[0] : '\0';
}

UserDatabase::User *UserDatabase::find(std::uint16_t ppid)
{
    const auto it = m_users.find(ppid);
    return it == m_users.end() ? nullptr : &it->second;
}

const UserDatabase::User *UserDatabase::find(std::uint16_t ppid) const
{
    const auto it = m_users.find(ppid);
    return it == m_users.end() ? nullptr : &it->second;
}

const UserDatabase::User *UserDatabase::findByField(unsigned n, const QByteArray &value) const
{
    // The first match in ascending PPID order.
    for (const auto &[ppid, user] : m_users) {
        if (user.has(n) && user.field(n) == value)
            return &user;
    }
    return nullptr;
}

QList<std::uint16_t> UserDatabase::onLid(int lid) const
{
    QList<std::uint16_t> found;
    for (const auto &[ppid, user] : m_users) {
        // Only analogue users count, and only the LID is compared, so ports on different cards all
        // match.
        if (user.lineType() == 'A' && LineNumber(user.field(Lid)) == lid)
            found.append(ppid);
    }
    return found;
}

// The order of the checks decides the error reported: unknown field bit, over-long text, missing
// required field, format, clash with another user, service status, then line type rules.
UserDatabase::Error UserDatabase::check(const User &user, const InstallationModel &model) const
{
    for (const auto &[n, text] : user.fields) {
        if (!(StoredFields & bit(n)))
            return NotImplemented;
        if (text.size() > Capacity(n))
            return InvalidInput;
    }
    if (!user.has(Ipei) || !user.has(Number) || !user.has(LineType))
        return ParameterMissing;
    if (!IsIpei(user.field(Ipei)))
        return InvalidIpei;
    if (!IsDigits(user.field(Number)))
        return InvalidNumber;
    for (const auto &[ppid, other] : m_users) {
        // The user's own PPID is skipped, so a change does not clash with its old entry.
        if (ppid == user.ppid)
            continue;
        if (other.field(Ipei) == user.field(Ipei))
            return InvalidIpei;
        if (other.field(Number) == user.field(Number))
            return InvalidNumber;
    }
    // A service status, when present, must be exactly "allow" or "disable".
    if (user.has(ServiceStatus) && user.field(ServiceStatus) != "allow"
        && user.field(ServiceStatus) != "disable")
        return InvalidInput;

    switch (user.lineType()) {
    case 'D':
        break;
    case 'S':
        if (!model.sipSupported)
            return NotImplemented;
        break;
    case 'A': {
        // An analogue user needs all three of LID, card and shelf.
        if ((user.has(Lid) + user.has(Card) + user.has(Shelf)) != 3)
            return ParameterMissing;
        const int lid = LineNumber(user.field(Lid));
        const int card = LineNumber(user.field(Card));
        const int shelf = LineNumber(user.field(Shelf));
        // The LID must lie in [0, MaxPorts), and the shelf and card must hold a line card in the
        // model.
        if (lid < 0 || lid >= MaxPorts || !model.hasLineCard(shelf, card))
            return InvalidLid;
        // Another analogue user on the same shelf, card and LID makes this one InvalidLid.
        for (const auto &[ppid, other] : m_users) {
            if (ppid != user.ppid && other.lineType() == 'A' && LineNumber(other.field(Lid)) == lid
                && LineNumber(other.field(Card)) == card && LineNumber(other.field(Shelf)) == shelf)
                return InvalidLid;
        }
        break;
    }
    default:
        // Any type other than D, S or A is refused, including a type of more than one character.
        return InvalidInput;
    }
    // Line numbers belong to analogue users only.
    if (user.lineType() != 'A' && (user.has(Lid) || user.has(Card) || user.has(Shelf)))
        return InvalidInput;
    return NoError;
}

UserDatabase::Error UserDatabase::create(User user, const InstallationModel &model, std::uint16_t *ppid)
{
    for (const auto &[n, text] : user.fields) {
        if (!(CreateFields & bit(n)))
            return NotImplemented;
    }
    std::uint16_t free = 0;
    // The lowest PPID not in use, from 1 up to the smaller of model.users and MaxPpid; with users
    // 1, 2 and 4 this is 3.
    for (int candidate = 1; candidate <= model.users && candidate <= InstallationModel::MaxPpid;
         ++candidate) {
        if (!m_users.count(std::uint16_t(candidate))) {
            free = std::uint16_t(candidate);
            break;
        }
    }
    user.ppid = free;
    // Input errors are reported before a full database, so OutOfMemory only comes for a valid
    // user.
    if (const Error error = check(user, model))
        return error;
    if (free == 0)
        return OutOfMemory;
    // ppid is written only on success.
    m_users[free] = user;
    *ppid = free;
    return NoError;
}

UserDatabase::Error UserDatabase::change(std::uint16_t ppid, const std::map<unsigned, QByteArray> &fields,
                                         const InstallationModel &model)
{
    User *existing = find(ppid);
    if (!existing)
        return InvalidEntry;
    User changed = *existing;
    for (const auto &[n, text] : fields) {
        // The IPEI cannot be changed.
        if (n == Ipei)
            return InvalidInput;
        if (!(CreateFields & bit(n)))
            return NotImplemented;
        changed.fields[n] = text;
    }
    // A user changed away from analogue drops its line fields, unless the request names one of
    // them; in that case they stay and check refuses them as InvalidInput.
    if (changed.lineType() != 'A' && !(fields.count(Lid) || fields.count(Card) || fields.count(Shelf))) {
        changed.fields.erase(Lid);
        changed.fields.erase(Card);
        changed.fields.erase(Shelf);
    }
    // On any error the stored user is left untouched.
    if (const Error error = check(changed, model))
        return error;
    *existing = changed;
    return NoError;
}

UserDatabase::Error UserDatabase::add(User user, const InstallationModel &model)
{
    // The PPID is chosen by the caller and must be in 1..model.users and unused. The fields are
    // limited only by what check allows.
    if (user.ppid < 1 || user.ppid > model.users || m_users.count(user.ppid))
        return InvalidEntry;
    if (const Error error = check(user, model))
        return error;
    m_users[user.ppid] = user;
    return NoError;
}

QByteArray UserDatabase::image() const
{
    WireWriter out;
    // Magic, version byte and user count, then per user: PPID word, two gain bytes, field mask and
    // the texts in ascending bit order.
    out.bytes(ImageMagic.toByteArray()).byte(ImageVersion).word(std::uint16_t(m_users.size()));
    for (const auto &[ppid, user] : m_users) {
        std::uint32_t mask = 0;
        for (const auto &[n, text] : user.fields)
            mask |= bit(n);
        // Gains are stored as bytes; restore casts them back to signed.
        out.word(ppid).byte(std::uint8_t(user.txGain)).byte(std::uint8_t(user.rxGain)).longWord(mask);
        for (const auto &[n, text] : user.fields)
            out.text(text);
    }
    return out.data();
}

bool UserDatabase::restore(const QByteArray &image)
{
    // The users are built in a separate map and swapped in only after the whole image parsed, so a
    // bad image leaves the database unchanged.
    if (!image.startsWith(ImageMagic.toByteArray()))
        return false;
    WireReader in(image.mid(ImageMagic.size()));
    const auto version = in.byte();
    const auto count = in.word();
    // A count of 0 is accepted and empties the database.
    if (!version || *version != ImageVersion || !count)
        return false;
    std::map<std::uint16_t, User> users;
    for (int i = 0; i < *count; ++i) {
        const auto ppid = in.word();
        const auto tx = in.byte();
        const auto rx = in.byte();
        const auto mask = in.longWord();
        // PPID 0 or a PPID seen twice rejects the image. The fields are taken as stored, without
        // check.
        if (!ppid || !tx || !rx || !mask || *ppid == 0 || users.count(*ppid))
            return false;
        User user;
        user.ppid = *ppid;
        user.txGain = std::int8_t(*tx);
        user.rxGain = std::int8_t(*rx);
        for (unsigned n = 0; n < MaskBits; ++n) {
            if (!(*mask & bit(n)))
                continue;
            const auto text = in.text();
            if (!text)
                return false;
            user.fields[n] = *text;
        }
        users[*ppid] = user;
    }
    // Bytes left after the last user reject the image.
    if (!in.atEnd())
        return false;
    m_users = std::move(users);
    return true;
}

// Adds generated users at free PPIDs in ascending order until the database holds count users or
// the PPIDs run out, and returns how many were added. Generated users do not go through check.
int UserDatabase::fill(int count, const InstallationModel &model)
{
    // Seeded with the existing users so generated IPEIs, numbers and ports do not clash with them.
    std::set<QByteArray> ipeis;
    std::set<QByteArray> numbers;
    std::set<std::tuple<int, int, int>> taken;
    for (const auto &[ppid, user] : m_users) {
        ipeis.insert(user.field(Ipei));
        numbers.insert(user.field(Number));
        if (user.lineType() == 'A')
            taken.insert(
                {LineNumber(user.field(Shelf)), LineNumber(user.field(Card)), LineNumber(user.field(Lid))});
    }
    // The next free port, shelf by shelf and card by card.
    const auto freePort = [&]() -> std::optional<std::tuple<int, int, int>> {
        // Shelves from 1, cards from 1 to CardSlots, LIDs from 0, skipping cards without a line
        // card.
        for (int shelf = 1; shelf <= model.shelfCount; ++shelf)
            for (int card = 1; card <= InstallationModel::CardSlots; ++card)
                for (int lid = 0; model.hasLineCard(shelf, card) && lid < MaxPorts; ++lid)
                    if (!taken.count({shelf, card, lid}))
                        return std::tuple {shelf, card, lid};
        return std::nullopt;
    };
    const auto unique = [](std::set<QByteArray> &used, const char *format, int seed) {
        // The seed is zero-padded to seven digits in place of '%'; on a clash it steps by MaxPpid
        // + 1. PPID 12 gives "00099 0000012" and "60000012".
        for (int n = seed;; n += InstallationModel::MaxPpid + 1) {
            const QByteArray text
                = QByteArray(format).replace("%", QByteArray::number(n).rightJustified(7, '0'));
            if (used.insert(text).second)
                return text;
        }
    };
    const int last = std::min<int>(model.users, InstallationModel::MaxPpid);
    int added = 0;
    for (int ppid = 1; ppid <= last && int(m_users.size()) < count; ++ppid) {
        if (m_users.count(std::uint16_t(ppid)))
            continue;
        User user;
        user.ppid = std::uint16_t(ppid);
        user.fields[Ipei] = unique(ipeis, "00099 %", ppid);
        user.fields[Number] = unique(numbers, "6%", ppid);
        user.fields[Name] = "User " + QByteArray::number(ppid);
        // Every tenth user is disabled. Gains cycle from -3 to 3 and from -2 to 2.
        user.fields[ServiceStatus] = ppid % 10 == 0 ? "disable" : "allow";
        user.txGain = std::int8_t(ppid % 7 - 3);
        user.rxGain = std::int8_t(ppid % 5 - 2);
        // PPIDs 1, 4, 7 and so on become analogue while ports remain. PPIDs 2, 5 and so on become
        // SIP when the model supports it, and all others become type D.
        const auto port = ppid % 3 == 1 ? freePort() : std::nullopt;
        if (port) {
            const auto [shelf, card, lid] = *port;
            taken.insert(*port);
            user.fields[LineType] = "A";
            user.fields[Shelf] = QByteArray::number(shelf);
            user.fields[Card] = QByteArray::number(card);
            user.fields[Lid] = QByteArray::number(lid);
        } else if (ppid % 3 == 2 && model.sipSupported) {
            user.fields[LineType] = "S";
            // The SIP user's authentication and SIP user names are its number, and its password is
            // "pw" followed by the number.
            user.fields[AuthUser] = user.fields[Number];
            user.fields[AuthPassword] = "pw" + user.fields[Number];
            user.fields[SipUser] = user.fields[Number];
            user.fields[27] = "200";
        } else {
            user.fields[LineType] = "D";
            user.fields[21] = "PN-8620";
            user.fields[22] = ppid % 2 ? "2A" : "2B";
        }
        m_users[user.ppid] = user;
        ++added;
    }
    return added;
}
