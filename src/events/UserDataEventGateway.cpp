/*
 * Builds the user-data family's request NDUs and finds the authentication password inside raw
 * request and confirm payloads. User fields are written as a 32-bit LSB-first mask followed by the
 * fields of its set bits in ascending order. The password locators depend on that layout: the mask
 * bits below the password tell how many texts precede it. Builders validate the line type, line
 * numbers and text lengths and throw ERequestError instead of truncating. Bad keys throw
 * std::logic_error.
 */
#include "UserDataEventGateway.h"

#include "events/ByteBufferHandling.h"
#include "events/UserDataFieldSlots.h"
#include "foundation/Translation.h"

#include <bit>
#include <numeric>
#include <stdexcept>

namespace {

using ByteBufferHandling::LsbFirst;

constexpr unsigned MaskBits = 32;
constexpr std::size_t MaskSize = 4;
constexpr std::size_t PpidSize = 2;
constexpr std::size_t ErrorCodeSize = 1;
// These are the port, card and shelf bits, which AddUserFields accepts only for an analogue line.
constexpr std::uint32_t LineBits
    = UserField::Mask(UserField::Lid) | UserField::Mask(UserField::Card) | UserField::Mask(UserField::Shelf);

// The password's text among the user fields that start at fieldsAt, after the
// mask at maskAt; every field before it is one NUL-terminated text.
std::vector<TByteRange> PasswordRange(std::span<const std::uint8_t> data, std::size_t maskAt)
{
    // A payload too short to hold the mask yields no range, so the mask is never read past the
    // end.
    if (data.size() < maskAt + MaskSize)
        return {};
    std::size_t position = maskAt;
    // position goes to GetLongWord and is then used as the start of the fields for
    // TextFieldRanges.
    const std::uint32_t mask = ByteBufferHandling::GetLongWord(data, position, LsbFirst);
    constexpr std::uint32_t password = UserField::Mask(UserField::AuthenticationPassword);
    if (!(mask & password))
        return {};
    // popcount of the bits below the password counts the texts before it. For example, mask 0x4043
    // (bits 0, 1, 6 and 14) gives 3, so the password is the fourth text.
    const auto before = unsigned(std::popcount(mask & (password - 1)));
    // The last argument asks for a single range, the password's.
    return MessageSecrets::TextFieldRanges(data, position, before, 1);
}

void AddText(TBuf &buffer, std::string_view text, std::size_t maxLength)
{
    // Overlong text is refused, not cut, and is quoted in the error as Latin-1.
    if (text.size() > maxLength)
        throw ERequestError(Tr("The text \"%1\" is longer than %2 characters.")
                                .arg(QString::fromLatin1(text.data(), qsizetype(text.size())))
                                .arg(maxLength)
                                .toStdString());
    ByteBufferHandling::AddString(buffer, std::string(text), true);
}

void CheckLineNumber(const char *what, std::uint8_t value, std::uint8_t low, std::uint8_t high)
{
    // The range is inclusive at both ends. For example, card 9 against 1 to 8 is refused.
    if (value < low || value > high)
        throw ERequestError(Tr("The %1 %2 is not from %3 to %4.")
                                .arg(QLatin1String(what))
                                .arg(value)
                                .arg(low)
                                .arg(high)
                                .toStdString());
}

// The mask and the fields of its bits in ascending order.
void AddUserFields(TBuf &buffer, const TUserRecord &user, std::uint32_t carried)
{
    // Bits outside carried are dropped without error. A change request loses bit 0 (IPEI) even if
    // the record sets it.
    const std::uint32_t mask = user.FieldMask & carried;
    if (mask & UserField::Mask(UserField::LineType)) {
        const char type = user.LineType;
        if (type != UserLineType::Analogue && type != UserLineType::DectToDect && type != UserLineType::Sip)
            throw ERequestError(Tr("The line type must be A, D or S.").toStdString());
    }
    // Port, card or shelf require the line type bit in the same filtered mask, holding the
    // analogue code. Port without the line type bit is refused even if the record holds 'A'.
    if (mask & LineBits) {
        if (!(mask & UserField::Mask(UserField::LineType)) || user.LineType != UserLineType::Analogue)
            throw ERequestError(Tr("Only an analogue user has a line port, card and shelf.").toStdString());
    }
    // The filtered mask is written, not the record's, so the mask always matches the fields that
    // follow.
    ByteBufferHandling::AddLongWord(buffer, mask, LsbFirst);
    // Walking bits 0 to 31 in ascending order gives the field order that PasswordRange counts on.
    for (unsigned bit = 0; bit < MaskBits; ++bit) {
        if (!(mask & UserField::Mask(bit)))
            continue;
        switch (bit) {
        case UserField::LineType:
            ByteBufferHandling::AddString(buffer, std::string(1, user.LineType), true);
            break;
        case UserField::Lid:
            // Port is checked from 0, card and shelf from their minimums. Each number goes out as
            // decimal text.
            CheckLineNumber("port", user.Lid, 0, TLinePosition::MaxPort);
            ByteBufferHandling::AddString(buffer, std::to_string(user.Lid), true);
            break;
        case UserField::Card:
            CheckLineNumber("card", user.Card, TLinePosition::MinCard, TLinePosition::MaxCard);
            ByteBufferHandling::AddString(buffer, std::to_string(user.Card), true);
            break;
        case UserField::Shelf:
            CheckLineNumber("shelf", user.Shelf, TLinePosition::MinShelf, TLinePosition::MaxShelf);
            ByteBufferHandling::AddString(buffer, std::to_string(user.Shelf), true);
            break;
        case UserField::AuthenticationPassword:
            // Not repeated in the error text.
            if (user.AuthenticationPassword.size() > TUserRecord::LongTextLength)
                throw ERequestError(Tr("The password is longer than %1 characters.")
                                        .arg(TUserRecord::LongTextLength)
                                        .toStdString());
            ByteBufferHandling::AddString(buffer, user.AuthenticationPassword.str(), true);
            break;
        default:
            // Every other carried bit is a text, checked against the Capacity of its own
            // TBoundedString slot type.
            UserDataFieldSlots::WithText(user, bit, [&](const auto &slot) {
                AddText(buffer, slot.view(), std::decay_t<decltype(slot)>::Capacity);
            });
            break;
        }
    }
}

void AddKey(TBuf &buffer, const TUserDataEventGateway::TUserKey &key)
{
    // The key's bit chooses the wire form. PPID is a 16-bit LSB-first word, IPEI and local number
    // are length-checked text, and LID is one byte. Any other bit is a programming error.
    switch (key.Bit) {
    case UserField::Ppid:
        ByteBufferHandling::AddWord(buffer, key.Ppid, LsbFirst);
        break;
    case UserField::Ipei:
        AddText(buffer, key.Text, TUserRecord::IpeiLength);
        break;
    case UserField::LocalNumber:
        AddText(buffer, key.Text, TUserRecord::ShortTextLength);
        break;
    case UserField::Lid:
        ByteBufferHandling::AddByte(buffer, key.Lid);
        break;
    default:
        throw std::logic_error("Assertion failure: unknown user key");
    }
}

} // namespace

std::vector<TByteRange> TUserDataEventGateway::CreateSecrets(std::span<const std::uint8_t> data)
{
    // A create payload starts with the mask at offset 0.
    return PasswordRange(data, 0);
}

std::vector<TByteRange> TUserDataEventGateway::ChangeSecrets(std::span<const std::uint8_t> data)
{
    // A change payload starts with the 2-byte PPID, so the mask is at offset 2.
    return PasswordRange(data, PpidSize);
}

std::vector<TByteRange> TUserDataEventGateway::ConfirmSecrets(std::span<const std::uint8_t> data)
{
    // Fields follow only a success.
    if (data.size() <= PpidSize || data[PpidSize] != 0)
        return {};
    // A confirm has the PPID and then a one-byte error code, so the mask is at offset 3.
    return PasswordRange(data, PpidSize + ErrorCodeSize);
}

std::uint8_t TUserDataEventGateway::BackupChecksum(std::span<const std::uint8_t> bytes)
{
    // The sum is built in unsigned and the cast keeps the low byte. For example, 0xFF plus 0x02 is
    // 0x101, which gives 0x01.
    return std::uint8_t(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

TEventNduPtr TUserDataEventGateway::Request(std::uint8_t subEvent, std::span<const std::uint8_t> data)
{
    return NewNduWithData(EventCode, subEvent, 0, data);
}

TEventNduPtr TUserDataEventGateway::CreateUserDataReq(const TUserRecord &user) const
{
    TBuf data;
    AddUserFields(data, user, CreateFields);
    return Request(CreateUserDataReqCode, data);
}

TEventNduPtr TUserDataEventGateway::ChangeUserDataReq(const TUserRecord &user) const
{
    TBuf data;
    ByteBufferHandling::AddWord(data, user.Ppid, LsbFirst);
    AddUserFields(data, user, ChangeFields);
    return Request(ChangeUserDataReqCode, data);
}

TEventNduPtr TUserDataEventGateway::ReadUserDataReq(const TUserKey &key, std::uint32_t fields) const
{
    // A LID key is refused here, before anything is written, even though AddKey could encode it.
    if (key.Bit == UserField::Lid)
        throw std::logic_error("Assertion failure: a user is read by IPEI, local number or PPID");
    TBuf data;
    // The payload is a selector mask holding only the key's bit, then the mask of the fields
    // requested, then the key value.
    ByteBufferHandling::AddLongWord(data, UserField::Mask(key.Bit), LsbFirst);
    ByteBufferHandling::AddLongWord(data, fields, LsbFirst);
    AddKey(data, key);
    return Request(ReadUserDataReqCode, data);
}

TEventNduPtr TUserDataEventGateway::RemoveUserDataReq(const TUserKey &key) const
{
    TBuf data;
    // Remove sends only the selector mask and the key, with no field mask.
    ByteBufferHandling::AddLongWord(data, UserField::Mask(key.Bit), LsbFirst);
    AddKey(data, key);
    return Request(RemoveUserDataReqCode, data);
}

TEventNduPtr TUserDataEventGateway::UserDataBackupReq() const
{
    return Request(UserDataBackupReqCode);
}

TEventNduPtr TUserDataEventGateway::UserDataRestoreReq() const
{
    return Request(UserDataRestoreReqCode);
}

TEventNduPtr TUserDataEventGateway::UserDataBackupRecInd(std::uint8_t checksum,
                                                         std::span<const std::uint8_t> image) const
{
    // The limit counts image bytes only. The checksum byte comes on top, so the payload can be
    // MaxPart + 1 bytes.
    if (image.size() > TUserDataBackupRecInd::MaxPart)
        throw ERequestError(
            Tr("A backup part holds at most %1 bytes.").arg(TUserDataBackupRecInd::MaxPart).toStdString());
    TBuf data;
    // The checksum is sent as given and is not computed here; callers can use BackupChecksum for
    // it.
    ByteBufferHandling::AddByte(data, checksum);
    ByteBufferHandling::AddBytes(data, image.data(), image.size());
    return Request(UserDataBackupRecIndCode, data);
}

TEventNduPtr TUserDataEventGateway::UserDataBackupRecRes(std::uint8_t status) const
{
    // The status byte is the whole payload.
    const std::uint8_t data[] = {status};
    return Request(UserDataBackupRecResCode, data);
}
