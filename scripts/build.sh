#!/usr/bin/env bash
# Configures and builds into a build folder: build.sh [release|sanitize] [target...]
# (every target without any named).
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-release}"
[ $# -gt 0 ] && shift
case "$kind" in
  release)  dir=build/release;  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRA_SANITIZE=OFF) ;;
  sanitize) dir=build/sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DVELTRA_SANITIZE=ON) ;;
  *) echo "usage: $0 [release|sanitize] [target...]" >&2; exit 2 ;;
esac
jobs="${VELTRA_JOBS:-$(nproc)}"
# A compiler cache, where one is installed, makes rebuilds of other checkouts cheap.
if command -v ccache >/dev/null; then
  flags+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}"
# Sources are globbed: a header that newly declares Q_OBJECT is only seen by moc once the
# targets' moc stamps are gone, so an updated checkout still links.
find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$dir" -j "$jobs" "${targets[@]}"
