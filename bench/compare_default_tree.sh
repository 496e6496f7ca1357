#!/usr/bin/env bash
# The default decision tree's data on its held-out split: the classifier's own batch and
# test runs next to Weka's J48 (apt-get install weka) on exactly the same values.
# Usage: bench/compare_default_tree.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
weka=/usr/share/java/weka.jar
# Weka serves this comparison only, so it is installed here when missing, not by
# scripts/install-deps.sh.
if [ ! -f "$weka" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get install -y weka >/dev/null
  else
    echo "Weka is missing: apt-get install weka" >&2
    exit 2
  fi
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmake --build "$build" --target veltra-blockdata bench_block_runs >/dev/null
# The same pages as data/blocks/Blocks.dat, written to a scratch file with the split beside it.
"$build/tools/blockdata/veltra-blockdata" --pages 48 --seed 1 --real "$root/data/pages/leptonica" \
  --peers "$root/data/pages/peers" --zones "$root/data/pages/unlv" --split "$out" "$out/all.dat" | tail -1
cmp -s "$out/all.dat" "$root/data/blocks/Blocks.dat" || echo "note: data/blocks/Blocks.dat differs from a fresh run"

echo "== decision tree (batch run, then test run on the held-out pages)"
"$build/bench/bench_block_runs" "$root/data/blocks/Names" "$out/train.dat" "$out/test.dat"

echo "== J48 (default options, pruned)"
python3 "$here/dat_to_arff.py" "$out/train.dat" "$out/train.arff"
python3 "$here/dat_to_arff.py" "$out/test.dat" "$out/test.arff"
java -cp "$weka" weka.classifiers.trees.J48 -t "$out/train.arff" -T "$out/test.arff" \
  | grep -E "Correctly Classified|Number of Leaves|Size of the tree" || true
