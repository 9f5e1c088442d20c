#!/usr/bin/env bash
# Measures the once-a-second cost of the real program under Xvfb with loopback traffic and the
# default theme, and, where conky is installed, that of a conky window drawing the same figures:
# instructions per update (callgrind, difference of a short and a long run), peak RSS, syncs and
# renames per hour, bytes written per hour to the Logs folder with a 20-year log, and the time
# from exec to start-up done. Prints one table. Before it, the logging service (meterlyn-service,
# no window) with loopback as the only logged adapter: instructions per second (the same
# difference of a short and a long run) and peak RSS, beside vnstatd where that is installed.
#
#   bench/measure.sh [--no-build] [--no-conky] [--no-vnstat] [--only-service]
#
# Durations (seconds) can be changed through the environment: SHORT_SECONDS (10),
# LONG_SECONDS (30), RSS_SECONDS (20), STRACE_SECONDS (100), STARTUP_RUNS (3); REPEATS (3) pairs
# of callgrind runs are made, and the median pair gives the instructions per update; as many
# single runs count what happens between 10 s and 30 s of each, free of start-up differences.
# Nothing else should run meanwhile: a busy machine changes what the program does in a second.
# Needs: Xvfb, valgrind, strace, python3; conky (Debian package conky-std) and vnstat for the
# comparisons.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"

build=1
args=()
for arg in "$@"; do
    case "$arg" in
    --no-build) build=0 ;;
    *) args+=("$arg") ;;
    esac
done

for tool in Xvfb valgrind strace python3; do
    command -v "$tool" >/dev/null || {
        echo "measure.sh: $tool is missing" >&2
        exit 1
    }
done

if [ "$build" = 1 ]; then
    (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j2 >/dev/null)
fi

exec python3 "$here/measure.py" --program "$root/build/release/src/meterlyn" \
    --service "$root/build/release/src/meterlyn-service" ${args[@]+"${args[@]}"}
