#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks optimised and runs every
# one of them; then prints each figure beside its baseline from the same run.
set -euo pipefail
cd "$(dirname "$0")/.."

# The all-day benchmark counts with perf, and minimises its windows through
# a window manager on an X server of its own; the start-up benchmark shows
# its first windows there too.
scripts/install-deps.sh python3 linux-perf openbox
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARLOWEN_BUILD_TESTS=OFF
cmake --build build-release
out=$(mktemp -d)

# Runs a command on a desktop of its own, as the program runs at a user's:
# Xvfb on a free display, openbox managing its windows, a private session
# bus; nothing of the user's display or session is touched.
on_private_desktop() {
    local display status=0
    coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x800x24 2>/dev/null; }
    local xvfb=$XVFB_PID
    read -r -t 10 -u "${XVFB[0]}" display || { echo "Xvfb did not start" >&2; return 1; }
    # Programs start once the window manager manages windows: a window
    # mapped while it starts up may never be shown.
    local ready
    ready=$(mktemp -u)
    DISPLAY=":$display" openbox --startup "touch $ready" >/dev/null 2>&1 &
    local wm=$!
    for _ in $(seq 100); do [[ -e $ready ]] && break; sleep 0.1; done
    rm -f "$ready"
    DISPLAY=":$display" dbus-run-session -- "$@" || status=$?
    kill "$wm" "$xvfb"
    wait "$wm" "$xvfb" 2>/dev/null || true
    return "$status"
}

for bench in build-release/bench/bench_*; do
    [[ -f $bench && -x $bench ]] || continue
    echo "running $(basename "$bench")"
    arguments=(--benchmark_out="$out/$(basename "$bench").json" --benchmark_out_format=json
               --benchmark_min_time=0.5)
    if [[ $(basename "$bench") == bench_allday || $(basename "$bench") == bench_startup ]]; then
        on_private_desktop "$bench" "${arguments[@]}" >/dev/null
    else
        "$bench" "${arguments[@]}" >/dev/null
    fi
done
echo
python3 scripts/bench-report.py "$out"/*.json
rm -rf "$out"
