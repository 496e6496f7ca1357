#!/usr/bin/env bash
# Writes tests/LongTests.cmake from the running times ctest kept of one whole run of the suite:
# long-tests.sh [build folder] (build/sanitize by default). The 60 longest tests are listed.
set -euo pipefail
cd "$(dirname "$0")/.."
costs="${1:-build/sanitize}/Testing/Temporary/CTestCostData.txt"
[ -f "$costs" ] || { echo "no running times in $costs: run the whole suite there first" >&2; exit 1; }
out=tests/LongTests.cmake
{
  sed -n '1,/^# tests that get much slower or faster/p' "$out"
  # Lines "name runs seconds" up to the "---" that starts the failed tests.
  awk '$0 == "---" { exit } NF == 3 { printf "%s %d\n", $1, $3 + 0.5 }' "$costs" |
    sort -k2,2nr -k1,1 |
    awk 'NR <= 60 { printf "set_tests_properties(%s PROPERTIES COST %d)\n", $1, $2 }'
} > "$out.new"
mv "$out.new" "$out"
