#!/usr/bin/env bash
# Runs korvanta_process_bench on an X server of its own: Xvfb on display :N (first
# argument, default 99) with a window manager, both ended afterwards.
#
#   bench/process_bench.sh [display-number] [startup|list|memory|all] [runs]
#
# The benchmark is looked for in build/bench (configure with -DKORVANTA_BENCH=ON) or at
# $KORVANTA_PROCESS_BENCH.
set -euo pipefail
cd "$(dirname "$0")/.."
number="${1:-99}"
shift || true
bench="${KORVANTA_PROCESS_BENCH:-build/bench/korvanta_process_bench}"
[ -x "$bench" ] || { echo "no $bench: build with -DKORVANTA_BENCH=ON" >&2; exit 2; }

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
