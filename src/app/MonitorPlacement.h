#pragma once

#include "app/CommandLineSwitches.h"

#include <QRect>

// Where the monitor windows go beside the main window.
namespace MonitorPlacement {

// The monitor's geometry for the side asked for (right: left = main right
// edge; left: right edge = main left edge; below: top = main bottom edge),
// then moved and, only when larger, shrunk so that it lies inside the
// available screen area. AsIs only keeps it inside.
QRect Place(TCommandLineSwitches::MonitorPlacement side, const QRect &main, const QRect &monitor,
            const QRect &available);

} // namespace MonitorPlacement
