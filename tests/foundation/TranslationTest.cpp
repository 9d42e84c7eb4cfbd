/*
 * These tests check that Tr finds a phrase's German text from the compiled catalogue. The
 * NumberConverting error messages translate only their phrase. A phrase with no translation, in
 * any domain, comes back unchanged.
 */
#include "foundation/Translation.h"
#include "foundation/NumberConverting.h"
#include "UseLanguage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

// The German catalogue is compiled by the build.
class TranslationTest : public ::testing::Test
{
protected:
    // The language is set to German before each test.
    void SetUp() override { UseLanguage("de"); }
};

TEST_F(TranslationTest, TranslatedTextIsFound)
{
    // The expected text holds a non-ASCII letter, so it is built from UTF-8.
    EXPECT_EQ(Tr("is not a valid Hex value"), QString::fromUtf8("ist kein gültiger Hex-Wert"));
    try {
        NumberConverting::ByteDecToByteBCD(123);
        FAIL();
    } catch (const ENumberConvertingError &e) {
        // Only the phrase is translated, not the frame around it.
        EXPECT_STREQ(e.what(),
                     "\"123 Dec\" kann nicht in BCD umgewandelt werden !\r\r"
                     "Unit: NumberConverting\rFunction: ByteDecToByteBCD(Dec: byte): byte");
    }
}

TEST_F(TranslationTest, UntranslatedTextComesBackAsWritten)
{
    EXPECT_EQ(Tr("A text nobody translated"), QStringLiteral("A text nobody translated"));
    // A named domain falls back to the source text in the same way.
    EXPECT_EQ(TrDomain(Translation::SerialMonitorDomain, "Follow"), QStringLiteral("Follow"));
}

} // namespace
