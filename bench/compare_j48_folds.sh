#!/usr/bin/env bash
# The decision tree's batch training and classification next to Weka's J48 (apt-get install
# weka) on the same ten folds of the installation's block data: both sides print per fold
# the best training time of the rounds, the time per held-out instance and the accuracy
# (processor time of the thread; the JVM is warmed on every fold first), then the ratios.
# Usage: bench/compare_j48_folds.sh BUILD_DIR [ROUNDS]   (VELTRA_TREE_LISTING=FILE keeps the
# trees' listings, to check that two builds grow the same trees)
set -euo pipefail
build=${1:?build folder}
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
weka=/usr/share/java/weka.jar
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
listing=()
[ -n "${VELTRA_TREE_LISTING:-}" ] && listing=(--listing "$VELTRA_TREE_LISTING")
echo "== decision tree (batch, unpruned)"
"$build/bench/bench_decision_tree" --folds 10 "$out" --rounds "$rounds" "${listing[@]}" | tee "$out/tree.txt"
for f in "$out"/fold*.dat; do python3 "$here/dat_to_arff.py" "$f" "${f%.dat}.arff"; done
javac -cp "$weka" -d "$out" "$here/J48Folds.java"
echo "== J48 (default options, pruned)"
java -cp "$weka:$out" J48Folds "$out" 10 "$rounds" | tee "$out/j48.txt"
python3 - "$out/tree.txt" "$out/j48.txt" <<'PY'
import re, sys
def figures(path):
    line = [l for l in open(path) if "mean train" in l][-1]
    return [float(x) for x in re.findall(r"([\d.]+) (?:ms|us|%)", line)]
ours, j48 = figures(sys.argv[1]), figures(sys.argv[2])
print("tree / J48: training x%.2f, classifying x%.2f, accuracy %.2f %% vs %.2f %%"
      % (ours[0] / j48[0], ours[1] / j48[1], ours[2], j48[2]))
PY
