#!/usr/bin/env bash
# Compares the learner (its rules applied by the recogniser) with Weka's JRip and J48
# (apt-get install weka) on the same examples: training and held-out files written with the
# workbench's page descriptions (bench_learner_data), propositionalised for Weka with one row
# per example and the attributes the description gives its own areas, with the shares and ranks
# the learner and the recogniser derive from a page's blocks. Prints both rule sets,
# the accuracy on the held-out examples and the time each takes.
# Then the same on real book pages (data/structure-gt), on the frame2 areas of our analysis
# (veltra_zone_score --boxes): the labels of the areas of some books learnt and applied to the
# pages of the others, and the other way round, and each book of two pages or more held out in
# turn with every other book learnt, one table of accuracy, macro-F1 and time each,
# areas of no role counted as truth "undefined", with the areas given two labels or more and
# the areas of no role given a label; the labels within a book, its first k pages learnt
# (k = 3, 5, 8); the classes of the pages (their books) learnt from some pages of each book and
# applied to the others, and the other way round, also scaled to another size, the peers on
# page features with and without the page's size; and
# the learner's time at 10 to 160 benchmark pages next to the peers' on the same examples.
# Usage: bench/compare_learners.sh BUILD_DIR [TRAIN_PAGES] [TEST_PAGES] [SEED]
# REAL_TRAIN_BOOKS overrides the books learnt from (names up to the page number).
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
keep_pairs() {
  local who
  for who in naxo JRip J48; do cp "$2/pairs-$who.txt" "$out/split-$1-$who.txt"; done
}

# The areas of our analysis (frame2) of the real book pages, as the workbench learns from them.
gt="$here/../data/structure-gt"
"$build/bench/veltra_zone_score" --boxes "$out/boxes" "$gt" > /dev/null
label_data() { "$build/bench/bench_real_label_data" --boxes "$out/boxes" "$gt" "$@"; }

echo "######## real pages: labels of the frame2 areas of data/structure-gt (truth: the role of the"
echo "######## ground-truth region holding most of an area; \"undefined\", an area of no role, when"
echo "######## none holds a tenth of it or its region has no role: rules, specks, tables)"
books=${REAL_TRAIN_BOOKS:-"clauren_mimil_1815 hilbert_zahlkoerper_1897 bebel_frau_1879 aepinus_bekentnis_1548 nn_besuch_1780"}
echo "learnt from: $books; applied to the other books' pages"
# shellcheck disable=SC2086
label_data "$out/real" $books
real="$out/real"
real_task labels
keep_pairs other "$real"
echo "naxo's rules:"
grep -E "^(rule|default)" "$real/labels-train.rul"

# The other way round: the books applied to above are learnt from, the others are applied to.
swapped=$(for zones in "$gt"/*.zones; do basename "$zones" | sed 's/_[0-9]*\.zones$//'; done |
  sort -u | grep -vxF -f <(tr ' ' '\n' <<< "$books") | tr '\n' ' ')
echo
echo "######## real pages: labels, the books swapped: learnt from $swapped"
# shellcheck disable=SC2086
label_data "$out/swapped" $swapped
real="$out/swapped"
real_task labels
keep_pairs swapped "$real"
echo "naxo's rules:"
grep -E "^(rule|default)" "$real/labels-train.rul"

# One fold of labels (training and held-out files in DIR): each learner's per-area lines
# appended to PREFIX-WHO.txt (default pairs-WHO.txt), so folds are scored together.
fold_pairs() {
  local learner package prefix=${2:-pairs}
  "$build/tools/naxo/naxo" "$1/labels-train.dat" > /dev/null
  python3 "$here/learner_peer.py" label-pairs "$1/labels-test.dat" "$1/labels-train.rul" "$build/tools/recog/recog" >> "$out/$prefix-naxo.txt"
  python3 "$here/learner_peer.py" labels-arff "$1/labels-train.dat" "$1/labels-test.dat" "$1/train.arff" "$1/test.arff"
  for learner in JRip J48; do
    package=rules; [ "$learner" = J48 ] && package=trees
    java -cp "$weka" "weka.classifiers.$package.$learner" -t "$1/train.arff" -T "$1/test.arff" -p 0 > "$out/weka.txt"
    python3 "$here/learner_peer.py" weka-pairs "$out/weka.txt" "$1/test.arff" >> "$out/$prefix-$learner.txt"
  done
}

echo
echo "######## real pages: labels, each book of two pages or more held out in turn, every other"
echo "######## book learnt (the folds' areas together, then each fold's)"
rm -f "$out"/pairs-*.txt
all_books=$(for zones in "$gt"/*.zones; do basename "$zones" | sed 's/_[0-9]*\.zones$//'; done | sort -u)
held_books=$(for zones in "$gt"/*.zones; do basename "$zones" | sed 's/_[0-9]*\.zones$//'; done | sort | uniq -c |
  awk '$1 >= 2 {print $2}')
for book in $held_books; do
  real="$out/held-$book"
  # shellcheck disable=SC2046
  label_data "$real" $(grep -vxF "$book" <<< "$all_books") > /dev/null
  fold_pairs "$real" "fold-$book"
done
for who in naxo JRip J48; do
  for book in $held_books; do cat "$out/fold-$book-$who.txt"; done > "$out/pairs-$who.txt"
  printf "%-6s %s\n" "$who" "$(python3 "$here/learner_peer.py" pairs-score "$out/pairs-$who.txt")"
done
python3 "$here/learner_peer.py" no-role "$out/pairs-naxo.txt" "$out/pairs-JRip.txt" "$out/pairs-J48.txt"
keep_pairs held "$out"
for book in $held_books; do
  for who in naxo JRip J48; do
    printf "  %-26s %-6s %s\n" "$book" "$who" "$(python3 "$here/learner_peer.py" pairs-score "$out/fold-$book-$who.txt")"
  done
done

echo
echo "######## real pages: labels within a book, its first k pages learnt, the rest labelled"
echo "######## (the books of more than k pages, their areas together)"
printf "%3s %-52s %-8s %s\n" k books who "figures"
for k in 3 5 8; do
  within=$(for zones in "$gt"/*.zones; do basename "$zones" | sed 's/_[0-9]*\.zones$//'; done | sort | uniq -c |
    awk -v k="$k" '$1 > k {print $2}' | tr '\n' ' ')
  rm -f "$out"/pairs-*.txt
  for book in $within; do
    real="$out/within-$book-$k"
    label_data "$real" --within "$book" "$k" > /dev/null
    fold_pairs "$real"
  done
  for who in naxo JRip J48; do
    printf "%3s %-52s %-8s %s\n" "$k" "$within" "$who" "$(python3 "$here/learner_peer.py" pairs-score "$out/pairs-$who.txt")"
  done
  python3 "$here/learner_peer.py" no-role "$out/pairs-naxo.txt" "$out/pairs-JRip.txt" "$out/pairs-J48.txt"
  keep_pairs "within$k" "$out"
done
real="$out/real"

echo
echo "######## real pages: all the label splits together (the books both ways, each book held out, within a book k = 3, 5, 8)"
for who in naxo JRip J48; do
  cat "$out"/split-*-"$who".txt > "$out/all-$who.txt"
  printf "%-6s %s\n" "$who" "$(python3 "$here/learner_peer.py" pairs-score "$out/all-$who.txt")"
done
python3 "$here/learner_peer.py" no-role "$out/all-naxo.txt" "$out/all-JRip.txt" "$out/all-J48.txt"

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
