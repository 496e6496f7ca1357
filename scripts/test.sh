#!/usr/bin/env bash
# Installs what is needed, builds with the sanitizers and runs the whole test suite on the
# embedded SQLite database, then the store's tests again through the ODBC driver manager:
# on a SQLite file and on a PostgreSQL server that this script starts on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh sanitize

build=build/sanitize
jobs="${VELTRA_JOBS:-$(nproc)}"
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
run_suite() {
  local name="$1"; shift
  echo "=== $name"
  ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || failed+=("$name")
}

run_suite "all tests (SQLite)"
VELTRA_TEST_DB=odbc-sqlite run_suite "store tests (SQLite through ODBC)" -L store

source scripts/test-postgres.sh
trap stop_test_postgres EXIT
start_test_postgres
VELTRA_TEST_DB=odbc-pg run_suite "store tests (PostgreSQL through ODBC)" -L store

if [ ${#failed[@]} -gt 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "All test runs passed."
