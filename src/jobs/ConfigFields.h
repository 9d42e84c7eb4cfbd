/*
 * Names for the configuration file's fields where one message carries a row of values, plus the
 * mapping between subscription-mode letters and their names. Each array is indexed by a value's
 * position in its message, so the name at index i belongs to the i-th value on the wire. Export
 * and apply both read these tables, so changing an entry renames that field in files written from
 * then on, and files that use the old name will no longer match it on apply.
 */
#pragma once

#include "events/InstallationInfoMessages.h"
#include "events/IwuAbSettings.h"
#include "events/SystemOptionsMessages.h"

#include <QString>

#include <array>

// The field names of the configuration file where one message carries a row
// of values, in wire order; export and apply share them so a name is never
// spelt twice.
namespace ConfigFields {

// The length is fixed by TAbField::Count, so a list longer than the enum does not compile. Keep
// the order in step with TAbField: a name moved here is silently attached to another wire value.
inline constexpr std::array<const char *, std::size_t(TAbField::Count)> AbFields {"ringerMaxFrequency",
                                                                                  "ringerMinFrequency",
                                                                                  "ringerPeriods",
                                                                                  "clipType",
                                                                                  "fskClipTimeout",
                                                                                  "fskClipSeizure",
                                                                                  "fskClipMark",
                                                                                  "dtmfTxToneOnTime",
                                                                                  "dtmfTxTonePauseTime",
                                                                                  "dtmfTxLevelOffset",
                                                                                  "recallLoopBreakTime",
                                                                                  "ringTimeout",
                                                                                  "dialToneDetectTimeout",
                                                                                  "frequencyBand",
                                                                                  "busyTonePeriods",
                                                                                  "gainTx",
                                                                                  "gainRx",
                                                                                  "lineEchoCanceller",
                                                                                  "nlpState",
                                                                                  "nlpMode",
                                                                                  "cptBusyLowFrequency",
                                                                                  "cptBusyHighFrequency",
                                                                                  "cptBusyToneOnTime",
                                                                                  "cptBusyTonePauseTime",
                                                                                  "cptDialLowFrequency",
                                                                                  "cptDialHighFrequency",
                                                                                  "cptDialToneOnTime",
                                                                                  "cptDialTonePauseTime",
                                                                                  "cptDetectTolerance"};

// Sized by PhoneBookTextCount; as above, position i names the i-th text of the phone-book message,
// so the order must follow the wire.
inline constexpr std::array<const char *, PhoneBookTextCount> PhoneBookFields {
    "mode",           "csvCharacterSet",      "csvNumberFields",    "ldapUri",
    "ldapBindUser",   "ldapBindPassword",     "ldapBase",           "ldapFilter",
    "ldapAttributes", "ldapNumberAttributes", "ldapAttributeNames", "ldapPrefixes",
    "ldapInterval"};

// Sized by CompanyTextCount; position i names the i-th company text on the wire.
inline constexpr std::array<const char *, CompanyTextCount> CompanyFields {
    "name",          "address",     "zip",         "city",         "state",     "country",
    "contactPerson", "directPhone", "directEmail", "companyPhone", "companyFax"};

// Sized by EmailTextCount; position i names the i-th e-mail text on the wire.
inline constexpr std::array<const char *, EmailTextCount> EmailFields {
    "smtpAddress", "smtpUser", "replyAddress", "recipientAddress", "cc1Address", "cc2Address", "cc3Address"};

// Subscription modes by their letters on the wire.
inline QString SubscriptionName(char mode)
{
    // The three known letters map to names that SubscriptionMode maps back to the same letters.
    switch (mode) {
    case 'A':
        return QStringLiteral("allowed");
    case 'D':
        return QStringLiteral("disallowed");
    case 'W':
        return QStringLiteral("allowedWithWildcard");
    default:
        // An unknown letter passes through as a one-character string, e.g. 'X' gives "X".
        // SubscriptionMode does not map that string back and answers it with 0.
        return QString(QLatin1Char(mode));
    }
}

// The comparison is exact and case-sensitive, so "Allowed" is not recognised.
inline char SubscriptionMode(const QString &name)
{
    if (name == QLatin1String("allowed"))
        return 'A';
    if (name == QLatin1String("disallowed"))
        return 'D';
    if (name == QLatin1String("allowedWithWildcard"))
        return 'W';
    // 0 means no known mode, for any name other than the three above.
    return 0;
}

} // namespace ConfigFields
