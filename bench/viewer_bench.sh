#!/bin/sh
# The viewer's speed (make bench): a generated closed binary STL of 10^6
# facets, once in the generator's order and once with its facets shuffled
# (real meshes are not in a generator's order), is imported (as the import
# command does) and drawn shaded under Xvfb with Mesa's software renderer
# in a picture of WIDTH x HEIGHT pixels (default 1024 x 768). Times the
# whole process from start to the first frame, beside f3d loading and
# rendering the same file offscreen at the same size in the same X server
# (when f3d is installed), and prints the ratio for each file; then the
# frames per second of a 90 degree turn in 45 steps on each file (beside
# f3d's frames per second over a drag of 45 mouse moves), and the peak
# memory per facet. Each side runs RUNS times (default 7) as a whole
# process (for the first frame the two programs take turns, run by run);
# the medians are printed and compared, with the machine's load before and
# after. With the IGES writer program
# (bench/viewer_iges_bench) it also writes an IGES file of 10^4 trimmed
# B-spline faces and times the viewer from start to its first shaded frame.
#   sh bench/viewer_bench.sh <qap program> [work folder] [IGES writer program]
set -e
qap=$1
work=${2:-$(dirname "$qap")/bench-work}
igesWriter=${3:-}
runs=${RUNS:-7}
width=${WIDTH:-1024}
height=${HEIGHT:-768}
mkdir -p "$work"
stl="$work/torus-1m.stl"
if [ ! -s "$stl" ]; then
  python3 - "$stl" <<'PY'
import math, struct, sys
# A torus of 1000 x 500 quads: 10^6 triangles, closed.
N, M, R, r = 1000, 500, 100.0, 30.0
def p(i, j):
    u = 2 * math.pi * (i % N) / N; v = 2 * math.pi * (j % M) / M
    return ((R + r * math.cos(v)) * math.cos(u), (R + r * math.cos(v)) * math.sin(u), r * math.sin(v))
with open(sys.argv[1], "wb") as f:
    f.write(b"torus of a million facets".ljust(80, b" "))
    f.write(struct.pack("<I", 2 * N * M))
    rec = struct.Struct("<12fH")
    for i in range(N):
        for j in range(M):
            a, b, c, d = p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)
            f.write(rec.pack(0, 0, 0, *a, *b, *c, 0))
            f.write(rec.pack(0, 0, 0, *a, *c, *d, 0))
PY
fi
shuffled="$work/torus-1m-shuffled.stl"
if [ ! -s "$shuffled" ]; then
  python3 - "$stl" "$shuffled" <<'PY'
import random, sys
# The same facets in a random order (fixed seed: the same file each time).
data = open(sys.argv[1], "rb").read()
head, body = data[:84], data[84:]
facets = [body[i:i + 50] for i in range(0, len(body), 50)]
random.Random(1).shuffle(facets)
open(sys.argv[2], "wb").write(head + b"".join(facets))
PY
fi
iges=""
if [ -n "$igesWriter" ] && [ -x "$igesWriter" ]; then
  iges="$work/faces-10k.igs"
  [ -s "$iges" ] || "$igesWriter" --write "$iges"
fi
config="$work/config"
rm -rf "$config"; mkdir -p "$config/Kavul"
export XDG_CONFIG_HOME="$config"
xvfb-run -a -s "-screen 0 1600x1000x24" sh -c '
  qap=$1; work=$2; iges=$3; runs=$4; width=$5; height=$6; shift 6
  now() { date +%s.%N; }
  # The median of the numbers on standard input.
  median() { sort -g | awk "{ v[NR] = \$1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
  echo "load before: $(uptime)"
  echo "picture: $width x $height pixels"
  for stl in "$@"; do
    name=$(basename "$stl" .stl)
    # The two programs take turns, run by run, so that both see the same
    # load when the machine is busy with other work.
    : > "$work/qap-times.txt"; : > "$work/f3d-times.txt"
    for i in $(seq "$runs"); do
      t0=$(now); QAP_BENCH=first-frame QAP_BENCH_FILE="$stl" QAP_BENCH_SIZE="${width}x${height}" "$qap" > "$work/first.txt"; t1=$(now)
      echo "$t1 - $t0" | bc >> "$work/qap-times.txt"
      if command -v f3d >/dev/null; then
        t0=$(now); f3d --output="$work/f3d-$name.png" --resolution="$width,$height" "$stl" > /dev/null 2>&1; t1=$(now)
        echo "$t1 - $t0" | bc >> "$work/f3d-times.txt"
      fi
    done
    qapTime=$(median < "$work/qap-times.txt")
    echo "$name: qap, start to first shaded frame, median of $runs runs: $qapTime s (runs: $(tr "\n" " " < "$work/qap-times.txt"))"
    sed "s/^/  last run: /" "$work/first.txt"
    if command -v f3d >/dev/null; then
      f3dTime=$(median < "$work/f3d-times.txt")
      echo "$name: f3d, load and render offscreen, median of $runs runs: $f3dTime s (runs: $(tr "\n" " " < "$work/f3d-times.txt"))"
      echo "$name: ratio qap / f3d (medians): $(echo "scale=2; $qapTime / $f3dTime" | bc)"
    else
      echo "$name: f3d is not installed: no comparison"
    fi
    : > "$work/fps.txt"; : > "$work/peaks.txt"
    for i in $(seq "$runs"); do
      /usr/bin/time -f "%M" -o "$work/peak.txt" env QAP_BENCH=turn QAP_BENCH_FILE="$stl" QAP_BENCH_SIZE="${width}x${height}" "$qap" > "$work/turn.txt"
      sed -n "s/.* \([0-9.]*\) frames per second.*/\1/p" "$work/turn.txt" >> "$work/fps.txt"
      cat "$work/peak.txt" >> "$work/peaks.txt"
    done
    qapFps=$(median < "$work/fps.txt")
    echo "$name: turn of 90 degrees in 45 steps, median of $runs runs: $qapFps frames per second (runs: $(tr "\n" " " < "$work/fps.txt"))"
    if command -v f3d >/dev/null; then
      # f3d turns the model by a recorded drag of 45 mouse moves, each drawn
      # as a frame; the whole process with the moves less the whole process
      # with none gives the time of the 45 frames.
      for moves in 0 45; do
        { echo "# StreamVersion 1.1"; echo "LeftButtonPressEvent 300 384 0 0 0 0"
          i=0; while [ $i -lt $moves ]; do i=$((i + 1)); echo "MouseMoveEvent $((300 + 8 * i)) 384 0 0 0 0"; done
          echo "LeftButtonReleaseEvent $((300 + 8 * moves)) 384 0 0 0 0"; } > "$work/drag-$moves.log"
        : > "$work/f3d-drag-$moves.txt"
        for i in $(seq "$runs"); do
          t0=$(now); f3d --output="$work/f3d-turned-$name.png" --resolution="$width,$height" --interaction-test-play="$work/drag-$moves.log" "$stl" > /dev/null 2>&1; t1=$(now)
          echo "$t1 - $t0" | bc >> "$work/f3d-drag-$moves.txt"
        done
      done
      f3dFps=$(printf "%s %s\n" "$(median < "$work/f3d-drag-0.txt")" "$(median < "$work/f3d-drag-45.txt")" | awk "{ d = \$2 - \$1; if (d > 0) printf \"%.1f\", 45 / d; else print \"-\" }")
      echo "$name: f3d, turn by a drag of 45 mouse moves (whole process less the same without the moves), medians of $runs runs: $f3dFps frames per second"
      [ "$f3dFps" != "-" ] && echo "$name: turn ratio qap / f3d (frames per second): $(echo "scale=2; $qapFps / $f3dFps" | bc)"
    fi
    peak=$(median < "$work/peaks.txt")
    echo "$name: peak memory, median: $peak kB, $(echo "scale=1; $peak * 1024 / 1000000" | bc) bytes per facet"
  done
  if [ -n "$iges" ]; then
    t0=$(now); QAP_BENCH=first-frame QAP_BENCH_FILE="$iges" QAP_BENCH_SIZE="${width}x${height}" "$qap" > "$work/first-iges.txt"; t1=$(now)
    echo "qap: start to first shaded frame of 10^4 trimmed faces (IGES): $(echo "$t1 - $t0" | bc) s ($(head -1 "$work/first-iges.txt"))"
  else
    echo "no IGES writer program given: the IGES file is not timed"
  fi
  echo "load after: $(uptime)"
' sh "$qap" "$work" "$iges" "$runs" "$width" "$height" "$stl" "$shuffled"
