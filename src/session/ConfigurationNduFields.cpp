/*
 * Renders a decoded confirm as one line of space-separated name=value parts. Fields tries each
 * confirm type in turn with As, and the first that matches builds its parts; an errored event or
 * any other type gives an empty string. Company and email texts are paired with the local name
 * tables by index alone. A SIP read adds its value only on status 0, and a password value is
 * replaced by MaskedSecret.
 */
#include "ConfigurationNduFields.h"

#include "jobs/ConfigFields.h"

#include <QStringList>

#include <array>

namespace ConfigurationNduFields {

namespace {

// As a masked secret shows, whatever its length.
const QString MaskedSecret = QStringLiteral("********");

// Entry i names Texts[i] of the company confirm, so the order here must follow the confirm's text
// order.
constexpr std::array<const char *, CompanyTextCount> CompanyTextNames {
    "name",    "address",     "zip",         "city",         "state",      "country",
    "contact", "directPhone", "directEmail", "companyPhone", "companyFax",
};

constexpr std::array<const char *, EmailTextCount> EmailTextNames {
    "smtpAddress", "smtpUser", "replyAddress", "recipient", "cc1", "cc2", "cc3",
};

// The text goes between the quotes unchanged; for example, Quoted("city", text "Oslo") gives
// city="Oslo".
template<std::size_t N> QString Quoted(const char *name, const TBoundedString<N> &text)
{
    return QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), text.toQString());
}

QString AbSettings(const TIwuAbSettings &settings)
{
    // Shelf and card lead the line, followed by the carried byte as two lowercase hex digits with
    // zero padding: 10 shows as carried=0x0a.
    QStringList parts {QStringLiteral("shelf=%1").arg(settings.Shelf()),
                       QStringLiteral("card=%1").arg(settings.Card()),
                       QStringLiteral("carried=0x%1")
                           .arg(settings.Bytes[TIwuAbSettings::CarriedByteOffset], 2, 16, QChar('0'))};
    // Field i is read by casting i to TAbField, so the AbFields name table must follow the enum's
    // order.
    for (std::size_t i = 0; i < ConfigFields::AbFields.size(); ++i)
        parts << QStringLiteral("%1=%2")
                     .arg(QLatin1String(ConfigFields::AbFields[i]))
                     .arg(settings.Value(TAbField(i)));
    return parts.join(' ');
}

} // namespace

QString Fields(const TDecodedEvent &event)
{
    // An errored event gives nothing, even when its type would match.
    if (event.Error)
        return {};
    if (const auto *cfm = event.As<TIwuAbSettingCfm>())
        return AbSettings(cfm->Settings);
    if (const auto *cfm = event.As<TCompanyInfoCfm>()) {
        QStringList parts;
        for (std::size_t i = 0; i < CompanyTextCount; ++i)
            parts << Quoted(CompanyTextNames[i], cfm->Texts[i]);
        return parts.join(' ');
    }
    if (const auto *cfm = event.As<TEmailInfoCfm>()) {
        QStringList parts {QStringLiteral("interval=%1").arg(cfm->Interval),
                           QStringLiteral("smtpPort=%1").arg(cfm->SmtpPort)};
        for (std::size_t i = 0; i < EmailTextCount; ++i)
            parts << Quoted(EmailTextNames[i], cfm->Texts[i]);
        return parts.join(' ');
    }
    if (const auto *cfm = event.As<TSipWriteServerSettingCfm>())
        return QStringLiteral("status=%1").arg(cfm->Status);
    if (const auto *cfm = event.As<TSipReadServerSettingCfm>()) {
        QString text = QStringLiteral("status=%1 key=%2")
                           .arg(cfm->Status)
                           .arg(QString::fromLatin1(SharedEventDataGateway::SipKeyToStr(cfm->Key)));
        // Any status other than 0 gives only status and key, with no value part.
        if (cfm->Status == 0)
            text += QStringLiteral(" value=\"%1\"")
                        .arg(cfm->Key == SipAuthPassword ? MaskedSecret : cfm->Value.toQString());
        return text;
    }
    return {};
}

} // namespace ConfigurationNduFields
