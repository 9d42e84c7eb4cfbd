#!/usr/bin/env bash
# What "./halvo.sh run" shows: halvo-cli, the headless front end, against the
# built-in simulator over Telnet on the loopback address. The windows come later.
set -uo pipefail
BUILD=${1:-build}
SIM="$BUILD/sim/halvo-sim"
CLI="$BUILD/src/cli/halvo-cli"

cat <<TXT
Halvo's windows do not exist yet; the same core already runs headless.
This starts the simulator (halvo-sim) and drives it with halvo-cli: log in,
communication test, read the date and time, then a short traffic monitor.
TXT

OUT=$(mktemp)
trap 'kill "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; rm -f "$OUT"' EXIT
# The simulator's password comes from the environment, never the command line.
HALVO_SIM_PASSWORD=halvo "$SIM" --tcp 0 >"$OUT" 2>/dev/null &
SIM_PID=$!
for _ in $(seq 50); do
  grep -q '^listening: ' "$OUT" && break
  sleep 0.1
done
ADDR=$(sed -n 's/^listening: //p' "$OUT")
[ -n "$ADDR" ] || { echo "halvo-sim did not start"; exit 1; }
echo "halvo-sim listens on $ADDR (password \"halvo\")."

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
step "A wrong password" datetime --verbose --password-file /dev/null
