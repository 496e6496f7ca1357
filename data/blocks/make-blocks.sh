#!/usr/bin/env bash
# Remakes data/blocks/Blocks.dat, the block description file the setup learns the default
# decision tree from, and a held-out split for measuring it (see README.md here).
# Usage: data/blocks/make-blocks.sh [BUILD_DIR] [SPLIT_DIR] [PNG_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
split=${2:-$(mktemp -d)}
png=${3:-}
cmake --build "$build" --target veltra-blockdata
args=(--pages 48 --seed 1 --real "$root/data/pages/leptonica" --peers "$root/data/pages/peers"
      --zones "$root/data/pages/unlv" --split "$split")
[ -n "$png" ] && args+=(--png "$png")
"$build/tools/blockdata/veltra-blockdata" "${args[@]}" "$here/Blocks.dat"
echo "held-out split in $split (train.dat, test.dat)"
