/*
 * Decodes the confirms and indications of the user data family from a TNduReader into plain
 * structs and renders each as one line of display text. Each message reads its fields in wire
 * order with Decode, then formats what it holds with Describe. The read confirm walks its 32-bit
 * field mask from bit 0 upward and consumes one text per set bit, so the line type (bit 6) is read
 * before the line numbers (bits 8 to 10). Bad data raises ENduReadError, except an unknown key in
 * the remove confirm, which raises std::logic_error.
 */
#include "UserDataMessages.h"

#include "events/SharedEventDataGateway.h"
#include "events/UserDataFieldSlots.h"

#include <QStringList>

#include <stdexcept>

namespace {

// Decode and Describe both visit every bit of the field mask in ascending order.
constexpr unsigned MaskBits = 32;
// Bits 8, 9 and 10 together, 0x700: a position needs all three numbers.
constexpr std::uint32_t LineBits
    = UserField::Mask(UserField::Lid) | UserField::Mask(UserField::Card) | UserField::Mask(UserField::Shelf);
// A fixed-width placeholder, so the shown text gives no hint of the password's length.
constexpr const char *MaskedSecret = "********";

// A line number as its decimal text; one that does not fit a byte is malformed.
std::uint8_t DecimalByte(const std::string &text)
{
    // At most three digits keeps value below 1000, so the sum cannot overflow. "255" gives 255,
    // "256" fails the range check, "1000" fails the length check, and "" or "1a" fail as not a
    // number.
    constexpr std::size_t maxDigits = 3;
    constexpr unsigned maxValue = 0xFF;
    constexpr unsigned radix = 10;
    if (text.empty() || text.size() > maxDigits)
        throw ENduReadError("Not a line number.");
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            throw ENduReadError("Not a line number.");
        value = value * radix + unsigned(c - '0');
    }
    if (value > maxValue)
        throw ENduReadError("Line number out of range.");
    return std::uint8_t(value);
}

// Zero-padded with a 0x prefix: Hex(0x141, 8) gives "0x00000141".
QString Hex(std::uint32_t value, int width)
{
    constexpr int base = 16;
    return QStringLiteral("0x%1").arg(value, width, base, QChar('0'));
}

// Shared by the create, read and change confirms: the PPID, the raw error code, and the gateway's
// text for that code.
QString Result(std::uint16_t ppid, std::uint8_t errorCode)
{
    return QStringLiteral("ppid=%1 error=%2 (%3)")
        .arg(ppid)
        .arg(errorCode)
        .arg(SharedEventDataGateway::UserDataErrorToStr(errorCode));
}

} // namespace

std::optional<TLinePosition> TUserRecord::LinePosition() const
{
    // A non-analogue line, or a record missing any of the Lid, Card and Shelf bits, has no
    // position.
    if (LineType != UserLineType::Analogue || (FieldMask & LineBits) != LineBits)
        return std::nullopt;
    // The LID becomes the port. Shelf 1, card 2, LID 15 is valid, while card 0 or LID 16 gives
    // nothing.
    const TLinePosition position {Shelf, Card, Lid};
    if (!position.IsValid())
        return std::nullopt;
    return position;
}

void TCreateUserDataCfm::Decode(TNduReader &reader)
{
    Ppid = reader.word();
    ErrorCode = reader.byte();
}

QString TCreateUserDataCfm::Describe() const
{
    return Result(Ppid, ErrorCode);
}

void TReadUserDataCfm::Decode(TNduReader &reader)
{
    Ppid = reader.word();
    ErrorCode = reader.byte();
    // On an error the confirm ends after the error byte, so the mask and all fields keep their
    // defaults.
    if (ErrorCode != 0)
        return;
    FieldMask = reader.longWord();
    // Analogue is assumed until bit 6 supplies the real type.
    LineType = UserLineType::Analogue;
    for (unsigned bit = 0; bit < MaskBits; ++bit) {
        if (!Has(bit))
            continue;
        if (bit == UserField::LineType) {
            const std::string type = reader.boundedText();
            // The type must be exactly one character, such as "A", "D" or "S"; an empty or longer
            // text fails.
            if (type.size() != 1)
                throw ENduReadError("The line type is not one character.");
            LineType = type.front();
        } else if (bit == UserField::Lid || bit == UserField::Card || bit == UserField::Shelf) {
            // The numbers mean something only beside the line type they belong to.
            if (!Has(UserField::LineType))
                throw ENduReadError("A line number without the line type.");
            // The text is always consumed to keep the reader aligned. For a non-analogue line it
            // is discarded and the number stays 0.
            const std::string text = reader.boundedText();
            if (LineType == UserLineType::Analogue) {
                const std::uint8_t value = DecimalByte(text);
                (bit == UserField::Lid ? Lid : bit == UserField::Card ? Card : Shelf) = value;
            }
        } else if (bit == UserField::UnboundedText) {
            // Read and discarded, so the fields after it start at the right byte.
            reader.text();
        } else {
            const std::string text = reader.boundedText();
            // Every other set bit is a bounded text, stored into whichever slot
            // UserDataFieldSlots::WithText passes for that bit.
            UserDataFieldSlots::WithText(*this, bit, [&](auto &slot) { slot = text; });
        }
    }
}

QString TReadUserDataCfm::Describe() const
{
    QString text = Result(Ppid, ErrorCode);
    if (ErrorCode != 0)
        return text;
    // Eight hex digits cover all 32 bits; bits 0, 6 and 8 show as mask=0x00000141.
    constexpr int maskDigits = 8;
    text += QStringLiteral(" mask=%1").arg(Hex(FieldMask, maskDigits));
    for (unsigned bit = 0; bit < MaskBits; ++bit) {
        // Bit 29's text took bit 17's slot; it is shown once, in its own place.
        if (!Has(bit) || (bit == UserField::TextFieldA && Has(UserField::TextFieldAlternate)))
            continue;
        if (bit == UserField::LineType) {
            text += QStringLiteral(" line=%1").arg(QChar::fromLatin1(LineType));
        } else if (bit == UserField::Lid || bit == UserField::Card || bit == UserField::Shelf) {
            // Numbers are shown only for analogue lines, because Decode stores them only then.
            if (LineType == UserLineType::Analogue)
                text += QStringLiteral(" %1=%2")
                            .arg(QLatin1String(UserDataFieldSlots::FieldName(bit)))
                            .arg(bit == UserField::Lid        ? Lid
                                     : bit == UserField::Card ? Card
                                                              : Shelf);
        } else if (bit == UserField::AuthenticationPassword) {
            text += QStringLiteral(" %1=%2").arg(QLatin1String(UserDataFieldSlots::FieldName(bit)),
                                                 QLatin1String(MaskedSecret));
        } else {
            // Shown quoted, through the same slot lookup Decode used to store the text.
            UserDataFieldSlots::WithText(*this, bit, [&](const auto &slot) {
                text += QStringLiteral(" %1=\"%2\"")
                            .arg(QLatin1String(UserDataFieldSlots::FieldName(bit)), slot.toQString());
            });
        }
    }
    return text;
}

void TChangeUserDataCfm::Decode(TNduReader &reader)
{
    Ppid = reader.word();
    ErrorCode = reader.byte();
}

QString TChangeUserDataCfm::Describe() const
{
    return Result(Ppid, ErrorCode);
}

void TRemoveUserDataCfm::Decode(TNduReader &reader)
{
    // Wire order: key mask, failure byte, then the one key value the mask names.
    KeyMask = reader.longWord();
    Failed = reader.byte() != 0;
    // The mask must equal a single-bit mask; a mask with two bits or none falls to default and
    // throws.
    switch (KeyMask) {
    case UserField::Mask(UserField::Ppid):
        Ppid = reader.word();
        break;
    case UserField::Mask(UserField::LocalNumber):
        LocalNumber = reader.boundedText();
        break;
    case UserField::Mask(UserField::Ipei):
        Ipei = reader.boundedText();
        break;
    case UserField::Mask(UserField::Lid):
        Lid = reader.byte();
        break;
    default:
        throw std::logic_error("Unknown key value");
    }
}

QString TRemoveUserDataCfm::Describe() const
{
    QString key;
    switch (KeyMask) {
    case UserField::Mask(UserField::Ppid):
        key = QStringLiteral("ppid=%1").arg(Ppid);
        break;
    case UserField::Mask(UserField::LocalNumber):
        key = QStringLiteral("number=\"%1\"").arg(LocalNumber.toQString());
        break;
    case UserField::Mask(UserField::Ipei):
        key = QStringLiteral("ipei=\"%1\"").arg(Ipei.toQString());
        break;
    // Decode accepts only four masks, so anything not matched above is the LID key.
    default:
        key = QStringLiteral("lid=%1").arg(Lid);
        break;
    }
    return QStringLiteral("%1 failed=%2").arg(key).arg(Failed ? 1 : 0);
}

void TUserDataBackupRecInd::Decode(TNduReader &reader)
{
    Checksum = reader.byte();
    // Checked before reading the rest. The checksum byte is already consumed, so MaxPart limits
    // only the image bytes.
    if (reader.remaining() > MaxPart)
        throw ENduReadError("A backup part longer than its 1001 bytes.");
    const auto image = reader.rest();
    Image.assign(image.begin(), image.end());
}

QString TUserDataBackupRecInd::Describe() const
{
    // Two digits for the one-byte checksum, e.g. checksum=0x0A; Count fits 16 bits because a part
    // holds at most 1001 bytes.
    constexpr int checksumDigits = 2;
    return QStringLiteral("checksum=%1 count=%2").arg(Hex(Checksum, checksumDigits)).arg(Count());
}

QString TUserDataBackupRecRes::Describe() const
{
    return QStringLiteral("status=%1").arg(Status);
}
