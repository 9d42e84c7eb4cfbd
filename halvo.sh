#!/usr/bin/env bash
# Sets up, builds and runs Halvo on Debian 12.
#   ./halvo.sh run    install what is missing, build, and run the tool against the built-in simulator
#                     (halvo's window with a display, halvo-cli without; extra arguments go to halvo)
#   ./halvo.sh test   install what is missing, build, and run every test (plus the sanitizer build)
#   ./halvo.sh build  install what is missing and build
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-serialport-dev qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev
  libtelnet-dev gettext
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  socat xvfb xauth
  dpkg-dev desktop-file-utils # the .deb and its test
  xdotool scrot # tools/screenshot.sh only
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# ccache, when present, makes repeated builds (and the three test builds of
# the same sources) cheap; paths under the checkout are hashed relatively, so
# another clone shares the cache.
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
fi

configure() { # dir, extra cmake args...
  local dir=$1
  shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "${LAUNCHER[@]}" "$@" >/dev/null
}

configure_and_build() { # dir, extra cmake args...
  configure "$@"
  cmake --build "$1" -j "$JOBS"
}

run_tests() { # dir, extra ctest args...
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure --timeout 300 -j "$JOBS" "$@")
}

case "${1:-}" in
  build)
    install_packages
    configure_and_build build
    ;;
  run)
    install_packages
    configure_and_build build
    exec "$ROOT/tools/window-demo.sh" "$ROOT/build" "${@:2}"
    ;;
  test)
    install_packages
    # Address and undefined-behaviour sanitizers over the core tests first.
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DHALVO_SANITIZE=address,undefined \
      -DHALVO_BUILD_WIDGETS=OFF -DHALVO_BUILD_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
    # Thread sanitizer over the threaded link and job tests and a few tests
    # that drive the window through jobs (those labelled tsan).
    cmake -S "$ROOT" -B build-tsan -G Ninja "${LAUNCHER[@]}" -DCMAKE_BUILD_TYPE=Debug -DHALVO_SANITIZE=thread \
      -DHALVO_BUILD_WIDGETS=ON -DHALVO_BUILD_BENCH=OFF >/dev/null
    cmake --build build-tsan -j "$JOBS" --target halvo_tsan_tests
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$ROOT/tools/tsan.supp" \
      run_tests build-tsan -L tsan
    # A brief libFuzzer run of every fuzz target (clang, instrumented
    # libraries), 9 s each from its checked-in seeds, so the ten take under
    # two minutes with their start-up; new inputs go to
    # build-fuzz/corpus/<target>. The seed is fixed, so a red run can be
    # repeated; tools/fuzz-long.sh runs one for longer with a fresh seed.
    cmake -S "$ROOT" -B build-fuzz -G Ninja "${LAUNCHER[@]}" -DCMAKE_CXX_COMPILER=clang++ -DHALVO_BUILD_FUZZ=ON \
      -DHALVO_SANITIZE=fuzzer-no-link,address,undefined -DHALVO_BUILD_WIDGETS=OFF -DHALVO_BUILD_BENCH=OFF >/dev/null
    cmake --build build-fuzz -j "$JOBS" --target halvo_fuzz_targets
    while read -r target; do
      HALVO_FUZZ_NO_BUILD=1 "$ROOT/tools/fuzz-long.sh" "$target" 9 -seed=1
    done <build-fuzz/fuzz-targets.txt
    # The full build last, so the run ends with CTest's summary. Every package
    # it found must be one the list installs, or a fresh machine fails.
    configure build
    "$ROOT/tools/check-packages.py" build "${PACKAGES[@]}"
    cmake --build build -j "$JOBS"
    run_tests build
    ;;
  *)
    sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
