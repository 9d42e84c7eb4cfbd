#!/usr/bin/env bash
# halvo-cli, the headless front end, against the built-in simulator over
# Telnet on the loopback address ("./halvo.sh run" shows it without a display).
set -uo pipefail
BUILD=${1:-build}
CLI="$BUILD/src/cli/halvo-cli"
. "$(dirname "$0")/sim-lib.sh"

cat <<TXT
This starts the simulator (halvo-sim) and drives it with halvo-cli: log in,
communication test, read the date and time, then a short traffic monitor.
TXT

WRONG=$(mktemp)
echo "not-the-password" >"$WRONG"
trap 'stop_sim; rm -f "$WRONG"' EXIT
start_sim "$BUILD" || exit 1
ADDR=$SIM_ADDR
sed 's/^/halvo-sim: /' "$SIM_OUT"

step() { # title, halvo-cli arguments...
  local title=$1
  shift
  echo
  echo "== $title"
  echo "\$ halvo-cli --telnet $ADDR $*"
  HALVO_PASSWORD=halvo "$CLI" --telnet "$ADDR" "$@"
  echo "(exit code $?; see halvo-cli --help)"
}

step "Log in, communication test, read the date and time" --verbose datetime
step "The same as JSON" --json datetime
step "Three seconds of traffic, decoded; the password is masked" monitor --duration 3
step "A wrong password" datetime --verbose --password-file "$WRONG"
