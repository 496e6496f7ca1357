#!/usr/bin/env bash
# Compares the learner (its rules applied by the recogniser) with Weka's JRip and J48
# (apt-get install weka) on the same examples: training and held-out files written with the
# workbench's page descriptions (bench_learner_data), propositionalised for Weka with one row
# per example and the attributes the description gives its own areas, with the shares and ranks
# the learner and the recogniser derive from a page's blocks. Prints both rule sets,
# the accuracy on the held-out examples and the time each takes.
# Then the same on the development books' pages (data/structure-gt and data/book-roles), on
# the frame2 areas of our analysis (veltra_zone_score --boxes): each book held out in turn with
# every other book learnt, and within each book of 12 pages or more its first k pages learnt
# and the rest labelled (k = 3, 5, 10); the peers learn one model per label, as the learner's
# rules are, and pooled, one model over all labels (PeerPredictions.java, one JVM for all);
# per split and together: accuracy, macro-F1, F1 per label, areas of no role (truth
# "undefined") given a label and areas given two labels. Then the classes of the pages (their
# books) learnt from some pages of each book and applied to the others, and the other way
# round, also scaled to another size, the peers on page features with and without the page's
# size; and the learner's time at 10 to 160 benchmark pages next to the peers' on the same
# examples.
# Usage: bench/compare_learners.sh BUILD_DIR [TRAIN_PAGES] [TEST_PAGES] [SEED]
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
weka=/usr/share/java/weka.jar
[ -f "$weka" ] || { echo "Weka is needed: apt-get install weka" >&2; exit 1; }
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

echo
# One real-page task (labels or classes): naxo and recog, then JRip and J48 on the same objects;
# TEST (default TASK-test) names the held-out file, UNIT what the classes' scores count, TRAIN
# (default TASK-train) the training file. Labels
# are scored from per-area lines (pairs-WHO.txt in the task's folder), with the areas of no role
# both peers leave undefined that naxo labels. With nosize set, only the peers run, on page
# features without the page's size.
real_task() {
  local task=$1 test=${2:-$1-test} unit=${3:-} train=${4:-$1-train}
  local start naxo_ms took learner who
  if [ -z "${nosize:-}" ]; then
    start=$(date +%s%N)
    "$build/tools/naxo/naxo" "$real/$train.dat" > /dev/null
    naxo_ms=$(ms "$start")
    if [ "$task" = labels ]; then
      python3 "$here/learner_peer.py" label-pairs "$real/$test.dat" "$real/$train.rul" "$build/tools/recog/recog" > "$real/pairs-naxo.txt"
      printf "%-6s %s, %s ms (process start included)\n" naxo "$(python3 "$here/learner_peer.py" pairs-score "$real/pairs-naxo.txt")" "$naxo_ms"
    else
      printf "%-6s %s, %s ms (process start included)\n" naxo \
        "$(python3 "$here/learner_peer.py" "$task-score" "$real/$test.dat" "$real/$train.rul" "$build/tools/recog/recog")" "$naxo_ms"
    fi
  fi
  python3 "$here/learner_peer.py" "$task-arff" "$real/$train.dat" "$real/$test.dat" "$real/train.arff" "$real/test.arff" ${nosize:-}
  for learner in weka.classifiers.rules.JRip weka.classifiers.trees.J48; do
    who=${learner##*.}
    start=$(date +%s%N)
    java -cp "$weka" "$learner" -t "$real/train.arff" -T "$real/test.arff" -p 0 > "$out/weka.txt"
    took=$(ms "$start")
    if [ "$task" = labels ]; then
      python3 "$here/learner_peer.py" weka-pairs "$out/weka.txt" "$real/test.arff" > "$real/pairs-$who.txt"
      printf "%-6s %s, %s ms (JVM start included)\n" "$who" "$(python3 "$here/learner_peer.py" pairs-score "$real/pairs-$who.txt")" "$took"
    else
      printf "%-6s %s, %s ms (JVM start included)\n" "$who${nosize:+ $nosize}" \
        "$(python3 "$here/learner_peer.py" weka-score "$out/weka.txt" "$real/test.arff" "$unit")" "$took"
    fi
  done
  if [ "$task" = labels ]; then
    python3 "$here/learner_peer.py" no-role "$real/pairs-naxo.txt" "$real/pairs-JRip.txt" "$real/pairs-J48.txt"
  fi
}

# Keeps a split's per-area lines (pairs-WHO.txt in DIR) for the figures of all splits together.
# The development books with labelled regions (data/structure-gt and data/book-roles) in one
# folder, with one table of the pages' sizes as the label data reads it.
gt="$out/gt"
mkdir -p "$gt"
for dir in structure-gt book-roles; do
  for page in "$here/../data/$dir"/*.zones; do
    ln -s "$page" "${page%.zones}.tif" "$gt/"
  done
done
{
  grep -E '^\| \S+ \|.*\| [0-9]+x[0-9]+ \|$' "$here/../data/structure-gt/README.md"
  awk -F' *[|] *' '/^[|] [^ ]+_[0-9]+ [|] [0-9]+x[0-9]+ [|]/ {print "| " $2 " | - | " $8 " |"}' "$here/../data/book-roles/README.md"
} > "$gt/README.md"
# The areas of our analysis (frame2) of the real book pages, as the workbench learns from them.
"$build/bench/veltra_zone_score" --boxes "$out/boxes" "$gt" > /dev/null
label_data() { "$build/bench/bench_real_label_data" --boxes "$out/boxes" "$gt" "$@"; }
javac -cp "$weka" -d "$out" "$here/PeerPredictions.java"

# One split of labels (training and held-out files in DIR): naxo's rules applied by recog, and
# the peers' files per label and pooled, listed for one run of the peers afterwards.
split_files() {
  local dir=$1 label learner
  "$build/tools/naxo/naxo" "$dir/labels-train.dat" > /dev/null
  python3 "$here/learner_peer.py" label-pairs "$dir/labels-test.dat" "$dir/labels-train.rul" "$build/tools/recog/recog" > "$dir/pairs-naxo.txt"
  python3 "$here/learner_peer.py" labels-arff "$dir/labels-train.dat" "$dir/labels-test.dat" "$dir/train.arff" "$dir/test.arff"
  mkdir -p "$dir/per-label"
  python3 "$here/learner_peer.py" label-class-arffs "$dir/labels-train.dat" "$dir/labels-test.dat" "$dir/per-label" > "$dir/labels.txt"
  for learner in JRip J48; do
    echo "$learner $dir/train.arff $dir/test.arff $dir/pooled-$learner.txt"
    for label in $(cat "$dir/labels.txt"); do
      echo "$learner $dir/per-label/$label-train.arff $dir/per-label/$label-test.arff $dir/per-label/$label-$learner.txt"
    done
  done >> "$out/peer-runs.txt"
}
# The peers' per-area lines of a split, once the peers have run.
split_pairs() {
  local dir=$1 learner
  for learner in JRip J48; do
    # shellcheck disable=SC2046
    python3 "$here/learner_peer.py" driver-class-pairs "$dir/test.arff" "$dir/per-label" "$learner" $(cat "$dir/labels.txt") > "$dir/pairs-$learner.txt"
    python3 "$here/learner_peer.py" driver-pairs "$dir/test.arff" "$dir/pooled-$learner.txt" > "$dir/pairs-$learner-pooled.txt"
  done
}
learners="naxo JRip J48 JRip-pooled J48-pooled"
# The figures of each learner over the splits (folders) given, their areas together.
score_splits() {
  local title=$1 who dir
  shift
  for who in $learners; do
    for dir in "$@"; do cat "$dir/pairs-$who.txt"; done > "$out/together-$who.txt"
    printf "  %-28s %-12s %s\n" "$title" "$who" "$(python3 "$here/learner_peer.py" pairs-score "$out/together-$who.txt")"
  done
  python3 "$here/learner_peer.py" no-role "$out/together-naxo.txt" "$out/together-JRip.txt" "$out/together-J48.txt" | sed 's/^/    /'
}

echo "######## real pages: labels of the frame2 areas of every development book (data/structure-gt and"
echo "######## data/book-roles; truth: the role of the ground-truth region holding most of an area;"
echo "######## \"undefined\", an area of no role, when none holds a tenth of it or its region has no role:"
echo "######## rules, specks, tables). JRip and J48 learn one model per label as naxo's rules are, and"
echo "######## pooled, one model over all labels (the reach)."
books=$(for zones in "$gt"/*.zones; do basename "$zones" | sed 's/_[0-9]*\.zones$//'; done | sort | uniq -c)
rm -f "$out/peer-runs.txt"
held=()
for book in $(awk '{print $2}' <<< "$books"); do
  dir="$out/held-$book"
  # shellcheck disable=SC2046
  label_data "$dir" $(awk '{print $2}' <<< "$books" | grep -vxF "$book") > /dev/null
  split_files "$dir"
  held+=("$dir")
done
within=()
for k in 3 5 10; do
  for book in $(awk '$1 >= 12 {print $2}' <<< "$books"); do
    dir="$out/within-$book-$k"
    label_data "$dir" --within "$book" "$k" > /dev/null
    split_files "$dir"
    within+=("$dir")
  done
done
# Three JVMs share the peers' runs.
split -n l/3 -d "$out/peer-runs.txt" "$out/peer-runs-"
for runs in "$out"/peer-runs-*; do java -cp "$weka:$out" PeerPredictions "$runs" & done
wait
for dir in "${held[@]}" "${within[@]}"; do split_pairs "$dir"; done

echo
echo "######## each book held out in turn, every other book learnt (accuracy, macro-F1, areas, areas"
echo "######## given two labels, areas of no role labelled, F1 per label)"
for dir in "${held[@]}"; do score_splits "${dir##*/held-}" "$dir"; done
echo "all books held out, their areas together:"
score_splits "every book held out" "${held[@]}"

echo
echo "######## within a book of 12 pages or more, its first k pages learnt, the rest labelled"
for k in 3 5 10; do
  for dir in "${within[@]}"; do
    [ "${dir##*-}" = "$k" ] && score_splits "$(basename "$dir" | sed 's/^within-//')" "$dir"
  done
  # shellcheck disable=SC2046
  score_splits "k = $k, the books together" $(printf "%s\n" "${within[@]}" | grep -- "-$k\$")
done

echo
echo "######## all the label splits together (each book held out, within a book k = 3, 5, 10)"
score_splits "all splits" "${held[@]}" "${within[@]}"

# The classes of the pages of every book of two pages or more.
label_data "$out/real" none > /dev/null
real="$out/real"

echo
echo "######## real pages: classes (one per book of two pages or more; its pages alternate between learnt and held out)"
real_task classes classes-test pages
nosize=nosize real_task classes classes-test pages
echo "naxo's rules:"
grep "^rule" "$real/classes-train.rul"
echo "the held-out pages scanned at another size (page and areas 1.25 times as large):"
real_task classes classes-scaled pages
nosize=nosize real_task classes classes-scaled pages
echo "the other way round (the second, fourth, ... page of each book learnt), at the size scanned and 1.25 times as large:"
for test in classes-swapped-test classes-swapped-scaled; do
  real_task classes "$test" pages classes-swapped-train
  nosize=nosize real_task classes "$test" pages classes-swapped-train
done
echo "naxo's rules:"
grep "^rule" "$real/classes-swapped-train.rul"

echo
echo "######## time by benchmark pages (ms, process or JVM start included; peers on one concept each)"
printf "%6s %10s %10s %10s %10s\n" pages naxo-class naxo-label JRip J48
for pages in 10 20 40 80 160; do
  "$build/bench/bench_learner_data" "$out/s$pages" "$pages" 10 "${4:-7}" > /dev/null
  times=()
  for task in classif under; do
    start=$(date +%s%N)
    "$build/tools/naxo/naxo" "$out/s$pages/$task-train.dat" > /dev/null
    times+=("$(ms "$start")")
  done
  python3 "$here/learner_peer.py" arff "$out/s$pages/classif-train.dat" "$out/s$pages/classif-test.dat" class=report "$out/train.arff" "$out/test.arff"
  for learner in weka.classifiers.rules.JRip weka.classifiers.trees.J48; do
    start=$(date +%s%N)
    java -cp "$weka" "$learner" -t "$out/train.arff" -T "$out/test.arff" > /dev/null
    times+=("$(ms "$start")")
  done
  printf "%6s %10s %10s %10s %10s\n" "$pages" "${times[@]}"
done
