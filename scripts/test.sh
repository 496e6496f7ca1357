#!/usr/bin/env bash
# Installs what is needed, builds with the sanitizers and runs the whole test suite on the
# embedded SQLite database, then the store's tests again through the ODBC driver manager:
# on a SQLite file and on a PostgreSQL server that this script starts on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh sanitize

build=build/sanitize
# The fuzzers' build (clang, everything instrumented) runs at a lower priority beside the tests,
# on the cores that the suite's longest tests leave idle.
fuzz=build/fuzz
fuzz_build_log="$(mktemp)"
jobs="${VELTRA_JOBS:-$(nproc)}"
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
nice -n 10 bash -c "cmake -S . -B '$fuzz' -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DVELTRA_FUZZ=ON -DVELTRA_BUILD_TESTS=OFF -DVELTRA_BUILD_BENCH=OFF $launcher &&
  cmake --build '$fuzz' -j '$jobs' --target image_fuzz description_fuzz layout_fuzz correction_fuzz \
    document_list_fuzz tree_fuzz blockdata_fuzz" > "$fuzz_build_log" 2>&1 &
fuzz_build_pid=$!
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
run_suite() {
  local name="$1"; shift
  echo "=== $name (at ${SECONDS} s)"
  local log
  log="$(mktemp)"
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 "$@" 2>&1 | tee "$log" || true
  grep '(Skipped)' "$log" | sed "s/^/  [$name] /" >> "$skips" || true
  grep -q '^100% tests passed' "$log" || failed+=("$name")
  rm -f "$log"
}

run_suite "all tests (SQLite)"
VELTRA_TEST_DB=odbc-sqlite run_suite "store tests (SQLite through ODBC)" -L store

source scripts/test-postgres.sh
trap stop_test_postgres EXIT
start_test_postgres
VELTRA_TEST_DB=odbc-pg run_suite "store tests (PostgreSQL through ODBC)" -L store

# Bounded runs of libFuzzer over the image decoders and the description language's reader.
fuzz_seconds="${VELTRA_FUZZ_SECONDS:-60}"
description_fuzz_seconds="${VELTRA_DESCRIPTION_FUZZ_SECONDS:-30}"
# The readers of layout, correction, document list, tree, names and block description files.
reader_fuzz_seconds="${VELTRA_READER_FUZZ_SECONDS:-20}"
# The fuzzers run side by side, each into a log of its own that is printed when all have ended.
fuzz_pids=()
fuzz_names=()
start_fuzzer() {
  local name="$1" seconds="$2" seeds="$3"
  mkdir -p "$fuzz/corpus-$name"
  "$fuzz/tests/fuzz/${name}_fuzz" -max_total_time="$seconds" -rss_limit_mb=3072 -timeout=30 \
    -artifact_prefix="$fuzz/$name-" -print_final_stats=1 "$fuzz/corpus-$name" "$seeds" \
    > "$fuzz/$name.log" 2>&1 &
  fuzz_pids+=("$!")
  fuzz_names+=("$name")
}
wait_fuzzers() {
  local i name
  for i in "${!fuzz_pids[@]}"; do
    name="${fuzz_names[$i]}"
    if wait "${fuzz_pids[$i]}"; then
      echo "=== $name fuzzing: passed"
    else
      echo "=== $name fuzzing: FAILED"
      failed+=("$name fuzzing (reproducer in $fuzz/)")
    fi
    tail -n 20 "$fuzz/$name.log"
  done
}
echo "=== fuzzers (at ${SECONDS} s)"
if wait "$fuzz_build_pid"; then
  tail -n 1 "$fuzz_build_log"
  start_fuzzer image "$fuzz_seconds" tests/data/fuzz/image
  start_fuzzer description "$description_fuzz_seconds" tests/data/fuzz/description
  start_fuzzer layout "$reader_fuzz_seconds" tests/data/fuzz/layout
  start_fuzzer correction "$reader_fuzz_seconds" tests/data/fuzz/correction
  start_fuzzer document_list "$reader_fuzz_seconds" tests/data/fuzz/doclist
  start_fuzzer tree "$reader_fuzz_seconds" tests/data/fuzz/tree
  start_fuzzer blockdata "$reader_fuzz_seconds" tests/data/fuzz/blockdata
  wait_fuzzers
else
  cat "$fuzz_build_log"
  failed+=("fuzz build")
fi

# Only a test that needs a service this script does not start may skip; say how many did.
echo "Skipped tests: $(wc -l < "$skips")"
cat "$skips"
rm -f "$skips"

if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "All test runs passed (${SECONDS} s)."
