#!/usr/bin/env bash
# Runs korvanta_process_bench on an X server of its own: Xvfb on display :N (first
# argument, default 99) with a window manager, both ended afterwards.
#
#   bench/process_bench.sh [display-number] [startup|list|memory|all] [runs]
#
# It installs what it needs and builds the benchmark into ./build-bench (or BUILD_DIR),
# unless $KORVANTA_PROCESS_BENCH names one already built.
set -euo pipefail
cd "$(dirname "$0")/.."
number="${1:-99}"
shift || true
bench="${KORVANTA_PROCESS_BENCH:-}"
if [ -z "$bench" ]; then
  # The XTest and Damage headers, the virtual X server and its probe: the benchmark's alone.
  bash scripts/setup.sh --with libxtst-dev libxdamage-dev xvfb x11-utils
  build="${BUILD_DIR:-build-bench}"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANTA_WERROR=ON -DKORVANTA_BENCH=ON >/dev/null
  cmake --build "$build" --target korvanta_process_bench -j"${JOBS:-4}"
  bench="$build/bench/korvanta_process_bench"
fi

Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$number"
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
fi
"$bench" "$@"
