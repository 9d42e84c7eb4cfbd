/*
 * Decodes and describes the MSF family's incoming messages. Each Decode reads its fields in wire
 * order from a TNduReader and stores texts in bounded strings. Each Describe formats the stored
 * fields as one line of name=value pairs, with texts quoted and codes in uppercase hex. Trailing
 * variable data are either copied up to a fixed capacity with a recorded count, or read by an
 * announced length.
 */
#include "MsfMessages.h"

#include <QStringList>

#include <algorithm>

namespace {

template<std::size_t N> QString Quoted(const char *name, const TBoundedString<N> &text)
{
    // Example: name "dn" and text 1234 give dn="1234". Quotes inside the text are not escaped.
    return QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), text.toQString());
}

QString Hex(std::uint8_t value)
{
    // Gives two hex digits, zero-padded and in capitals: 11 gives "0B".
    return QStringLiteral("%1").arg(value, 2, 16, QChar('0')).toUpper();
}

QString HexBytes(std::span<const std::uint8_t> bytes)
{
    QStringList parts;
    for (const std::uint8_t byte : bytes)
        parts << Hex(byte);
    // Bytes are joined by single blanks, as in "01 A0". No bytes give an empty string.
    return parts.join(' ');
}

// Copies the rest of the data, at most capacity bytes; returns the count.
template<std::size_t N> std::uint16_t CopyRest(TNduReader &reader, std::array<std::uint8_t, N> &into)
{
    // The count fits std::uint16_t because the arrays passed here hold at most 256 bytes. Data
    // beyond the capacity are dropped.
    const auto rest = reader.rest();
    const std::size_t count = std::min(rest.size(), N);
    std::copy_n(rest.begin(), count, into.begin());
    return std::uint16_t(count);
}

} // namespace

void TMSFSetupInd::Decode(TNduReader &reader)
{
    Dn = reader.text();
    FunctionNumber = reader.text();
}

QString TMSFSetupInd::Describe() const
{
    return Quoted("dn", Dn) + ' ' + Quoted("function", FunctionNumber);
}

void TMSFKeyPadInd::Decode(TNduReader &reader)
{
    Dn = reader.text();
    KeyCode = reader.byte();
}

QString TMSFKeyPadInd::Describe() const
{
    return Quoted("dn", Dn) + QStringLiteral(" key=0x") + Hex(KeyCode);
}

void TMSFRelInd::Decode(TNduReader &reader)
{
    Dn = reader.text();
    Reason = reader.byte();
}

QString TMSFRelInd::Describe() const
{
    return Quoted("dn", Dn) + QStringLiteral(" reason=0x") + Hex(Reason);
}

void TMSFConCfm::Decode(TNduReader &reader)
{
    Dn = reader.text();
}

QString TMSFConCfm::Describe() const
{
    return Quoted("dn", Dn);
}

void TMSFOutgMessageInd::Decode(TNduReader &reader)
{
    // Throws when fewer than six bytes are left, before any text is read.
    const auto leading = reader.bytes(LeadingLength);
    std::copy(leading.begin(), leading.end(), Leading.begin());
    OriginatingDn = reader.text();
    Destination = reader.text();
    Text = reader.text();
    TrailingText = reader.text();
}

QString TMSFOutgMessageInd::Describe() const
{
    return QStringLiteral("leading=%1 ").arg(HexBytes(Leading)) + Quoted("from", OriginatingDn) + ' '
        + Quoted("to", Destination) + ' ' + Quoted("text", Text) + ' ' + Quoted("trailing", TrailingText);
}

void TMSFClmsFixedCfm::Decode(TNduReader &reader)
{
    ResultCode = reader.byte();
    ReceiverId = reader.text();
}

QString TMSFClmsFixedCfm::Describe() const
{
    return QStringLiteral("result=%1 ").arg(ResultCode) + Quoted("receiver", ReceiverId);
}

void TPPStatusInd::Decode(TNduReader &reader)
{
    Dn = reader.text();
    StatusType = reader.byte();
    StatusByteCount = CopyRest(reader, StatusBytes);
}

QString TPPStatusInd::Describe() const
{
    return Quoted("dn", Dn)
        + QStringLiteral(" type=0x%1 status=[%2]").arg(Hex(StatusType), HexBytes(Status()));
}

void TAsciiStrCfm::Decode(TNduReader &reader)
{
    Dn = reader.text();
    Status = reader.byte();
    // The reply text is read only for status Replied. For any other status, Reply keeps the value
    // it already had.
    if (Status == Replied)
        Reply = reader.text();
}

QString TAsciiStrCfm::Describe() const
{
    return Quoted("dn", Dn) + QStringLiteral(" status=0x%1 ").arg(Hex(Status)) + Quoted("reply", Reply);
}

void TSmsResponseInd::Decode(TNduReader &reader)
{
    Dn = reader.text();
    BaseStation = reader.word();
    MessageId = reader.word();
    Action = reader.byte();
    EnhancedStatus1 = reader.byte();
    EnhancedStatus2 = reader.byte();
    CurrentRpn = reader.byte();
    CurrentRssi = reader.byte();
    // Exactly four RPN and RSSI pairs follow the current ones. They are read even when the data
    // end sooner, and then the read throws.
    for (TNeighbour &neighbour : Neighbours) {
        neighbour.Rpn = reader.byte();
        neighbour.Rssi = reader.byte();
    }
    OptionalDataDescriptor = reader.byte();
    // A length byte is at most 255, the capacity of OptionalData, so the copy below stays inside
    // the array.
    const std::uint8_t length = reader.byte();
    // Throws when the data hold fewer bytes than announced.
    const auto optional = reader.bytes(length);
    std::copy(optional.begin(), optional.end(), OptionalData.begin());
    // The length is set only after the announced bytes were read, so a failed read leaves the
    // previous length.
    OptionalDataLength = length;
}

QString TSmsResponseInd::Describe() const
{
    QStringList parts {Quoted("dn", Dn), QStringLiteral("base=%1 id=%2").arg(BaseStation).arg(MessageId),
                       QStringLiteral("action=0x%1 status1=0x%2 status2=0x%3")
                           .arg(Hex(Action), Hex(EnhancedStatus1), Hex(EnhancedStatus2)),
                       QStringLiteral("rpn=%1 rssi=%2").arg(CurrentRpn).arg(CurrentRssi)};
    // All four neighbour pairs are listed, numbered from 1, as in rpn1=3 rssi1=40.
    for (std::size_t i = 0; i < Neighbours.size(); ++i)
        parts
            << QStringLiteral("rpn%1=%2 rssi%1=%3").arg(i + 1).arg(Neighbours[i].Rpn).arg(Neighbours[i].Rssi);
    parts << QStringLiteral("descriptor=%1 optional=[%2]")
                 .arg(OptionalDataDescriptor)
                 .arg(HexBytes(Optional()));
    return parts.join(' ');
}

void TExtHwInd::Decode(TNduReader &reader)
{
    Dn = reader.text();
    HardwareElement = reader.byte();
    Action = reader.byte();
    // Everything after the action byte counts as optional data.
    OptionalDataLength = CopyRest(reader, OptionalData);
}

QString TExtHwInd::Describe() const
{
    return Quoted("dn", Dn)
        + QStringLiteral(" element=%1 action=0x%2 optional=[%3]")
              .arg(HardwareElement)
              .arg(Hex(Action), HexBytes(Optional()));
}
