/*
 * Checks TCommandLineSwitches::Parse against a table of argument lists, each giving the expected
 * value of every flag and of the monitor placement. A separate test checks that help and version
 * are recognised only as double-dash long options.
 */
#include "app/CommandLineSwitches.h"

#include <gtest/gtest.h>

namespace {

using Placement = TCommandLineSwitches::MonitorPlacement;

// One row of the table: the test name, the arguments handed to Parse, and the expected value of
// each field of the result.
struct SwitchCase
{
    const char *name;
    QStringList arguments;
    bool serialMonitor;
    bool serialTrace;
    bool nduMonitor;
    Placement placement;
    bool skipWelcome;
    bool haltOnClose;
    bool debug;
};

class SwitchTable : public ::testing::TestWithParam<SwitchCase>
{
};

// Every field is compared for each row. Help and Version are expected false throughout, since no
// row contains --help or --version.
TEST_P(SwitchTable, Recognised)
{
    const SwitchCase &c = GetParam();
    const TCommandLineSwitches s = TCommandLineSwitches::Parse(c.arguments);
    EXPECT_EQ(s.SerialMonitor, c.serialMonitor);
    EXPECT_EQ(s.SerialTrace, c.serialTrace);
    EXPECT_EQ(s.NduMonitor, c.nduMonitor);
    EXPECT_EQ(s.Placement, c.placement);
    EXPECT_EQ(s.SkipWelcome, c.skipWelcome);
    EXPECT_EQ(s.HaltOnClose, c.haltOnClose);
    EXPECT_EQ(s.Debug, c.debug);
    EXPECT_FALSE(s.Help);
    EXPECT_FALSE(s.Version);
}

// The "anywhere" row shows that switches are found among other arguments, which are ignored. The
// placement rows expect Right whenever -mr is present, and Left over Below.
const SwitchCase Cases[] = {
    {"none", {}, false, false, false, Placement::AsIs, false, false, false},
    {"dash", {"-sm"}, true, false, false, Placement::AsIs, false, false, false},
    {"slash", {"/nm"}, false, false, true, Placement::AsIs, false, false, false},
    {"case_ignored",
     {"-SST", "/Ss", "-HoC", "/DEBUG"},
     false,
     true,
     false,
     Placement::AsIs,
     true,
     true,
     true},
    {"anywhere",
     {"connection.cc", "-ss", "extra", "/sm"},
     true,
     false,
     false,
     Placement::AsIs,
     true,
     false,
     false},
    {"right_wins", {"-mb", "-ml", "-mr"}, false, false, false, Placement::Right, false, false, false},
    {"left_before_below", {"/mb", "/ml"}, false, false, false, Placement::Left, false, false, false},
    {"below_alone", {"-MB"}, false, false, false, Placement::Below, false, false, false},
    // Not introduced by - or /, longer or shorter names, a path that ends in a name.
    {"not_switches",
     {"sm", "--sm", "-smx", "-s", "/dev/sm", "-"},
     false,
     false,
     false,
     Placement::AsIs,
     false,
     false,
     false},
};

// The name field becomes the test's suffix, so each name must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Switches, SwitchTable, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CommandLineSwitches, HelpAndVersionAreLongOptions)
{
    // Only the two-dash forms set Help or Version; -help and /version, written with the
    // single-switch prefixes, set neither.
    EXPECT_TRUE(TCommandLineSwitches::Parse({"--help"}).Help);
    EXPECT_TRUE(TCommandLineSwitches::Parse({"-sm", "--version"}).Version);
    EXPECT_FALSE(TCommandLineSwitches::Parse({"-help", "/version"}).Help);
    EXPECT_FALSE(TCommandLineSwitches::Parse({"-help", "/version"}).Version);
}

} // namespace
