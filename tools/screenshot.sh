#!/usr/bin/env bash
# Takes the picture of the main window in the docs: the real halvo on a
# virtual X display (Xvfb), logged in to halvo-sim through the demo's
# connection; then the pictures of the pages and dialogs (docs/windows.md). Needs xvfb, xdotool and scrot (./halvo.sh installs them).
#   tools/screenshot.sh [BUILD_FOLDER] [OUTPUT_PNG]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
OUTPUT=$(realpath -m "${2:-$ROOT/docs/images/main-window.png}")
SCREEN=1280x1024x24
PASSWORD=halvo # the simulator's default
SETTLE_SECONDS=4

if [ -z "${HALVO_SCREENSHOT_DISPLAY:-}" ]; then
  HALVO_SCREENSHOT_DISPLAY=1 exec xvfb-run -a -s "-screen 0 $SCREEN" "$0" "$BUILD" "$OUTPUT"
fi

. "$ROOT/tools/sim-lib.sh"
LOG=$(mktemp)
HALVO_PID=
finish() {
  set +e
  [ -n "$HALVO_PID" ] && kill "$HALVO_PID" 2>/dev/null && wait "$HALVO_PID" 2>/dev/null
  stop_sim
  remove_demo_data
  rm -f "$LOG"
}
trap finish EXIT
fail() {
  echo "screenshot: $1" >&2
  tail -n 20 "$LOG" >&2
  exit 1
}
window() { # title pattern; waits at most 20 s for the visible window
  timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

start_sim "$BUILD"
make_demo_data "$SIM_ADDR"
QT_QPA_PLATFORM=xcb "$BUILD/src/app/halvo" -ss >"$LOG" 2>&1 &
HALVO_PID=$!

PROMPT=$(window '^Password$') || fail "no password dialog"
xdotool windowfocus --sync "$PROMPT"
xdotool type --delay 30 "$PASSWORD"
xdotool key Return
# Login, communication test and the first answers.
sleep "$SETTLE_SECONDS"
MAIN=$(window '^Halvo \(Demo\)$') || fail "no main window"
# The Trace page, next to System Configuration, shows the login.
xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+Tab
sleep 1
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
mkdir -p "$(dirname "$OUTPUT")"
scrot --overwrite --autoselect "$X,$Y,$WIDTH,$HEIGHT" "$OUTPUT"
echo "saved $OUTPUT (${WIDTH}x$HEIGHT)"
# The pages and dialogs, each filled from the simulator's handlers.
"$BUILD/tests/pages/halvo_page_screenshots" "$(dirname "$OUTPUT")"
