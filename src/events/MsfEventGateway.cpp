/*
 * Builds the MSF family's request NDUs and decodes the NDUs it receives. Each builder lays its
 * fields into a local byte buffer in wire order with the ByteBufferHandling helpers. It checks
 * texts and counts as it goes, so an ERequestError leaves no NDU made. It then hands the buffer to
 * Request, which wraps it under the family's event code and the builder's sub-event code.
 */
#include "MsfEventGateway.h"

#include "events/ByteBufferHandling.h"
#include "foundation/NumberConverting.h"
#include "foundation/Translation.h"

#include <algorithm>

namespace {

using ByteBufferHandling::AddByte;
using ByteBufferHandling::AddString;

constexpr int YearDigits = 100;

// The text and its 0 byte; a text longer than its field is refused.
void AddText(TBuf &data, const std::string &text, std::size_t capacity, const QString &field)
{
    // The length is counted in bytes of the std::string. A text of exactly capacity bytes is
    // accepted and then takes capacity plus one byte with its terminator.
    if (text.size() > capacity)
        throw ERequestError(Tr("The %1 \"%2\" is longer than %3 characters.")
                                .arg(field, QString::fromLatin1(text))
                                .arg(capacity)
                                .toStdString());
    AddString(data, text, true);
}

void AddDn(TBuf &data, const std::string &dn)
{
    AddText(data, dn, TMsfEventGateway::DnLength, Tr("direct number"));
}

TEventNduPtr Request(std::uint8_t subEvent, const TBuf &data)
{
    return TEccfpBaseEvent::NewNduWithData(TMsfEventGateway::EventCode, subEvent, 0, data);
}

} // namespace

TMsfEventGateway::TDateTimeBlock TMsfEventGateway::DateTimeBlock(const QDateTime &when)
{
    using NumberConverting::ByteDecToByteBCD;
    const QDate date = when.date();
    const QTime time = when.time();
    TDateTimeBlock block;
    block.Count = DateTimeValues;
    block.Values = {ByteDecToByteBCD(std::uint8_t(date.day())),
                    ByteDecToByteBCD(std::uint8_t(date.month())),
                    ByteDecToByteBCD(std::uint8_t(time.hour())),
                    ByteDecToByteBCD(std::uint8_t(time.minute())),
                    ByteDecToByteBCD(std::uint8_t(((date.year() % YearDigits) + YearDigits) % YearDigits)),
                    ByteDecToByteBCD(std::uint8_t(time.second()))};
    return block;
}

std::unique_ptr<TDecodedEvent> TMsfEventGateway::DecodeNdu(const TEventNdu &ndu) const
{
    // The call through the base reference reaches IsFamilyEvent virtually. Any other event code
    // returns nullptr without decoding.
    const TBaseEvent &family = *this;
    if (!family.IsFamilyEvent(ndu.Event()))
        return nullptr;
    return EventDecoding::Decode<TDecodedEvent>(ndu, TMsfMessages {});
}

TEventNduPtr TMsfEventGateway::MSFSetupReq(const TSetup &setup) const
{
    // The count is checked before the loop below, which indexes the six-entry Values array by it.
    if (setup.DateTime.Count > DateTimeValues)
        throw ERequestError(Tr("A date and time block holds at most %1 values, not %2.")
                                .arg(DateTimeValues)
                                .arg(setup.DateTime.Count)
                                .toStdString());
    TBuf data;
    // Wire order: the four setup specs, the alert pattern, tone and timeout, and the display
    // timeout. Then come the DN, the display text, the call back number, the value count and the
    // values.
    for (const std::uint8_t byte :
         {setup.SetupSpec1, setup.SetupSpec2, setup.SetupSpec3, setup.SetupSpec4, setup.AlertPattern,
          setup.AlertTone, setup.AlertTimeout, setup.DisplayTimeout})
        AddByte(data, byte);
    AddDn(data, setup.Dn);
    AddText(data, setup.DisplayText, DisplayTextLength, Tr("display text"));
    AddText(data, setup.CallBackNumber, CallBackNumberLength, Tr("call back number"));
    AddByte(data, setup.DateTime.Count);
    for (std::size_t i = 0; i < setup.DateTime.Count; ++i)
        AddByte(data, setup.DateTime.Values[i]);
    return Request(MSFSetupReqCode, data);
}

TEventNduPtr TMsfEventGateway::MSFDispReq(const TDisplay &display) const
{
    TBuf data;
    // The text fields are the same as in MSFSetupReq, but only the first setup spec byte comes
    // before them.
    AddByte(data, display.SetupSpec1);
    AddDn(data, display.Dn);
    AddText(data, display.DisplayText, DisplayTextLength, Tr("display text"));
    AddText(data, display.CallBackNumber, CallBackNumberLength, Tr("call back number"));
    return Request(MSFDispReqCode, data);
}

TEventNduPtr TMsfEventGateway::MSFConRes(const std::string &dn) const
{
    TBuf data;
    AddDn(data, dn);
    return Request(MSFConResCode, data);
}

TEventNduPtr TMsfEventGateway::MSFRelReq(const std::string &dn, std::uint8_t reason) const
{
    TBuf data;
    AddDn(data, dn);
    AddByte(data, reason);
    return Request(MSFRelReqCode, data);
}

TEventNduPtr TMsfEventGateway::MSFClmsFixedReq(const TBroadcast &broadcast) const
{
    TBuf data;
    AddByte(data, broadcast.Type);
    AddText(data, broadcast.ReceiverId, BroadcastReceiverLength, Tr("receiver identifier"));
    // A constant zero byte sits between the receiver identifier's terminator and the repetitions.
    AddByte(data, 0x00);
    AddByte(data, broadcast.Repetitions);
    AddByte(data, broadcast.Discriminator);
    AddText(data, broadcast.Text, BroadcastTextLength, Tr("broadcast text"));
    return Request(MSFClmsFixedReqCode, data);
}

TEventNduPtr TMsfEventGateway::AsciiStrReq(const TAsciiString &request) const
{
    TBuf data;
    AddDn(data, request.Dn);
    AddByte(data, request.Mode);
    AddByte(data, request.MinLength);
    AddByte(data, request.MaxLength);
    if (!request.Prompt.empty())
        AddText(data, request.Prompt, PromptLength, Tr("prompt"));
    return Request(AsciiStrReqCode, data);
}

TEventNduPtr TMsfEventGateway::MenuSelectReq(const std::string &dn,
                                             const std::vector<std::string> &lines) const
{
    // Both limits are checked first because the line count and the width are each sent as a single
    // byte below.
    if (lines.size() > MaxMenuLines)
        throw ERequestError(
            Tr("A menu holds at most %1 lines, not %2.").arg(MaxMenuLines).arg(lines.size()).toStdString());
    std::size_t width = 0;
    for (const std::string &line : lines)
        width = std::max(width, line.size());
    if (width > MaxMenuLineLength)
        throw ERequestError(Tr("A menu line holds at most %1 characters, not %2.")
                                .arg(MaxMenuLineLength)
                                .arg(width)
                                .toStdString());
    TBuf data;
    AddDn(data, dn);
    AddByte(data, std::uint8_t(lines.size()));
    AddByte(data, std::uint8_t(width));
    // Lines go without terminators and each takes exactly width bytes, so they can only be told
    // apart by the width byte. For example, lines "Yes" and "Cancel" give width 6 and the 12 bytes
    // "Yes   Cancel". An empty list sends count 0 and width 0.
    for (const std::string &line : lines) {
        std::string padded = line;
        padded.resize(width, ' ');
        AddString(data, padded, false);
    }
    return Request(MenuSelectReqCode, data);
}

TEventNduPtr TMsfEventGateway::SmsSetupReq(const TSmsSetup &sms) const
{
    TBuf data;
    AddByte(data, sms.ReceiverType);
    AddText(data, sms.ReceiverId, SmsReceiverLength, Tr("receiver identifier"));
    // The area receiver identifier goes as its decimal text plus a 0 byte, so 7 takes two bytes
    // and 255 takes four.
    AddString(data, std::to_string(sms.AreaReceiverId), true);
    AddByte(data, sms.Repetitions);
    // The message identifier takes two bytes, low byte first.
    ByteBufferHandling::AddWord(data, sms.MessageId, ByteBufferHandling::LsbFirst);
    for (const std::uint8_t byte : {sms.ActionCode, sms.ResponseEnablerMask, sms.LedControl, sms.IconNumber,
                                    sms.ColourControl, sms.SetupSpec, sms.AlertTone, sms.AlertPattern,
                                    sms.AlertVolume, sms.AlertTimeout, sms.DisplayTimeout})
        AddByte(data, byte);
    AddText(data, sms.DisplayText, SmsDisplayTextLength, Tr("display text"));
    AddText(data, sms.CallBackNumber, CallBackNumberLength, Tr("call back number"));
    return Request(SmsSetupReqCode, data);
}

TEventNduPtr TMsfEventGateway::ExtenHwReq(const TExtensionHardware &request) const
{
    // The action data are appended raw with no count, so they end the data. Only their size is
    // limited here.
    if (request.ActionData.size() > MaxActionData)
        throw ERequestError(Tr("At most %1 action data bytes can be sent, not %2.")
                                .arg(MaxActionData)
                                .arg(request.ActionData.size())
                                .toStdString());
    TBuf data;
    AddByte(data, request.ReceiverType);
    AddText(data, request.ReceiverId, HardwareReceiverLength, Tr("receiver identifier"));
    AddString(data, std::to_string(request.AreaReceiverId), true);
    AddByte(data, request.Repetitions);
    AddByte(data, request.HardwareElement);
    AddByte(data, request.Action);
    ByteBufferHandling::AddBytes(data, request.ActionData.data(), request.ActionData.size());
    return Request(ExtenHwReqCode, data);
}
