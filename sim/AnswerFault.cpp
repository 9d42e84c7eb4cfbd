/*
 * Parses an answer fault from text of the form EVENT:SUB:MODE[:N], with two hex bytes, a mode word
 * and an optional positive request count. On any error it returns no value, and when error is
 * given it stores a message quoting the text.
 */
#include "AnswerFault.h"

#include <QStringList>

namespace {

// Takes one or two hex digits, so "a3" gives 0xA3, while "0a3" is refused by its length.
std::optional<std::uint8_t> HexByte(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok || text.size() > 2 || value > 0xFF)
        return std::nullopt;
    return std::uint8_t(value);
}

// Refuses zero, negatives and a leading plus sign, even though toInt accepts the sign.
std::optional<int> Positive(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || text.startsWith('+'))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<AnswerFault> AnswerFault::parse(const QString &text, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("answer fault \"%1\": %2").arg(text, why);
        return std::nullopt;
    };
    // Only the whole text is trimmed, not each part.
    const QStringList parts = text.trimmed().split(':');
    if (parts.size() < 3 || parts.size() > 4)
        return fail(QStringLiteral("expected EVENT:SUB:MODE[:N]"));
    const auto event = HexByte(parts[0]);
    const auto subEvent = HexByte(parts[1]);
    if (!event || !subEvent)
        return fail(QStringLiteral("event and sub-event are hex bytes"));

    AnswerFault fault;
    fault.event = *event;
    fault.subEvent = *subEvent;
    // The mode is case-insensitive: "Late=250" sets a delay of 250 ms.
    const QString mode = parts[2].toLower();
    if (mode == QLatin1String("silent")) {
        fault.mode = Mode::Silent;
    } else if (mode == QLatin1String("twice")) {
        fault.mode = Mode::Twice;
    } else if (mode == QLatin1String("burst")) {
        fault.mode = Mode::Burst;
    } else if (mode == QLatin1String("late") || mode.startsWith(QLatin1String("late="))) {
        fault.mode = Mode::Late;
        // A plain "late" keeps the default delay.
        if (mode != QLatin1String("late")) {
            const auto delay = Positive(mode.mid(5));
            if (!delay)
                return fail(QStringLiteral("late=MS wants a positive number of milliseconds"));
            fault.delayMs = *delay;
        }
    } else {
        return fail(QStringLiteral("mode is silent, late, late=MS, twice or burst"));
    }
    // Without N, the default count stays.
    if (parts.size() == 4) {
        const auto count = Positive(parts[3]);
        if (!count)
            return fail(QStringLiteral("N is a positive number of requests"));
        fault.count = *count;
    }
    return fault;
}
