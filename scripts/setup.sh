#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when missing.
#
#   setup.sh           what the program needs to be built (its test programs included)
#                      and run: the run and build commands use this
#   setup.sh --tests   that, and what only the test run needs besides: the PDF and zip
#                      tools that read the program's output, mdb-export that the old
#                      engine's files are checked against, and the office suite's
#                      spreadsheet and word processor (without their recommendations)
#                      that open the exported files: the test command uses this
#   setup.sh --with P… what the program needs, and the packages named besides (a
#                      benchmark's own: bench/display_bench.sh)
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev qt6-translations-l10n
  libgl-dev libqt6opengl6-dev libxkbcommon-dev libvulkan-dev
  libsqlite3-dev libsqlitecpp-dev sqlite3
  libxlsxwriter-dev libzip-dev
  mdbtools-dev libmdb3 libwmf-dev libwmf-0.2-7 fonts-urw-base35 libemf2svg-dev libemf2svg1
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core
)

test_packages=(
  poppler-utils unzip mdbtools
  libreoffice-calc-nogui libreoffice-writer-nogui
)

case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  --with) packages+=("${@:2}") ;;
  *) echo "usage: $0 [--tests | --with package...]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
