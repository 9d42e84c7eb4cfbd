/*
 * Decoders for the system options confirms whose layout needs loops, masks or length checks. Each
 * reads its fields from the given TNduReader in wire order and writes them into the confirm.
 * Repeated entries are read until the data run out, optional trailing texts only while data
 * remain, and the fixed-size confirms check the data length before their first read.
 */
#include "SystemOptionsMessages.h"

#include "events/SharedEventDataGateway.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Flags compare against this value, so a byte of 2 or 0xFF reads as false, not true.
constexpr std::uint8_t ExactlyTrue = 1;

// Strips the label only when the text begins with it, e.g. "PN:12345" gives "12345" while "12345"
// stays as is; the result views the same characters as text.
std::string_view WithoutPrefix(std::string_view text, std::string_view prefix)
{
    if (text.starts_with(prefix))
        text.remove_prefix(prefix.size());
    return text;
}

// Throws ENduReadError when reader.size() is below count; the MSF decoder calls it before its
// first read.
void RequireAtLeast(const TNduReader &reader, std::size_t count)
{
    if (reader.size() < count)
        throw ENduReadError("Data shorter than the message.");
}

} // namespace

void TNTPReadWriteCfm::Decode(TNduReader &reader)
{
    Failed = reader.byte() != 0;
    UseNtp = reader.byte() == ExactlyTrue;
    TimeZoneIndex = reader.byte();
    Server = reader.text();
    PosixTimeZone = reader.text();
}

void TDateAndTimeReadCfm::Decode(TNduReader &reader)
{
    DateTime = SharedEventDataGateway::DateTimeStrToDateTime(reader.text());
}

void TSystemInformationReadCfm::Decode(TNduReader &reader)
{
    Shelf = reader.byte();
    // Example: a mask of 0x23 has bits 0, 1 and 5 set, so PartNumber, Pcs and SystemAri are read
    // in that order, while NativeAri (bit 6) and ProgramDate (bit 9) stay unread with Present
    // false; bits not in MaskBits are ignored.
    const std::uint32_t mask = reader.longWord();
    for (std::size_t i = 0; i < TextCount; ++i) {
        Present[i] = (mask >> MaskBits[i]) & 1;
        if (Present[i])
            Texts[i] = reader.boundedText();
    }
}

void TCableDelayReadCfm::Decode(TNduReader &reader)
{
    LastSegment = reader.byte() == ExactlyTrue;
    constexpr std::size_t entrySize = 4;
    // Whole four-byte entries only: 11 bytes left give two entries, and the last three bytes are
    // left unread.
    const std::size_t count = reader.remaining() / entrySize;
    Entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Entry entry;
        entry.Rfp = reader.word();
        entry.Delay = reader.word();
        Entries.push_back(entry);
    }
}

void TReadRfpPcsCfm::Decode(TNduReader &reader)
{
    LastSegment = reader.byte() == ExactlyTrue;
    // Reads entries until the data end; each is a word followed by the two labelled texts.
    while (!reader.atEnd()) {
        Entry entry;
        entry.Rfp = reader.word();
        entry.Pcs = WithoutPrefix(reader.boundedText(), "PCS:");
        entry.PartNumber = WithoutPrefix(reader.boundedText(), "PN:");
        Entries.push_back(entry);
    }
}

void TFeatureCodesReadWriteCfm::Decode(TNduReader &reader)
{
    Failed = reader.byte() != 0;
    Enabled = reader.byte() == ExactlyTrue;
    EnableCode = reader.text();
    DisableCode = reader.text();
}

void TPhoneBookConfigurationReadWriteCfm::Decode(TNduReader &reader)
{
    Failed = reader.byte() != 0;
    for (auto &text : Texts)
        text = reader.text();
}

void TReadHwConfigCfm::Decode(TNduReader &reader)
{
    Shelf = reader.byte();
    ShelfCount = reader.byte();
    SystemModel = reader.byte();
    BackplanePcs = reader.boundedText();
    CpuPcs = reader.boundedText();
    for (Card &card : Cards) {
        card.Type = reader.boundedText();
        card.HardwarePcs = reader.boundedText();
    }
}

void TReadInviromentInfoCfm::Decode(TNduReader &reader)
{
    Shelf = reader.byte();
    // The 32-bit value is taken as two's complement, so 0xFFFFF830 is -2000, i.e. -2 °C.
    Temperature = std::int32_t(reader.longWord());
    for (bool &on : PowerOn)
        on = reader.byte() == ExactlyTrue;
}

void TIPConfigSetCfm::Decode(TNduReader &reader)
{
    reader.requireSize(DataLength);
    Shelf = reader.byte();
    Card = reader.byte();
    Status = reader.byte();
}

void TIPConfigReadCfm::Decode(TNduReader &reader)
{
    Shelf = reader.byte();
    Card = reader.byte();
    Status = reader.byte();
    IpAddress = reader.boundedText();
    Gateway = reader.boundedText();
    SubnetMask = reader.boundedText();
    // Each optional text is read only while data remain, so a reply that stops after SubnetMask
    // leaves every later field as it was.
    if (!reader.atEnd())
        IpMode = SharedEventDataGateway::StrToIpMode(reader.boundedText());
    if (!reader.atEnd())
        DnsMode = SharedEventDataGateway::StrToDnsMode(reader.boundedText());
    for (auto *text : {&DnsDomain, &PreferredDns, &AlternateDns, &MacAddress}) {
        if (!reader.atEnd())
            *text = reader.boundedText();
    }
}

void TVoiceEncrypSecurityReadCfm::Decode(TNduReader &reader)
{
    reader.requireSize(DataLength);
    EncryptionLevel = reader.byte();
    AuthenticationFlags = reader.byte();
}

void TVoiceEncrypSecurityWriteCfm::Decode(TNduReader &reader)
{
    reader.requireSize(DataLength);
    Result = reader.byte();
}

void TMSFBetweenPPCfm::Decode(TNduReader &reader)
{
    RequireAtLeast(reader, MinDataLength);
    Failed = reader.byte() != 0;
    const std::string state = reader.text();
    // Only the exact lowercase texts "enable" and "disable" match; any other text, "Enable"
    // included, gives Unknown.
    State = state == "enable" ? Enabled : state == "disable" ? Disabled : Unknown;
}

void TCallConfigurationReadCfm::Decode(TNduReader &reader)
{
    Clip = reader.byte() == ExactlyTrue;
    // The mask drops every bit but the four level bits, e.g. 0xFF becomes 0x2B.
    LocalSwitchingFlags = reader.byte() & LocalSwitchingMask;
}

void TIPStatusCfm::Decode(TNduReader &reader)
{
    Shelf = reader.byte();
    Card = reader.byte();
    Failed = reader.byte() != 0;
    const auto rest = reader.rest();
    // Example: the bytes 'O', 'K', 0, 'x' give "OK"; everything after the 0 is ignored.
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t(0));
    Text = std::string_view(reinterpret_cast<const char *>(rest.data()), std::size_t(end - rest.begin()));
}
