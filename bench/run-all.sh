#!/bin/sh
# Runs every benchmark once, one after the other, from a build folder:
#   bench/run-all.sh [BUILD_DIR]      (default: build)
# Each prints its figures against a floor taken in the same run. The load
# average comes first: figures from a busy machine are not comparable.
set -u
build=${1:-build}
cd "$build/bench" || exit 2
echo "load: $(uptime)"
failed=0
for bench in bench_round_trip bench_user_read bench_backup_restore bench_flash_load bench_serial_link \
    bench_window bench_serial_monitor bench_ext_string_grid bench_user_sort; do
    if [ ! -x "./$bench" ]; then
        echo "$bench: not built"
        failed=1
        continue
    fi
    echo "== $bench"
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "./$bench" || failed=1
done
echo "load: $(uptime)"
exit $failed
