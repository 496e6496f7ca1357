#!/usr/bin/env bash
# Compares the learner (its rules applied by the recogniser) with Weka's JRip and J48
# (apt-get install weka) on the same examples: training and held-out files written with the
# workbench's page descriptions (bench_learner_data), propositionalised for Weka with one row
# per example and the attributes the description gives its own areas. Prints both rule sets,
# the accuracy on the held-out examples and the time each takes.
# Usage: bench/compare_learners.sh BUILD_DIR [TRAIN_PAGES] [TEST_PAGES] [SEED]
set -euo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
weka=/usr/share/java/weka.jar
"$build/bench/bench_learner_data" "$out" "${2:-30}" "${3:-30}" "${4:-7}"

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

for task in classif under; do
  echo "######## $task: $(grep -c "^object(" "$out/$task-train.dat") training, $(grep -c "^object(" "$out/$task-test.dat") held-out pages"
  start=$(date +%s%N)
  "$build/tools/naxo/naxo" "$out/$task-train.dat"
  echo "== naxo: $(ms "$start") ms (process start included)"
  grep -E "^(concept|  clause|    covers|  no )" "$out/$task-train.out" || true
  if [ "$task" = classif ]; then concepts="class=report class=catalog"; else concepts="title=true caption=true"; fi
  for concept in $concepts; do
    echo "---- $concept"
    echo "naxo + recog on held-out: $(python3 "$here/learner_peer.py" score "$out/$task-test.dat" "$concept" "$out/$task-train.rul" "$build/tools/recog/recog")"
    python3 "$here/learner_peer.py" arff "$out/$task-train.dat" "$out/$task-test.dat" "$concept" "$out/train.arff" "$out/test.arff"
    for learner in weka.classifiers.rules.JRip weka.classifiers.trees.J48; do
      start=$(date +%s%N)
      java -cp "$weka" "$learner" -t "$out/train.arff" -T "$out/test.arff" > "$out/weka.txt"
      took=$(ms "$start")
      right=$(grep "Correctly Classified" "$out/weka.txt" | tail -1 | awk '{print $4 " right (" $5 "%)"}')
      total=$(grep "Total Number of Instances" "$out/weka.txt" | tail -1 | awk '{print $5}')
      echo "${learner##*.} on held-out: $right of $total"
      echo "${learner##*.} time: $(grep "Time taken to build model" "$out/weka.txt" | head -1 | sed 's/.*: //') to build, ${took} ms wall (JVM start included)"
      sed -n '/^JRIP rules:/,/^Number of Rules/p;/^J48 pruned tree/,/^Size of the tree/p' "$out/weka.txt"
    done
  done
done
