#pragma once

#include <string_view>

// What the connected server's software supports, decided from the version
// text of its flash software (shelf 1) by fixed revision thresholds. The
// main window switches its menus, pages and dialog fields with these.
struct TFeatureSwitches
{
    // 03j: "Get system, configuration and trace files" and its terminate.
    bool SystemAndTraceFiles = true;
    // 03j: the MSF extended page's controls and receiver type.
    bool MsfExtended = true;
    // 03j: "Settings" > "PP to PP messaging", its state requested.
    bool PpToPpMessaging = true;
    // A development build: the development page.
    bool DevelopmentPage = true;
    // 03n: saving configuration statistics gets the server's files instead
    // of writing the text report.
    bool SaveStatisticsGetsFiles = true;
    // Below 03n: the two text report actions.
    bool SaveStatisticsAsText = true;
    // 03n: "Settings" > "Call Block", its setting requested.
    bool CallBlock = true;
    // 03n: the ringing mode action.
    bool RingingMode = true;
    // 04g: the CLIP presentation action.
    bool ClipPresentation = true;
    // 04_: the media resources statistics page.
    bool MediaResourcesPage = true;
    // 04_: the SIP page and the SIP fields of the IP and user dialogs.
    bool Sip = true;
    // 04c: subscriptions allowed with wildcard.
    bool SubscriptionsWildcard = true;
    // 04c: the RFP software update.
    bool LoadRfpFlash = true;
    // 04g: the LDAP phone book page.
    bool LdapPhonebook = true;
    // 04g: call forwarding and feature code controls.
    bool CallForwarding = true;
    // 04g: the extended date and time (with NTP) and IP dialogs.
    bool ExtendedDialogs = true;

    // A development build gets everything. Any other text that is not a
    // revision code (none read, garbled) gets the oldest software's set
    // rather than everything.
    static TFeatureSwitches For(std::string_view versionText);
    static TFeatureSwitches Oldest();
    // The text is a revision code or marks a development build.
    static bool IsKnownVersion(std::string_view versionText);
    bool operator==(const TFeatureSwitches &) const = default;
};
