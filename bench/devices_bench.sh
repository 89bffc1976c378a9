#!/bin/sh
# The speed and memory devices, each measured with and without it (make
# bench): whole processes, PAIRS pairs (default 15) taken in turn, the
# order inside a pair alternating, so that both sides see the same load.
# A device is left out by BRONTAL_DEVICES_OFF (platform/DeviceSwitches.h);
# the launcher's huge pages by GLIBC_TUNABLES=glibc.malloc.hugetlb=0. Per
# device and figure it prints the medians of the time and of the peak
# memory with and without it, and in how many pairs the run with it was the
# faster and the smaller. The figures are those that the goals need: the
# viewer's first frame against f3d (start to the first shaded frame of the
# 10^6-facet torus, ordered and shuffled) and the viewer's STL read against
# admesh's peak (stl_bench --import-viewer).
#   sh bench/devices_bench.sh <stl_bench program> <qap launcher> <work folder>
# The work folder holds the tori that viewer_bench.sh writes.
set -e
# One X server for all the runs (the viewer's runs draw in it).
if [ -z "${DEVICES_BENCH_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" env DEVICES_BENCH_DISPLAY=1 sh "$0" "$@"
fi
stlBench=$1
qap=$2
work=$3
pairs=${PAIRS:-15}
if [ ! -s "$work/torus-1m-shuffled.stl" ]; then
  echo "devices_bench: $work/torus-1m-shuffled.stl is missing (bench/viewer_bench.sh writes it)" >&2
  exit 2
fi
config="$work/devices-config"
rm -rf "$config"; mkdir -p "$config/Kavul"
export XDG_CONFIG_HOME="$config"

# One run: "seconds peak-KiB" of the command, with the environment given.
run() {
  envs=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/one.txt" env $envs "$@" > /dev/null 2>&1 || echo "failed: $*" >&2
  tail -n 1 "$work/one.txt"
}
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# measure <device label> <environment with> <environment without> <figure label> <command...>
measure() {
  label=$1; with=$2; without=$3; figure=$4; shift 4
  : > "$work/with.txt"; : > "$work/without.txt"
  fast=0; small=0
  i=1
  while [ "$i" -le "$pairs" ]; do
    if [ $((i % 2)) -eq 1 ]; then
      a=$(run "$with" "$@"); b=$(run "$without" "$@")
    else
      b=$(run "$without" "$@"); a=$(run "$with" "$@")
    fi
    echo "$a" >> "$work/with.txt"; echo "$b" >> "$work/without.txt"
    fast=$(echo "$a $b" | awk -v n="$fast" '{ print ($1 < $3) ? n + 1 : n }')
    small=$(echo "$a $b" | awk -v n="$small" '{ print ($2 < $4) ? n + 1 : n }')
    i=$((i + 1))
  done
  tw=$(cut -d' ' -f1 "$work/with.txt" | median); to=$(cut -d' ' -f1 "$work/without.txt" | median)
  pw=$(cut -d' ' -f2 "$work/with.txt" | median); po=$(cut -d' ' -f2 "$work/without.txt" | median)
  printf '%-14s %-34s time %6.2f / %6.2f s (%2d/%d faster)  peak %7.1f / %7.1f MiB (%2d/%d smaller)\n' \
    "$label" "$figure" "$tw" "$to" "$fast" "$pairs" "$(echo "$pw / 1024" | bc -l)" "$(echo "$po / 1024" | bc -l)" \
    "$small" "$pairs"
}

first() { echo "QAP_BENCH=first-frame QAP_BENCH_FILE=$1 QAP_BENCH_SIZE=1024x768"; }
echo "load before: $(uptime)"
echo "device         figure                             with / without (medians of $pairs interleaved pairs)"
off=BRONTAL_DEVICES_OFF
for torus in torus-1m torus-1m-shuffled; do
  f="$work/$torus.stl"
  measure spatial-order "$(first "$f")" "$(first "$f") $off=spatial-order" "viewer first frame, $torus" "$qap"
  measure "huge-pages" "$(first "$f")" "$(first "$f") GLIBC_TUNABLES=glibc.malloc.hugetlb=0" \
    "viewer first frame, $torus" "$qap"
done
measure "spatial-order" "" "$off=spatial-order" "viewer's STL read, shuffled torus" \
  "$stlBench" --import-viewer "$work/torus-1m-shuffled.stl"
echo "load after: $(uptime)"
