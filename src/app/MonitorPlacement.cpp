/*
 * Computes where a monitor window goes next to the main window. Place first moves a copy of the
 * monitor rectangle to the side asked for, keeping its size. When an available area is given, it
 * then shrinks the copy to at most that area's size and clamps its position with Inside, so the
 * whole rectangle lies within the area.
 */
#include "app/MonitorPlacement.h"

#include <algorithm>

namespace MonitorPlacement {

namespace {

// The start of a span of the given length inside [first, first + room).
int Inside(int start, int length, int first, int room)
{
    // Clamps start into [first, first + room - length]; max keeps that top at or above first when
    // the span is longer than the room. Example: start 900, length 300, first 0, room 1000 gives
    // the range 0 to 700, so the result is 700.
    return std::clamp(start, first, first + std::max(0, room - length));
}

} // namespace

QRect Place(TCommandLineSwitches::MonitorPlacement side, const QRect &main, const QRect &monitor,
            const QRect &available)
{
    using Side = TCommandLineSwitches::MonitorPlacement;
    QRect placed = monitor;
    switch (side) {
    case Side::Right:
        placed.moveLeft(main.left() + main.width());
        break;
    case Side::Left:
        placed.moveLeft(main.left() - monitor.width());
        break;
    case Side::Below:
        placed.moveTop(main.top() + main.height());
        break;
    case Side::AsIs:
        break;
    }
    // An empty area skips the fitting, and the rectangle comes back only moved.
    if (available.isEmpty())
        return placed;
    // Shrinking first keeps room - length at zero or more in Inside, so each clamp range is never
    // reversed.
    placed.setWidth(std::min(placed.width(), available.width()));
    placed.setHeight(std::min(placed.height(), available.height()));
    placed.moveTo(Inside(placed.left(), placed.width(), available.left(), available.width()),
                  Inside(placed.top(), placed.height(), available.top(), available.height()));
    return placed;
}

} // namespace MonitorPlacement
