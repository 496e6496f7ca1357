#!/usr/bin/env bash
# Configures and builds into a build folder: build.sh [release|sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-release}"
case "$kind" in
  release)  dir=build/release;  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRA_SANITIZE=OFF) ;;
  sanitize) dir=build/sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DVELTRA_SANITIZE=ON) ;;
  *) echo "usage: $0 [release|sanitize]" >&2; exit 2 ;;
esac
jobs="${VELTRA_JOBS:-$(nproc)}"
cmake -S . -B "$dir" -G Ninja "${flags[@]}"
cmake --build "$dir" -j "$jobs"
