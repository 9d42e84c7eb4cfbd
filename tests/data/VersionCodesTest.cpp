/*
 * Checks how the server's version texts turn into revision codes, threshold comparisons and
 * feature switches. Codes are cut from PCS texts and compared with thresholds. A development build
 * passes every comparison in both directions, and a text that is no version gets the oldest
 * software's switches.
 */
#include "data/VersionCodes.h"
#include "data/FeatureSwitches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VersionCodes;

TEST(VersionCodes, RevisionCodeIsTrimmedLowerCasedAndAtMostThreeCharacters)
{
    // The text is trimmed, its PCS prefix dropped, the rest lower-cased and cut to three
    // characters, so "PCS4" gives just "4".
    EXPECT_EQ(ExtractRevisionCode(" pcs04G "), "04g");
    EXPECT_EQ(ExtractRevisionCode("PCS4"), "4");
    EXPECT_EQ(ExtractRevisionCode("PCS04GX"), "04g");
    // A text without the PCS prefix, the empty one included, throws ENotAPcs instead of giving a
    // code.
    EXPECT_THROW(ExtractRevisionCode("trunk_build_17"), ENotAPcs);
    EXPECT_THROW(ExtractRevisionCode(""), ENotAPcs);
}

TEST(VersionCodes, ThresholdsCompareOrdinally)
{
    struct Case
    {
        const char *text;
        const char *threshold;
        bool atLeast;
    };
    // Codes are lower-cased before they are compared, so a letter sorts after '_' and a digit
    // before it. "4" beats "04g" at its first character, and "04" falls short of "04g" because it
    // is only its prefix.
    const std::vector<Case> cases {
        {"PCS03K", "03j", true},  {"PCS03K", "03n", false}, {"PCS04A", "04_", true}, {"PCS04A", "04c", false},
        {"PCS040", "04_", false}, {"PCS049", "04_", false}, {"PCS04Z", "04_", true}, {"PCS4", "04g", true},
        {"PCS04G", "04g", true},  {"PCS04", "04g", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsAtLeast(c.text, c.threshold), c.atLeast) << c.text << " " << c.threshold;
        // For every case, IsBelow gives the opposite of IsAtLeast.
        EXPECT_EQ(IsBelow(c.text, c.threshold), !c.atLeast) << c.text << " " << c.threshold;
    }
}

TEST(VersionCodes, ADevelopmentBuildPassesEveryTest)
{
    EXPECT_TRUE(IsDevelopmentBuild("Trunk_build_17"));
    EXPECT_FALSE(IsDevelopmentBuild("PCS04G"));
    // A development build is at least "zzz" and also below "000", so any check on a version passes
    // for it.
    EXPECT_TRUE(IsAtLeast("trunk_build_17", "zzz"));
    EXPECT_TRUE(IsBelow("trunk_build_17", "000"));

    // Even the switch that only older servers get.
    const auto switches = TFeatureSwitches::For("trunk_build_17");
    // A development build gets default-constructed switches.
    EXPECT_EQ(switches, TFeatureSwitches {});
}

TEST(VersionCodes, TextsThatAreNoVersionGetTheOldestSoftwaresFunctions)
{
    // The texts are empty, blank, and version-like text without the PCS form.
    for (const char *text : {"", "   ", "V2.1", "unknown"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TFeatureSwitches::IsKnownVersion(text));
        const auto switches = TFeatureSwitches::For(text);
        // Oldest() has Sip, the system and trace files and the development page turned off, and
        // saving statistics as text turned on.
        EXPECT_EQ(switches, TFeatureSwitches::Oldest());
        EXPECT_FALSE(switches.Sip);
        EXPECT_FALSE(switches.SystemAndTraceFiles);
        EXPECT_FALSE(switches.DevelopmentPage);
        EXPECT_TRUE(switches.SaveStatisticsAsText);
    }
    EXPECT_TRUE(TFeatureSwitches::IsKnownVersion("PCS04G"));
    EXPECT_TRUE(TFeatureSwitches::IsKnownVersion("trunk_build_17"));
}

TEST(VersionCodes, FeatureSwitchesFollowTheThresholds)
{
    const auto old = TFeatureSwitches::For("PCS03K");
    EXPECT_TRUE(old.SystemAndTraceFiles);
    EXPECT_TRUE(old.SaveStatisticsAsText);
    EXPECT_FALSE(old.SaveStatisticsGetsFiles);
    EXPECT_FALSE(old.CallBlock);
    EXPECT_FALSE(old.Sip);
    EXPECT_FALSE(old.DevelopmentPage);

    const auto sip = TFeatureSwitches::For("PCS04A");
    EXPECT_TRUE(sip.Sip);
    EXPECT_TRUE(sip.MediaResourcesPage);
    // Saving statistics as text is on for PCS03K and off from PCS04A on.
    EXPECT_FALSE(sip.SaveStatisticsAsText);
    EXPECT_FALSE(sip.LoadRfpFlash);
    EXPECT_FALSE(sip.LdapPhonebook);

    const auto current = TFeatureSwitches::For("PCS04G");
    // PCS04G is the first of these three to get the RFP flash loading and the LDAP phonebook.
    EXPECT_TRUE(current.LoadRfpFlash);
    EXPECT_TRUE(current.LdapPhonebook);
    EXPECT_TRUE(current.ExtendedDialogs);
    EXPECT_FALSE(current.DevelopmentPage);
}
