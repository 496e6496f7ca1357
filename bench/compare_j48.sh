#!/usr/bin/env bash
# Compares the decision tree with Weka's J48 on the image segmentation data shipped with
# Debian's weka package (apt-get install weka). Both learners see the same eleven values.
# Usage: bench/compare_j48.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
data=/usr/share/doc/weka/examples
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cols=region-centroid-col,region-centroid-row,rawred-mean,vedge-mean,hedge-mean,intensity-mean,rawblue-mean,rawgreen-mean,value-mean,saturation-mean,hue-mean
python3 "$here/arff_to_dat.py" "$data/segment-challenge.arff" "$out/train" --columns "$cols" --shift hue-mean=4 --names "$out/Names"
python3 "$here/arff_to_dat.py" "$data/segment-test.arff" "$out/test" --columns "$cols" --shift hue-mean=4

echo "== decision tree"
"$build/bench/bench_decision_tree" "$out/Names" "$out/train.dat" "$out/test.dat"

echo "== J48 (default options, pruned)"
start=$(date +%s%N)
java -cp /usr/share/java/weka.jar weka.classifiers.trees.J48 -t "$out/train.arff" -T "$out/test.arff" \
  | grep -E "Correctly Classified|Number of Leaves|Size of the tree|Time taken" || true
echo "J48 wall time (JVM start included): $(( ($(date +%s%N) - start) / 1000000 )) ms"
echo "== J48 unpruned (-U)"
java -cp /usr/share/java/weka.jar weka.classifiers.trees.J48 -U -t "$out/train.arff" -T "$out/test.arff" \
  | grep -E "Correctly Classified|Number of Leaves|Size of the tree|Time taken" || true
