#!/usr/bin/env bash
# Runs one fuzz target for a while, from its checked-in seeds.
#   tools/fuzz-long.sh TARGET SECONDS [libFuzzer options...]
#   tools/fuzz-long.sh --list
# Builds the target in build-fuzz (clang, libFuzzer, address and undefined-
# behaviour checks) unless HALVO_FUZZ_NO_BUILD=1. The seeds in
# tests/fuzz/corpus/TARGET are only read; new inputs go to
# build-fuzz/corpus/TARGET, a failing input to build-fuzz/artifacts/, the
# run's output to build-fuzz/fuzz-TARGET.log. Ends with libFuzzer's status:
# 0 when nothing failed; on a failure the log's end is shown.
# Reproduce a failure: build-fuzz/tests/fuzz/TARGET build-fuzz/artifacts/FILE
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${HALVO_FUZZ_BUILD:-$ROOT/build-fuzz}

if [ "${1:-}" = "--list" ]; then
  ls "$ROOT/tests/fuzz/corpus"
  exit 0
fi
if [ $# -lt 2 ]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
TARGET=$1
SECONDS_TO_RUN=$2
shift 2
SEEDS=$ROOT/tests/fuzz/corpus/$TARGET
[ -d "$SEEDS" ] || { echo "no seeds for $TARGET in tests/fuzz/corpus"; exit 2; }

if [ "${HALVO_FUZZ_NO_BUILD:-0}" != 1 ]; then
  LAUNCHER=()
  if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
  fi
  cmake -S "$ROOT" -B "$BUILD" -G Ninja "${LAUNCHER[@]}" -DCMAKE_CXX_COMPILER=clang++ -DHALVO_BUILD_FUZZ=ON \
    -DHALVO_SANITIZE=fuzzer-no-link,address,undefined -DHALVO_BUILD_WIDGETS=OFF -DHALVO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD" -j "${JOBS:-$(nproc)}" --target "$TARGET"
fi

mkdir -p "$BUILD/corpus/$TARGET" "$BUILD/artifacts"
LOG=$BUILD/fuzz-$TARGET.log
if (cd "$BUILD" && UBSAN_OPTIONS=print_stacktrace=1 "./tests/fuzz/$TARGET" -max_total_time="$SECONDS_TO_RUN" \
  -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$TARGET-" "$@" \
  "corpus/$TARGET" "$SEEDS" </dev/null >"$LOG" 2>&1); then
  # The executions, the inputs kept so far and the coverage reached.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$LOG")
  kept=$(find "$BUILD/corpus/$TARGET" -type f | wc -l)
  cov=$(grep -E '^#[0-9]+' "$LOG" | tail -n1 | grep -oE 'cov: [0-9]+' || true)
  echo "$TARGET: $runs runs in $SECONDS_TO_RUN s, $kept inputs in build-fuzz/corpus/$TARGET, $cov"
else
  tail -n 60 "$LOG"
  echo "$TARGET failed; the input is in $BUILD/artifacts/"
  exit 1
fi
