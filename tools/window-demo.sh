#!/usr/bin/env bash
# What "./halvo.sh run" shows: halvo, the windows, logging in to the built-in
# simulator over Telnet on the loopback address with a ready-made connection
# "Demo". Without a display it runs the headless demo (tools/demo.sh) instead.
set -uo pipefail
TOOLS=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-build}
shift || true
HALVO="$BUILD/src/app/halvo"
. "$TOOLS/sim-lib.sh"

if ! has_display; then
  cat <<TXT
There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so
halvo's window cannot open. To run it on a virtual X display:
    xvfb-run -a -s "-screen 0 1280x1024x24" ./halvo.sh run
(nothing to look at there; end it with Ctrl-C), or take a picture of it
logged in with tools/screenshot.sh. Here is the same core, headless:

TXT
  exec "$TOOLS/demo.sh" "$BUILD"
fi
if [ ! -x "$HALVO" ]; then
  echo "$HALVO is not built; here is the same core, headless:"
  exec "$TOOLS/demo.sh" "$BUILD"
fi

trap 'stop_sim; remove_demo_data' EXIT
start_sim "$BUILD" || exit 1
sed 's/^/halvo-sim: /' "$SIM_OUT"
make_demo_data "$SIM_ADDR"
cat <<TXT
Starting halvo with the connection "Demo" (Telnet to $SIM_ADDR), its settings
in a throwaway folder. When it asks for the password, type: halvo
Closing the window also stops the simulator.
TXT
# -ss: straight to the connection, without the welcome window.
"$HALVO" -ss "$@"
