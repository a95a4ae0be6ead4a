#!/usr/bin/env bash
# Runs korvanta_display_bench on an X server of its own: installs what the benchmark
# alone needs (the XTest and Damage headers, the virtual X server), builds it into
# ./build-bench (or the folder named by BUILD_DIR), starts Xvfb with a window manager
# when one is installed, and stops them when done.
#
#   bench/display_bench.sh [options of korvanta_display_bench]
#
# DISPLAY_NUMBER picks the display (default: the first free one from :90).
set -euo pipefail
cd "$(dirname "$0")/.."

# The XTest and Damage headers and the virtual X server: the benchmark's alone.
bash scripts/setup.sh --with libxtst-dev libxdamage-dev xvfb

build="${BUILD_DIR:-build-bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANTA_WERROR=ON -DKORVANTA_BENCH=ON >/dev/null
cmake --build "$build" --target korvanta_display_bench -j"${JOBS:-4}"

number="${DISPLAY_NUMBER:-}"
if [ -z "$number" ]; then
  number=90
  while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do number=$((number + 1)); done
fi

pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${number}" ] && break
  sleep 0.1
done
export DISPLAY=":$number"
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
fi

"$build/bench/korvanta_display_bench" "$@"
