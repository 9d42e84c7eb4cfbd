/*
 * Turns the server's version text into feature switches. For first asks IsKnownVersion whether the
 * text parses as a revision code or marks a development build, and falls back to Oldest when it
 * does not. Otherwise it compares the text with each switch's revision threshold.
 */
#include "data/FeatureSwitches.h"

#include "data/VersionCodes.h"

bool TFeatureSwitches::IsKnownVersion(std::string_view versionText)
{
    if (VersionCodes::IsDevelopmentBuild(versionText))
        return true;
    // Parsing is the test: the extracted code is thrown away, and only an ENotAPcs failure counts
    // as unknown. Any other exception passes to the caller.
    try {
        VersionCodes::ExtractRevisionCode(versionText);
        return true;
    } catch (const ENotAPcs &) {
        return false;
    }
}

TFeatureSwitches TFeatureSwitches::Oldest()
{
    // Below every threshold.
    return For("PCS000");
}

TFeatureSwitches TFeatureSwitches::For(std::string_view versionText)
{
    using namespace VersionCodes;
    // Oldest calls For again with its own text, so that text must pass this check, or the two
    // would call each other without end.
    if (!IsKnownVersion(versionText))
        return Oldest();
    const auto atLeast
        = [versionText](std::string_view threshold) { return IsAtLeast(versionText, threshold); };
    TFeatureSwitches switches;
    switches.SystemAndTraceFiles = atLeast("03j");
    switches.MsfExtended = atLeast("03j");
    switches.PpToPpMessaging = atLeast("03j");
    switches.DevelopmentPage = IsDevelopmentBuild(versionText);
    switches.SaveStatisticsGetsFiles = atLeast("03n");
    switches.SaveStatisticsAsText = IsBelow(versionText, "03n");
    switches.CallBlock = atLeast("03n");
    switches.RingingMode = atLeast("03n");
    switches.ClipPresentation = atLeast("04g");
    switches.MediaResourcesPage = atLeast("04_");
    switches.Sip = atLeast("04_");
    switches.SubscriptionsWildcard = atLeast("04c");
    switches.LoadRfpFlash = atLeast("04c");
    switches.LdapPhonebook = atLeast("04g");
    switches.CallForwarding = atLeast("04g");
    switches.ExtendedDialogs = atLeast("04g");
    return switches;
}
