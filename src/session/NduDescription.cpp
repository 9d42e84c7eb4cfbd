/*
 * Builds display texts for one NDU. MaskedHex runs the bytes through the line secret masker, which
 * also gives a flag per output byte, and prints flagged bytes as "**". MessageName reads the
 * payload's type through RTTI and demangling. Fields tries a few messages with their own formats,
 * then any payload with a Describe(), and finally the configuration field formatter.
 */
#include "NduDescription.h"
#include "ConfigurationNduFields.h"
#include "events/EventMessagesGateway.h"
#include "link/LineSecretMasker.h"
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>
#include <vector>

namespace NduDescription {

QString MaskedHex(const QByteArray &ndu)
{
    // Secrets of one fixed length, so the text does not tell theirs.
    std::vector<bool> secret;
    // MaskNdu fills secret with one flag per returned byte; the loop below reads it at the same
    // index as bytes.
    const std::vector<std::uint8_t> bytes = TLineSecretMasker::MaskNdu(
        std::span(reinterpret_cast<const std::uint8_t *>(ndu.constData()), std::size_t(ndu.size())),
        &TEventMessagesGateway::SecretRanges, &secret);
    QString text;
    // Three characters per byte: two hex digits and a separating space.
    text.reserve(qsizetype(bytes.size()) * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += secret[i] ? QStringLiteral("**")
                          : QStringLiteral("%1").arg(bytes[i], 2, 16, QChar('0')).toUpper();
    }
    return text;
}

QString MessageName(const TDecodedEvent &event)
{
    if (event.Error)
        return event.ErrorText;
    // An event with no payload gets an empty name.
    if (std::holds_alternative<std::monostate>(event.Payload))
        return {};
    // The payload types are the message names with the class prefix "T".
    const char *mangled
        = std::visit([](const auto &message) { return typeid(message).name(); }, event.Payload);
    int status = 0;
    // The demangler returns a malloc'd buffer, so it is released with std::free.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
    if (name.startsWith('T'))
        name.remove(0, 1);
    return name;
}

QString Fields(const TDecodedEvent &event)
{
    if (event.Error)
        return {};
    if (const auto *confirm = event.As<TEnterPassWordCfm>())
        return QStringLiteral("status=%1").arg(confirm->Status);
    const auto refused = [](const TRefusedRequest &r) {
        // These hex fields keep lower-case digits, unlike MaskedHex.
        return QStringLiteral("event=0x%1 subevent=0x%2 capability=0x%3")
            .arg(r.RequestEvent, 2, 16, QChar('0'))
            .arg(r.RequestSubEvent, 2, 16, QChar('0'))
            .arg(r.CapabilityState, 2, 16, QChar('0'));
    };
    if (const auto *r = event.As<TCfmOnIlLegalRequest>())
        return refused(*r);
    if (const auto *r = event.As<TCfmOnUnKnownRequest>())
        return refused(*r);
    if (const auto *read = event.As<TDateAndTimeReadCfm>())
        return read->DateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (const auto *write = event.As<TDateAndTimeWriteCfm>())
        return QStringLiteral("success=%1").arg(write->Success ? 1 : 0);
    // Messages that describe themselves (secrets already masked).
    const QString described = std::visit(
        [](const auto &message) -> QString {
            // Checked at compile time for each payload alternative, so types without Describe()
            // simply yield an empty text.
            if constexpr (requires { message.Describe(); })
                return message.Describe();
            else
                return {};
        },
        event.Payload);
    if (!described.isEmpty())
        return described;
    // Reached for every payload the checks above do not format, or whose Describe() is empty.
    return ConfigurationNduFields::Fields(event);
}

} // namespace NduDescription
