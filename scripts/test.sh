#!/usr/bin/env bash
# Installs what is needed, builds with the sanitizers and runs the whole test suite on the
# embedded SQLite database; then bounded runs of the fuzzers, and beside the longest of them
# the store's tests again through the ODBC driver manager: on a SQLite file and on a
# PostgreSQL server that this script starts on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build/sanitize
fuzz=build/fuzz
jobs="${VELTRA_JOBS:-$(nproc)}"
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"

# Bounded runs of libFuzzer over the image decoders, the description language's reader and
# the readers of layout, correction, document list, tree, names and block description files
# (a tree read takes one more instance, a block description read builds a tree), and the
# markup escapes of the page text.
fuzz_seconds="${VELTRA_FUZZ_SECONDS:-60}"
description_fuzz_seconds="${VELTRA_DESCRIPTION_FUZZ_SECONDS:-30}"
reader_fuzz_seconds="${VELTRA_READER_FUZZ_SECONDS:-20}"
# Every fuzzer, with how long it runs and its seeds under tests/data/fuzz: built, run and
# counted from this one list.
fuzzers=(image description layout correction document_list tree blockdata xml)
declare -A fuzz_seconds_of=(
  [image]="$fuzz_seconds" [description]="$description_fuzz_seconds" [layout]="$reader_fuzz_seconds"
  [correction]="$reader_fuzz_seconds" [document_list]="$reader_fuzz_seconds"
  [tree]="$reader_fuzz_seconds" [blockdata]="$reader_fuzz_seconds" [xml]="$reader_fuzz_seconds"
)
declare -A fuzz_seeds_of=(
  [image]=image [description]=description [layout]=layout [correction]=correction
  [document_list]=doclist [tree]=tree [blockdata]=blockdata [xml]=xml
)
fuzz_build_log="$(mktemp)"
fuzz_results="$(mktemp)"
fuzz_gate="$(mktemp -u)"
start_fuzzer() {
  local name="$1" seconds="$2" seeds="$3"
  mkdir -p "$fuzz/corpus-$name"
  # Every fuzzer is built with the undefined-behaviour checks, which stop a run at the first
  # report; the stack says where it came from.
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  "$fuzz/tests/fuzz/${name}_fuzz" -max_total_time="$seconds" -rss_limit_mb=3072 -timeout=30 \
    -artifact_prefix="$fuzz/$name-" -print_final_stats=1 "$fuzz/corpus-$name" "$seeds" \
    > "$fuzz/$name.log" 2>&1 &
  fuzz_pids+=("$!")
  fuzz_names+=("$name")
}
# In the background from the start: the fuzzers' build (clang, everything instrumented) at a
# lower priority, on the cores the sanitizer build and then the suite leaves idle; then, once
# the gate opens after the suite, the fuzzers side by side at full priority, a core each.
# One line per fuzzer goes to $fuzz_results as it ends: its name, then passed or FAILED.
fuzz_in_background() {
  if ! nice -n 10 bash -c "cmake -S . -B '$fuzz' -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELTRA_FUZZ=ON -DVELTRA_BUILD_TESTS=OFF \
      -DVELTRA_BUILD_BENCH=OFF $launcher &&
    cmake --build '$fuzz' -j '$jobs' --target ${fuzzers[*]/%/_fuzz}" > "$fuzz_build_log" 2>&1; then
    echo "build FAILED" > "$fuzz_results"
    return
  fi
  while [ ! -e "$fuzz_gate" ]; do
    kill -0 "$$" 2>/dev/null || return 0  # the run ended before its suites did
    sleep 1
  done
  fuzz_pids=()
  fuzz_names=()
  local name
  for name in "${fuzzers[@]}"; do
    start_fuzzer "$name" "${fuzz_seconds_of[$name]}" "tests/data/fuzz/${fuzz_seeds_of[$name]}"
  done
  local -A running
  local i ended
  for i in "${!fuzz_pids[@]}"; do running[${fuzz_pids[$i]}]="${fuzz_names[$i]}"; done
  while [ ${#running[@]} -gt 0 ]; do
    if wait -n -p ended "${!running[@]}"; then
      echo "${running[$ended]} passed" >> "$fuzz_results"
    else
      echo "${running[$ended]} FAILED" >> "$fuzz_results"
    fi
    unset "running[$ended]"
  done
}
fuzz_in_background &
fuzz_pid=$!

# The PostgreSQL server for the store's last run starts while the build runs.
source scripts/test-postgres.sh
trap 'stop_test_postgres; rm -f "$fuzz_gate"' EXIT
start_test_postgres

# What the tests run; the benchmarks are built beside the tests at a lower priority, and a
# benchmark that no longer builds still fails the run.
bash scripts/build.sh sanitize all_but_bench
bench_build_log="$(mktemp)"
nice -n 10 cmake --build "$build" -j "$jobs" > "$bench_build_log" 2>&1 &
bench_build_pid=$!

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

# The ODBC driver library a Debian package installs.
odbc_driver() {
  local path
  path="$(dpkg -L "$1" | grep "/$2\$" | head -n 1)"
  [ -n "$path" ] || { echo "$2 not found in package $1" >&2; return 1; }
  echo "$path"
}
export VELTRA_ODBC_SQLITE_DRIVER VELTRA_ODBC_PG_DRIVER
VELTRA_ODBC_SQLITE_DRIVER="$(odbc_driver libsqliteodbc libsqlite3odbc.so)"
VELTRA_ODBC_PG_DRIVER="$(odbc_driver odbc-postgresql psqlodbcw.so)"

failed=()
skips="$(mktemp)"
# run_suite <name> <parallel tests> [ctest options...]
run_suite() {
  local name="$1" parallel="$2"; shift 2
  echo "=== $name (at ${SECONDS} s)"
  local log
  log="$(mktemp)"
  ctest --test-dir "$build" --output-on-failure -j "$parallel" --timeout 300 "$@" 2>&1 | tee "$log" || true
  grep '(Skipped)' "$log" | sed "s/^/  [$name] /" >> "$skips" || true
  grep -q '^100% tests passed' "$log" || failed+=("$name")
  rm -f "$log"
}

run_suite "all tests (SQLite)" "$jobs"

# The fuzzers run a core each; the store's runs take the cores the shorter ones leave, beside
# the two longest, so that no test of theirs waits for a core.
echo "=== fuzzers (at ${SECONDS} s)"
touch "$fuzz_gate"
fuzzers_beside=2
while kill -0 "$fuzz_pid" 2>/dev/null &&
      [ "$(wc -l < "$fuzz_results")" -lt $((${#fuzzers[@]} - fuzzers_beside)) ]; do
  sleep 1
done
store_jobs=$((jobs > fuzzers_beside + 1 ? jobs - fuzzers_beside : 1))
VELTRA_TEST_DB=odbc-sqlite run_suite "store tests (SQLite through ODBC)" "$store_jobs" -L store
VELTRA_TEST_DB=odbc-pg run_suite "store tests (PostgreSQL through ODBC)" "$store_jobs" -L store

echo "=== fuzzers' end (at ${SECONDS} s)"
wait "$fuzz_pid" || true
if grep -q '^build FAILED' "$fuzz_results"; then
  cat "$fuzz_build_log"
  failed+=("fuzz build")
else
  tail -n 1 "$fuzz_build_log"
  while read -r name result; do
    echo "=== $name fuzzing: $result"
    tail -n 20 "$fuzz/$name.log"
    [ "$result" = passed ] || failed+=("$name fuzzing (reproducer in $fuzz/)")
  done < "$fuzz_results"
  [ "$(wc -l < "$fuzz_results")" -eq "${#fuzzers[@]}" ] || failed+=("fuzzers (not all of them ran)")
fi
rm -f "$fuzz_build_log" "$fuzz_results"

echo "=== benchmarks' build (at ${SECONDS} s)"
if wait "$bench_build_pid"; then
  tail -n 1 "$bench_build_log"
else
  cat "$bench_build_log"
  failed+=("benchmarks' build")
fi
rm -f "$bench_build_log"

# Only a test that needs a service this script does not start may skip; say how many did.
echo "Skipped tests: $(wc -l < "$skips")"
cat "$skips"
rm -f "$skips"

if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "All test runs passed (${SECONDS} s)."
