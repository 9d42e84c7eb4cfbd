/*
 * Decodes the statistic confirms from a TNduReader and renders each one as a single line of
 * name=value text. Confirms with fixed fields check the data length before they read anything, and
 * they derive their handover entry count from that length. Both RFP confirms share
 * TRfpStatisticHead and the handover entry reader. The abnormal release and active calls segments
 * read entries until the reader is at its end. The PP and system confirms compute percentages
 * through Percent. A layout or length mismatch throws ENduReadError with the confirm's own
 * message.
 */
#include "StatisticMessages.h"

#include <QStringList>

namespace {

// Each time field is 19 characters of TStatisticTime plus the 0 byte. This width is used to check
// the RFP and system time texts, and it gives the offsets that the PP confirm seeks to.
constexpr std::size_t TimeFieldLength = 20;

// A time text of the RFP and system statistics: read as it runs, it must
// fill its 20-byte field, or every field after it would be misread.
TStatisticTime FixedTimeText(TNduReader &reader)
{
    // The start position is kept so the bytes the text consumed can be measured. A full
    // 19-character text with its 0 byte moves the reader by 20 and passes. A 10-character text
    // moves it by 11 and throws.
    const std::size_t start = reader.position();
    const TStatisticTime text(reader.boundedText());
    if (reader.position() != start + TimeFieldLength)
        throw ENduReadError("A time text does not fill its 20-byte field.");
    return text;
}

// A count of handover entries that the data after the fixed part hold
// exactly, else the length error of the confirm.
std::size_t HandoverCount(const TNduReader &reader, std::size_t fixedLength, const char *lengthError)
{
    // The count comes from the whole data size, so it can be taken before any field is read. Size
    // is compared before subtracting so the unsigned difference cannot wrap. Example with
    // FixedLength 68: 88 bytes leave 20, which is two 10-byte entries. 73 bytes leave 5 and throw.
    if (reader.size() < fixedLength || (reader.size() - fixedLength) % TRfpHandoverEntry::Length != 0)
        throw ENduReadError(lengthError);
    return (reader.size() - fixedLength) / TRfpHandoverEntry::Length;
}

std::vector<TRfpHandoverEntry> HandoverEntries(TNduReader &reader, std::size_t count)
{
    // Entries are read in wire order: an RFP word, then the completed and cancelled long words. 2
    // + 4 + 4 bytes match TRfpHandoverEntry::Length of 10.
    std::vector<TRfpHandoverEntry> entries(count);
    for (TRfpHandoverEntry &entry : entries) {
        entry.Rfp = reader.word();
        entry.Completed = reader.longWord();
        entry.Cancelled = reader.longWord();
    }
    return entries;
}

double Percent(std::uint64_t part, std::uint64_t whole)
{
    // A zero part returns 0 without dividing, and a zero whole avoids a division by zero. Example:
    // 5 cancelled out of 20 gives 25.0.
    return part == 0 || whole == 0 ? 0.0 : double(part) / double(whole) * 100.0;
}

template<std::size_t N> QString Quoted(const char *name, const TBoundedString<N> &text)
{
    // Produces name="text". An empty text still gives its quotes, as name="".
    return QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), text.toQString());
}

QString Times(const TStatisticTime &reset, const TStatisticTime &current)
{
    return Quoted("reset", reset) + ' ' + Quoted("current", current);
}

QString DescribeHandovers(const std::vector<TRfpHandoverEntry> &entries)
{
    // The entry count comes first, then one bracketed group per entry, all joined with single
    // spaces.
    QStringList parts {QStringLiteral("handovers=%1").arg(entries.size())};
    for (const TRfpHandoverEntry &entry : entries)
        parts << QStringLiteral("[rfp=%1 completed=%2 cancelled=%3]")
                     .arg(entry.Rfp)
                     .arg(entry.Completed)
                     .arg(entry.Cancelled);
    return parts.join(' ');
}

QString Segment(const TStatisticTime &current, bool last, std::size_t entries)
{
    // The last flag prints as 1 or 0, and entries counts only the entries of this segment.
    return Quoted("current", current) + QStringLiteral(" last=%1 entries=%2").arg(last ? 1 : 0).arg(entries);
}

} // namespace

void TRfpStatisticHead::Decode(TNduReader &reader)
{
    // The fields are read in wire order: two 20-byte time fields, the RFP word, the link byte and
    // the active calls byte. 20 + 20 + 2 + 1 + 1 = 44, the head's Length.
    ResetTime = FixedTimeText(reader);
    CurrentTime = FixedTimeText(reader);
    Rfp = reader.word();
    Link = reader.byte();
    ActiveCalls = reader.byte();
}

QString TRfpStatisticHead::Describe() const
{
    // An out-of-range RFP is still printed, with a note, because Decode keeps it.
    return QStringLiteral("rfp=%1%2 link=%3 active=%4 ")
               .arg(Rfp)
               .arg(RfpInRange() ? QString() : QStringLiteral(" (out of range)"))
               .arg(Link)
               .arg(ActiveCalls)
        + Times(ResetTime, CurrentTime);
}

void TRFPStatisticCfm::Decode(TNduReader &reader)
{
    // FixedLength 68 is the 44-byte head plus six 4-byte counters. Any bytes left over must be
    // whole 10-byte handover entries.
    const std::size_t count = HandoverCount(reader, FixedLength, "RFPStatisticCfm: Length error!");
    Head.Decode(reader);
    TotalCalls = reader.longWord();
    TimesBusy = reader.longWord();
    SyncErrors = reader.longWord();
    TimesReset = reader.longWord();
    HandoversCompleted = reader.longWord();
    HandoversCancelled = reader.longWord();
    Handovers = HandoverEntries(reader, count);
}

QString TRFPStatisticCfm::Describe() const
{
    return Head.Describe()
        + QStringLiteral(" calls=%1 busy=%2 syncErrors=%3 resets=%4 completed=%5 cancelled=%6 ")
              .arg(TotalCalls)
              .arg(TimesBusy)
              .arg(SyncErrors)
              .arg(TimesReset)
              .arg(HandoversCompleted)
              .arg(HandoversCancelled)
        + DescribeHandovers(Handovers);
}

void TExtendRFPStatisticCfm::Decode(TNduReader &reader)
{
    // FixedLength 84 is the 44-byte head, DroppedCalls, seven busy-period counters and the two
    // handover totals: 44 + 4 × 10.
    const std::size_t count = HandoverCount(reader, FixedLength, "ExtendRFPStatisticCfm: Length error!");
    Head.Decode(reader);
    DroppedCalls = reader.longWord();
    // Reads exactly BusyPeriodClasses long words, in class order.
    for (std::uint32_t &periods : BusyPeriods)
        periods = reader.longWord();
    HandoversCompleted = reader.longWord();
    HandoversCancelled = reader.longWord();
    Handovers = HandoverEntries(reader, count);
}

QString TExtendRFPStatisticCfm::Describe() const
{
    // The busy periods print as one comma-separated list, in the same class order as the array.
    QStringList busy;
    for (const std::uint32_t periods : BusyPeriods)
        busy << QString::number(periods);
    return Head.Describe()
        + QStringLiteral(" dropped=%1 busyPeriods=%2 completed=%3 cancelled=%4 ")
              .arg(DroppedCalls)
              .arg(busy.join(','))
              .arg(HandoversCompleted)
              .arg(HandoversCancelled)
        + DescribeHandovers(Handovers);
}

void TPPStatisticCfm::Decode(TNduReader &reader)
{
    // Here a time text may be shorter than its field. Each seek moves to a fixed offset, 20 for
    // the current time and 40 for the PPID, so the length of a text never shifts the fields after
    // it.
    ResetTime = reader.boundedText();
    reader.seek(TimeFieldLength);
    CurrentTime = reader.boundedText();
    reader.seek(2 * TimeFieldLength);
    Ppid = reader.word();
    // The number and the name are variable-length texts read one after the other. The six counters
    // follow them directly.
    LocalNumber = reader.boundedText();
    Name = reader.boundedText();
    IncomingCalls = reader.longWord();
    OutgoingCalls = reader.longWord();
    HandoversCompleted = reader.longWord();
    HandoversCancelled = reader.longWord();
    DroppedIncoming = reader.longWord();
    DroppedOutgoing = reader.longWord();
}

double TPPStatisticCfm::CancelledHandoverRate() const
{
    // Widened to 64 bits so the sum of two 32-bit counters cannot wrap. Example: 3 cancelled and 9
    // completed give 3 / 12 = 25.0.
    return Percent(HandoversCancelled, std::uint64_t(HandoversCompleted) + HandoversCancelled);
}

double TPPStatisticCfm::DroppedCallRate() const
{
    // Completed handovers count as handled calls in the divisor. Example: 2 dropped with 30
    // incoming, 60 outgoing and 10 completed handovers gives 2 / 100 = 2.0.
    return Percent(std::uint64_t(DroppedIncoming) + DroppedOutgoing,
                   std::uint64_t(IncomingCalls) + OutgoingCalls + HandoversCompleted);
}

QString TPPStatisticCfm::Describe() const
{
    return QStringLiteral("ppid=%1 ").arg(Ppid) + Quoted("number", LocalNumber) + ' ' + Quoted("name", Name)
        + ' ' + Times(ResetTime, CurrentTime)
        + QStringLiteral(" incoming=%1 outgoing=%2 completed=%3 cancelled=%4 droppedIncoming=%5 "
                         "droppedOutgoing=%6")
              .arg(IncomingCalls)
              .arg(OutgoingCalls)
              .arg(HandoversCompleted)
              .arg(HandoversCancelled)
              .arg(DroppedIncoming)
              .arg(DroppedOutgoing);
}

void TSystemStatisticCfm::Decode(TNduReader &reader)
{
    // The full 152 bytes are checked up front: two 20-byte time fields plus 28 counters of 4
    // bytes, 40 + 112. Longer data is accepted, and its extra bytes are not read.
    if (reader.size() < DataLength)
        throw ENduReadError("SystemStatisticCfm: Length error!");
    ResetTime = FixedTimeText(reader);
    CurrentTime = FixedTimeText(reader);
    // The counters are read in the order of the Counter enum, which is also how counter() indexes
    // them.
    for (std::uint32_t &value : Counters)
        value = reader.longWord();
}

double TSystemStatisticCfm::DroppedCallRate() const
{
    // Uses the same formula as the handset rate, applied to the voice counters. Abnormal incoming
    // plus outgoing is divided by total incoming, total outgoing and completed handovers.
    return Percent(std::uint64_t(counter(VoiceIncomingAbnormal)) + counter(VoiceOutgoingAbnormal),
                   std::uint64_t(counter(VoiceIncomingTotal)) + counter(VoiceOutgoingTotal)
                       + counter(HandoversCompleted));
}

double TSystemStatisticCfm::CancelledHandoverRate() const
{
    return Percent(counter(HandoversCancelled),
                   std::uint64_t(counter(HandoversCompleted)) + counter(HandoversCancelled));
}

QString TSystemStatisticCfm::Describe() const
{
    QStringList values;
    for (const std::uint32_t value : Counters)
        values << QString::number(value);
    // The counters print by position, in Counter order, without their names.
    return Times(ResetTime, CurrentTime) + QStringLiteral(" counters=") + values.join(',');
}

void TAbnormalReleaseCfm::Decode(TNduReader &reader)
{
    CurrentTime = reader.boundedText();
    // Only a flag byte of exactly 1 marks the last segment, so a byte of 2 reads as not last.
    LastSegment = reader.byte() == 1;
    // Entries carry no count and are read until the reader is at its end, so a segment with only
    // its header gives an empty list.
    while (!reader.atEnd()) {
        Entry entry;
        entry.Time = reader.boundedText();
        entry.LocalNumber = reader.boundedText();
        entry.Name = reader.boundedText();
        entry.Ppid = reader.word();
        entry.Rfp = reader.word();
        // The reason is a 16-bit word on the wire, but only its low byte is kept. For example,
        // 0x0107 becomes 7.
        entry.Reason = std::uint8_t(reader.word() & 0xFF);
        Entries.push_back(entry);
    }
}

QString TAbnormalReleaseCfm::Describe() const
{
    QStringList parts {Segment(CurrentTime, LastSegment, Entries.size())};
    for (const Entry &entry : Entries)
        parts << QStringLiteral("[%1 %2 %3 ppid=%4 rfp=%5 reason=%6]")
                     .arg(Quoted("time", entry.Time), Quoted("number", entry.LocalNumber),
                          Quoted("name", entry.Name))
                     .arg(entry.Ppid)
                     .arg(entry.Rfp)
                     .arg(entry.Reason);
    return parts.join(' ');
}

namespace {

char OneCharacter(const std::string &text)
{
    // An empty text gives 0, and a longer text keeps only its first character, so "IN" becomes
    // 'I'.
    return text.empty() ? '\0' : text.front();
}

} // namespace

void TActiveCallsStatisticCfm::Decode(TNduReader &reader)
{
    CurrentTime = reader.boundedText();
    LastSegment = reader.byte() == 1;
    // Same end-of-data loop as the abnormal releases. Each entry holds six fields, including two
    // one-character texts.
    while (!reader.atEnd()) {
        Entry entry;
        entry.Established = reader.boundedText();
        entry.Duration = reader.word();
        // Direction and interface arrive as texts. Only their first character is stored, to be
        // matched against Incoming, Outgoing, Analogue, DectToDect and Sip.
        entry.Direction = OneCharacter(reader.boundedText());
        entry.Interface = OneCharacter(reader.boundedText());
        entry.LocalNumber = reader.boundedText();
        entry.Name = reader.boundedText();
        Entries.push_back(entry);
    }
}

QString TActiveCallsStatisticCfm::Describe() const
{
    // A stored 0 prints as an empty string rather than a NUL character in the output.
    const auto character = [](char c) { return c ? QString(QLatin1Char(c)) : QString(); };
    QStringList parts {Segment(CurrentTime, LastSegment, Entries.size())};
    for (const Entry &entry : Entries)
        parts << QStringLiteral("[%1 duration=%2 direction=%3 interface=%4 %5 %6]")
                     .arg(Quoted("established", entry.Established))
                     .arg(entry.Duration)
                     .arg(character(entry.Direction), character(entry.Interface),
                          Quoted("number", entry.LocalNumber), Quoted("name", entry.Name));
    return parts.join(' ');
}

QString TResetStatisticsCfm::Describe() const
{
    return Quoted("reset", ResetTime);
}

void TMRStatisticCfm::Decode(TNduReader &reader)
{
    // The count is checked before resize, so a count such as 0xFFFF throws at once instead of
    // allocating 65535 entries. Each accepted entry is read as 1 + 1 + 2 + 2 + 4 = 10 bytes.
    const std::uint16_t count = reader.word();
    if (count > MaxResources)
        throw ENduReadError("MRStatisticCfm: more than 32 media resources.");
    Resources.resize(count);
    for (Entry &entry : Resources) {
        entry.Shelf = reader.byte();
        entry.Slot = reader.byte();
        entry.ActiveCalls = reader.word();
        entry.MaxActiveCalls = reader.word();
        entry.TotalCalls = reader.longWord();
    }
}

QString TMRStatisticCfm::Describe() const
{
    // The resource count comes first, then one bracketed group per resource.
    QStringList parts {QStringLiteral("resources=%1").arg(Resources.size())};
    for (const Entry &entry : Resources)
        parts << QStringLiteral("[shelf=%1 slot=%2 active=%3 maxActive=%4 total=%5]")
                     .arg(entry.Shelf)
                     .arg(entry.Slot)
                     .arg(entry.ActiveCalls)
                     .arg(entry.MaxActiveCalls)
                     .arg(entry.TotalCalls);
    return parts.join(' ');
}
