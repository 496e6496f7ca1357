#!/usr/bin/env bash
# Gives the private and protected data members of the classes in the named folders that are
# spelt `name_` the one member style of the code base, `m_name`; other members, and public
# data members such as the fields of plain structs, keep their names.
#   scripts/member-names.sh FOLDER...       e.g. scripts/member-names.sh store tests/store
# Runs clang-tidy's readability-identifier-naming fixes over every source file below the
# folders, with the compile commands of build/sanitize (build it first), and fixes the
# folders' headers too. A member of a header below the folders that a source file elsewhere
# reaches (a protected member used by a subclass in another folder) is renamed only where the
# folders' own files use it: build afterwards, and name that other folder as well.
# The lines it changed are formatted again, so run it on folders without uncommitted changes.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: $0 FOLDER..." >&2; exit 2; }
build=build/sanitize
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: build first" >&2; exit 1; }
root=$(pwd)

# The folders as one alternation of absolute paths, for the source and header filters.
alternation=""
for folder in "$@"; do
  folder=${folder%/}
  [ -d "$folder" ] || { echo "no folder $folder" >&2; exit 1; }
  alternation+="${alternation:+|}$root/$folder/"
done

# A member `name_` of a class that also has `m_name` (a value beside its widget) would clash:
# those are left as they are and listed, to be named by hand (`m_nameEdit`, say).
# A folder whose headers hold no `name_` at all is no error.
clashes=$(for folder in "$@"; do
  find "$folder" -name '*.h' -print0 | { xargs -0 -r grep -ohE '\b[a-z][a-zA-Z0-9]*_\b' || true; } | sort -u |
    while read -r name; do
      grep -lE "\bm_${name%_}\b" $(grep -rlE "\b${name}\b" --include='*.h' "$folder") 2>/dev/null | sed "s|\$| $name|" || true
    done
done | sort -u)
ignored='.*[^_]'
if [ -n "$clashes" ]; then
  echo "left as they are, beside a member of the same name with m_ (rename by hand):"
  echo "$clashes" | sed 's/^/  /'
  ignored+="|$(echo "$clashes" | awk '{print $2}' | sort -u | paste -sd'|')"
fi

config='{Checks: "-*,readability-identifier-naming", CheckOptions: [
  {key: readability-identifier-naming.PrivateMemberPrefix, value: "m_"},
  {key: readability-identifier-naming.PrivateMemberCase, value: camelBack},
  {key: readability-identifier-naming.PrivateMemberIgnoredRegexp, value: "^('"$ignored"')$"},
  {key: readability-identifier-naming.ProtectedMemberPrefix, value: "m_"},
  {key: readability-identifier-naming.ProtectedMemberCase, value: camelBack},
  {key: readability-identifier-naming.ProtectedMemberIgnoredRegexp, value: "^('"$ignored"')$"}]}'

fixes=$(mktemp -d)
trap 'rm -rf "$fixes"' EXIT
# The moc's generated sources are left out: they are written again by the next build.
run-clang-tidy -quiet -p "$build" -j "${VELTRA_JOBS:-4}" -config="$config" \
  -header-filter="^($alternation)" -export-fixes="$fixes/fixes.yaml" "^($alternation)[^/]*(/[^/]+)*\\.cpp$" \
  >"$fixes/log" 2>&1 || true
if [ ! -s "$fixes/fixes.yaml" ]; then
  grep -E "error:" "$fixes/log" | head -20 || true
  echo "nothing to rename in $*"
  exit 0
fi
# Replacements of a header that several sources include are applied once.
mkdir "$fixes/apply"
cp "$fixes/fixes.yaml" "$fixes/apply/"
clang-apply-replacements --remove-change-desc-files "$fixes/apply"
# The renamed lines are formatted again, as longer names may pass the line limit.
git clang-format --force --extensions cpp,h HEAD -- "$@" >/dev/null || true
grep -E "error:" "$fixes/log" | sort -u | head -20 || true
git status --short -- "$@"
