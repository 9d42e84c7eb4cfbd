#include "foundation/Translation.h"
#include "foundation/NumberConverting.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

// The German catalogue is compiled by the build; the test finds it through
// HALVO_LOCALEDIR, which CTest sets to the build tree's locale folder.
class TranslationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("LANGUAGE", "de", 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        Translation::InitTranslation();
        std::setlocale(LC_ALL, "C.UTF-8");
    }
};

TEST_F(TranslationTest, TranslatedTextIsFound)
{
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
    EXPECT_EQ(TrDomain(Translation::SerialMonitorDomain, "Follow"), QStringLiteral("Follow"));
}

} // namespace
