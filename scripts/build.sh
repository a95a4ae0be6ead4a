#!/usr/bin/env bash
# Configures and builds into ./build (after installing what is missing).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANTA_WERROR=ON "$@"
cmake --build build -j"$(nproc)"
