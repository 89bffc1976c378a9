#!/bin/sh
# Writes the list of functions that the link places first in the optimised
# programs (functions.order, beside this script): those that the start of a
# program and the import of an STL file run, as recorded by valgrind's
# callgrind on the STL benchmark's import of a few files.
#
# Why: a program's code is read from its file a block of pages at a time
# (the system maps the pages around each one touched), so a run that calls
# a few hundred functions spread over the whole program keeps nearly all of
# its code resident. Placed side by side, the same functions take a fraction
# of the pages: the import of a small STL file starts in a process about a
# megabyte smaller.
#
# Usage: tools/function-order/make-order.sh [bench build folder]
# (default build-bench: `make bench` or the optimised headless build with
# BRONTAL_BENCH=ON). The names are those of the optimised build; the linker
# passes over names that a later change removed, so a stale list costs only
# locality. Run it again after large changes to the reader or the cleaning.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-bench}
bench=$build/bench/stl_bench
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is needed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-files "$work" >/dev/null
# An ASCII file and an empty one: the text reader and the way out of a file
# without facets.
printf 'solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\nendsolid t\n' >"$work/text.stl"
: >"$work/empty.stl"
n=0
for f in empty.stl text.stl outlier.stl cone.stl head-cut.stl; do
  [ -f "$work/$f" ] || continue
  n=$((n + 1))
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/cg.$n" \
    "$bench" --import-once "$work/$f" -1 -1 >/dev/null 2>&1 || true
done

# The functions of the program itself that ran (callgrind's "fn=" records
# under an "ob=" of the program), each once, sorted (their order among
# themselves matters little; sorted, a new list differs from the old one
# only where the functions did).
prog=$(basename "$bench")
for i in $(seq 1 $n); do cat "$work/cg.$i"; echo "#end"; done | awk -v prog="$prog" '
  /^#end/ { delete obname; delete fnname; cur = ""; next }
  /^(c?ob)=/ {
    match($0, /\([0-9]+\)/); id = substr($0, RSTART, RLENGTH)
    rest = substr($0, RSTART + RLENGTH + 1)
    if (rest != "") obname[id] = rest
    if ($0 ~ /^ob=/) cur = obname[id]
    next
  }
  /^(c?fn)=/ {
    match($0, /\([0-9]+\)/); id = substr($0, RSTART, RLENGTH)
    rest = substr($0, RSTART + RLENGTH + 1)
    if (rest != "") fnname[id] = rest
    if ($0 ~ /^fn=/ && cur ~ ("/" prog "$") && !(fnname[id] in seen)) {
      seen[fnname[id]] = 1; print fnname[id]
    }
  }' | LC_ALL=C sort >"$work/functions"
[ -s "$work/functions" ] || { echo "callgrind recorded no functions" >&2; exit 1; }
mv "$work/functions" "$here/functions.order"
echo "$(wc -l <"$here/functions.order") functions in $here/functions.order"
