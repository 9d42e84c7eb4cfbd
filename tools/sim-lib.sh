# Shared by the demo and screenshot scripts (sourced, not run).

# Starts halvo-sim over Telnet on a free loopback port with its default
# password. Sets SIM_PID, SIM_ADDR (host:port) and SIM_OUT (its output file).
start_sim() { # build folder
  SIM_OUT=$(mktemp)
  env -u HALVO_SIM_PASSWORD "$1/sim/halvo-sim" --tcp 0 >"$SIM_OUT" 2>/dev/null &
  SIM_PID=$!
  for _ in $(seq 50); do
    grep -q '^login password: ' "$SIM_OUT" && break
    sleep 0.1
  done
  SIM_ADDR=$(sed -n 's/^listening: //p' "$SIM_OUT")
  [ -n "$SIM_ADDR" ] || { echo "halvo-sim did not start"; return 1; }
}

stop_sim() {
  [ -n "${SIM_PID:-}" ] && kill "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null
  rm -f "${SIM_OUT:-}"
  SIM_PID=
}

# A throwaway data folder, so the user's own settings stay untouched: the
# connection file holds a Telnet connection "Demo" to the simulator and the
# settings file chooses it. Sets DEMO_HOME and exports XDG_DATA_HOME.
make_demo_data() { # host:port
  DEMO_HOME=$(mktemp -d)
  local folder="$DEMO_HOME/Halvo"
  mkdir -p "$folder"
  printf 'NAME=Demo; CT=TELNET; IP=%s; PORT=%s; \r\n' "${1%:*}" "${1##*:}" \
    >"$folder/Communications Configuration.cc"
  printf '[USER]\nConnection Name=Demo\n' >"$folder/halvo.ini"
  export XDG_DATA_HOME=$DEMO_HOME
}

remove_demo_data() {
  [ -n "${DEMO_HOME:-}" ] && rm -rf "$DEMO_HOME"
  DEMO_HOME=
}

has_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]
}
