#!/usr/bin/env bash
# Writes expected/ from the naxo and recog of a build: capture.sh BUILD_DIR
# Each case runs in a folder of its own; the folder's path in a report reads @DIR@.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -f "$here"/expected/*
n=0
while read -r verb a b; do
  case "$verb" in ''|'#'*) continue ;; esac
  n=$((n + 1)); dir="$work/$n"; mkdir -p "$dir"
  if [ "$verb" = learn ]; then
    cp "$here/inputs/$a" "$dir/"
    (cd "$dir" && "$build/tools/naxo/naxo" "$a" > /dev/null 2>&1) || true
    stem=${a%.dat}
    for ext in rul out psm; do
      [ -f "$dir/$stem.$ext" ] && sed "s#$dir#@DIR@#g" "$dir/$stem.$ext" > "$here/expected/$stem.$ext"
    done
  else
    if [ -f "$here/inputs/$a" ]; then cp "$here/inputs/$a" "$dir/"; else cp "$here/expected/$a" "$dir/"; fi
    cp "$here/inputs/$b" "$dir/"
    printf "'%s'.\r\n'%s'.\r\n" "$a" "$b" > "$dir/RecogInput.dat"
    "$build/tools/recog/recog" "$dir" > /dev/null 2>&1 || true
    name="${a%.rul}--${b%.dat}"
    [ -f "$dir/RecogOutput.dat" ] && cp "$dir/RecogOutput.dat" "$here/expected/$name.answers"
    sed "s#$dir#@DIR@#g" "$dir/${b%.dat}.out" > "$here/expected/$name.report"
  fi
done < "$here/cases.txt"
