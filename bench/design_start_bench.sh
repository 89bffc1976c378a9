#!/bin/sh
# The design program's start (make bench): from launching brontal to its
# drawn main window, with fresh settings, under Xvfb; three runs. The
# program prints its own figure (process start to the first idle moment
# after the window was drawn) and ends itself.
#   sh bench/design_start_bench.sh <brontal program> [work folder]
set -e
brontal=$1
work=${2:-$(dirname "$brontal")/bench-work}
mkdir -p "$work"
config="$work/config"
rm -rf "$config"; mkdir -p "$config/Kavul"
export XDG_CONFIG_HOME="$config"
xvfb-run -a -s "-screen 0 1600x1000x24" sh -c '
  for run in 1 2 3; do
    t0=$(date +%s.%N)
    out=$(BRONTAL_BENCH=start "$1" 2>/dev/null)
    t1=$(date +%s.%N)
    echo "run $run: $out; whole process $(echo "$t1 - $t0" | bc) s"
  done
' sh "$brontal"
