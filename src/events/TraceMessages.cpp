/*
 * Decodes and describes the trace-family messages. Decoders read fields in wire order from the
 * TNduReader and throw ENduReadError for status values beyond the known range. Describe methods
 * render each message as a short key=value QString, quoting texts and escaping the trace stream.
 */
#include "TraceMessages.h"

#include <algorithm>
#include <string_view>

namespace {

// The upper bound follows the last Result enumerator (InvalidLocalNumber, 4), so any new result
// must stay last for the check to admit it.
constexpr std::uint8_t MaxFilterStatus = TTraceFilterCfm::InvalidLocalNumber;

// Produces name="text" and does not escape the text's contents.
template<std::size_t N> QString Quoted(const char *name, const TBoundedString<N> &text)
{
    return QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), text.toQString());
}

// Line breaks and other control characters shown as escapes, so one trace
// piece stays on one monitor line.
QString Escaped(std::string_view text)
{
    QString result;
    result.reserve(qsizetype(text.size()));
    // Each char is treated as an unsigned byte. CR and LF become \r and \n, a backslash or quote
    // gets a leading backslash, and other bytes below 0x20 become \x plus two hex digits (0x07
    // gives \x07). Bytes of 0x80 and above map to the code point of the same value.
    for (const char c : text) {
        const auto code = std::uint8_t(c);
        if (c == '\r')
            result += QStringLiteral("\\r");
        else if (c == '\n')
            result += QStringLiteral("\\n");
        else if (c == '\\' || c == '"')
            result += QStringLiteral("\\") + QLatin1Char(c);
        else if (code < 0x20)
            result += QStringLiteral("\\x%1").arg(code, 2, 16, QChar('0'));
        else
            result += QChar(code);
    }
    return result;
}

} // namespace

void TTraceFilterCfm::Decode(TNduReader &reader)
{
    Status = reader.byte();
    if (Status > MaxFilterStatus)
        throw ENduReadError("Unknown trace filter status.");
}

QString TTraceFilterCfm::Describe() const
{
    return QStringLiteral("status=%1").arg(Status);
}

void TTraceMessageInd::Decode(TNduReader &reader)
{
    // rest() takes everything left in the NDU. The text stops at the first zero byte or at the
    // end, so bytes after a zero are dropped.
    const auto data = reader.rest();
    const auto end = std::find(data.begin(), data.end(), std::uint8_t(0));
    Text.assign(
        std::string_view(reinterpret_cast<const char *>(data.data()), std::size_t(end - data.begin())));
}

QString TTraceMessageInd::Describe() const
{
    return QStringLiteral("text=\"%1\"").arg(Escaped(Text.view()));
}

QString TClearAllFiltersCfm::Describe() const
{
    // Cleared is true only when the result byte was zero; it is shown as 1 or 0.
    return QStringLiteral("cleared=%1").arg(Cleared ? 1 : 0);
}

QString TTraceMessageLevelReadCfm::Describe() const
{
    return QStringLiteral("level=%1").arg(Level);
}

QString TTraceMessageLevelWriteCfm::Describe() const
{
    return QStringLiteral("status=%1").arg(Status);
}

void TTraceVoiceQualityCfm::Decode(TNduReader &reader)
{
    Status = reader.byte();
    // A status of 0 to MaxStatus (5) is accepted. The DN is read only after the status passes.
    if (Status > MaxStatus)
        throw ENduReadError("Unknown listen-in status.");
    Dn = reader.boundedText();
}

QString TTraceVoiceQualityCfm::Describe() const
{
    return QStringLiteral("status=%1 ").arg(Status) + Quoted("dn", Dn);
}

QString TPPDetachInd::Describe() const
{
    return Quoted("dn", Dn);
}

void TPPLocationInd::Decode(TNduReader &reader)
{
    Ipei = reader.boundedText();
    Dn = reader.boundedText();
}

QString TPPLocationInd::Describe() const
{
    // The IPEI and DN parts are joined by one space.
    return Quoted("ipei", Ipei) + ' ' + Quoted("dn", Dn);
}
