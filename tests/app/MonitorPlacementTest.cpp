/*
 * Checks MonitorPlacement::Place, which takes a side, the main window's rectangle, the monitor
 * window's rectangle and the screen's available area, and returns where the monitor window goes.
 * The cases show the window set against the chosen side of the main window with its other
 * coordinate kept, then pushed back inside the available area, and shrunk to that area when it is
 * larger.
 */
#include "app/MonitorPlacement.h"

#include <gtest/gtest.h>

namespace {

using Side = TCommandLineSwitches::MonitorPlacement;

struct PlacementCase
{
    const char *name;
    Side side;
    QRect main;
    QRect monitor;
    QRect expected;
};

// A 1280 x 1024 screen whose task bar takes the bottom 40 pixels.
const QRect Available(0, 0, 1280, 984);

TEST(MonitorPlacementTest, BesideTheMainWindowAsFarAsTheScreenAllows)
{
    // Worked numbers: a 900-wide window at x 190 ends at 1090, so a 700-wide monitor to its right
    // would reach 1790 and is moved to 1280 - 700 = 580; below a window ending at 900 the monitor
    // would reach 1300, so y becomes 984 - 400 = 584.
    const PlacementCase cases[] = {
        {"right, with room", Side::Right, {0, 100, 500, 600}, {0, 50, 700, 400}, {500, 50, 700, 400}},
        {"right of a centred window: against the screen's right edge",
         Side::Right,
         {190, 212, 900, 600},
         {0, 0, 700, 400},
         {580, 0, 700, 400}},
        {"left, with room", Side::Left, {800, 100, 400, 600}, {0, 50, 700, 400}, {100, 50, 700, 400}},
        {"left of a window at the edge",
         Side::Left,
         {100, 100, 900, 600},
         {0, 50, 700, 400},
         {0, 50, 700, 400}},
        {"below, with room", Side::Below, {100, 0, 900, 500}, {30, 0, 700, 400}, {30, 500, 700, 400}},
        {"below, above the task bar",
         Side::Below,
         {100, 300, 900, 600},
         {30, 0, 700, 400},
         {30, 584, 700, 400}},
        {"larger than the screen: shrunk",
         Side::Right,
         {0, 0, 900, 600},
         {0, 0, 1500, 1200},
         {0, 0, 1280, 984}},
        {"as is, off the screen: brought back",
         Side::AsIs,
         {0, 0, 900, 600},
         {-300, 2000, 700, 400},
         {0, 584, 700, 400}},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MonitorPlacement::Place(c.side, c.main, c.monitor, Available), c.expected);
    }
}

TEST(MonitorPlacementTest, ScreenNotAtTheOrigin)
{
    // A second screen right of the first.
    const QRect second(1280, 0, 1920, 1040);
    // The clamp uses the given area's own left edge: 1300 - 700 = 600 becomes 1280, while to the
    // right 2200 + 700 = 2900 fits below 3200 and stays.
    EXPECT_EQ(MonitorPlacement::Place(Side::Left, {1300, 100, 900, 600}, {0, 0, 700, 400}, second),
              QRect(1280, 0, 700, 400));
    EXPECT_EQ(MonitorPlacement::Place(Side::Right, {1300, 100, 900, 600}, {0, 0, 700, 400}, second),
              QRect(2200, 0, 700, 400));
}

} // namespace
