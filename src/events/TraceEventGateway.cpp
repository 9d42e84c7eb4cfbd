/*
 * Builds the request NDUs of the trace family. Each public builder first validates its input with
 * the helpers in the anonymous namespace, then appends the payload to a TBuf and hands the
 * sub-event code and buffer to Request, which wraps them with the family's event code. A failed
 * check throws ERequestError before any NDU exists. Multi-byte numbers are written least
 * significant byte first, and texts go through AddString with its third argument set.
 */
#include "TraceEventGateway.h"

#include "events/ByteBufferHandling.h"
#include "foundation/Translation.h"

namespace {

using ByteBufferHandling::AddByte;
using ByteBufferHandling::AddString;
using ByteBufferHandling::LsbFirst;

void CheckLevel(std::uint8_t level)
{
    // Levels run from 0 to MaxLevel (4). For example, 5 is refused, and the message names both 5
    // and the upper bound.
    if (level > TTraceEventGateway::MaxLevel)
        throw ERequestError(Tr("Trace level %1 does not exist; the levels are 0 to %2.")
                                .arg(level)
                                .arg(TTraceEventGateway::MaxLevel)
                                .toStdString());
}

void AddDn(TBuf &data, const std::string &dn, std::size_t capacity)
{
    // The check counts the bytes of the std::string, so a 25-character number is refused against
    // capacity 24 rather than cut. An empty number passes and is still appended.
    if (dn.size() > capacity)
        throw ERequestError(Tr("The local number \"%1\" is longer than %2 characters.")
                                .arg(QString::fromLatin1(dn))
                                .arg(capacity)
                                .toStdString());
    AddString(data, dn, true);
}

void CheckParty(std::uint8_t lineType, std::uint8_t autoSetup)
{
    // An ISDN line (2) gets its own message. Values above 2 for the line type or auto-setup fall
    // through to the generic text, so only 0 or 1 is accepted as a line type and 0 to 2 as an
    // auto-setup action.
    if (lineType == TTraceEventGateway::IsdnLine)
        throw ERequestError("sIsdnLine not defined in application");
    if (lineType > TTraceEventGateway::IsdnLine || autoSetup > TTraceEventGateway::DoNothing)
        throw ERequestError("Assertion failure");
}

TEventNduPtr Request(std::uint8_t subEvent, const TBuf &data = {})
{
    // Every request of this family passes 0 as the third argument to NewNduWithData. Requests
    // without a payload use the default empty buffer.
    return TEccfpBaseEvent::NewNduWithData(TTraceEventGateway::EventCode, subEvent, 0, data);
}

} // namespace

TEventNduPtr TTraceEventGateway::TraceFilterReq(const TTraceFilter &filter) const
{
    // The level is checked first, so a bad level throws before any mask field is looked at.
    CheckLevel(filter.Level);
    // For example, Mask 0x00800802 sets bits 1, 11 and 23, so the PPID, the RFP number and the
    // local number are sent.
    const auto has = [&](unsigned bit) { return (filter.Mask & Bit(bit)) != 0; };
    TBuf data;
    // The level and the full mask always lead the payload, even when no field bit is set.
    AddByte(data, filter.Level);
    ByteBufferHandling::AddLongWord(data, filter.Mask, LsbFirst);
    // The fields are appended in a fixed order that is not ascending bit order, so moving these
    // blocks changes the wire layout.
    if (has(PpidBit))
        ByteBufferHandling::AddWord(data, filter.Ppid, LsbFirst);
    if (has(RfpNumberBit))
        ByteBufferHandling::AddWord(data, filter.RfpNumber, LsbFirst);
    if (has(CharacterBit))
        AddString(data, std::string(1, filter.Character), true);
    // Number i is governed by bit 8 + i. Each byte goes out as decimal text, so 42 becomes "42".
    for (std::size_t i = 0; i < filter.Numbers.size(); ++i) {
        if (has(FirstNumberBit + unsigned(i)))
            AddString(data, std::to_string(filter.Numbers[i]), true);
    }
    // The local number's length is checked only when its bit is set; with bit 1 clear, an overlong
    // number is ignored.
    if (has(LocalNumberBit))
        AddDn(data, filter.LocalNumber, LocalNumberLength);
    return Request(TraceFilterReqCode, data);
}

TEventNduPtr TTraceEventGateway::ClearAllFiltersReq() const
{
    return Request(ClearAllFiltersReqCode);
}

TEventNduPtr TTraceEventGateway::TraceMessageLevelReadReq() const
{
    return Request(TraceMessageLevelReadReqCode);
}

TEventNduPtr TTraceEventGateway::TraceMessageLevelWriteReq(std::uint8_t level) const
{
    // The payload is the single level byte, validated like the filter's level.
    CheckLevel(level);
    return Request(TraceMessageLevelWriteReqCode, {level});
}

TEventNduPtr TTraceEventGateway::ListenInReq(const TListenIn &listenIn) const
{
    // Both parties are checked before any byte is written, so a bad target never leaves a
    // half-built buffer.
    CheckParty(listenIn.SourceLineType, listenIn.SourceAutoSetup);
    CheckParty(listenIn.TargetLineType, listenIn.TargetAutoSetup);
    TBuf data;
    // Each party is laid out as line type byte, auto-setup byte, then DN text of at most 24
    // characters, with the source first.
    AddByte(data, listenIn.SourceLineType);
    AddByte(data, listenIn.SourceAutoSetup);
    AddDn(data, listenIn.SourceDn, ListenInDnLength);
    AddByte(data, listenIn.TargetLineType);
    AddByte(data, listenIn.TargetAutoSetup);
    AddDn(data, listenIn.TargetDn, ListenInDnLength);
    return Request(ListenInReqCode, data);
}
