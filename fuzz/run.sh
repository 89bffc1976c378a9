#!/bin/sh
# Runs the fuzz entry points of a fuzz build folder, each for a bounded time,
# and prints per entry point the executions, the coverage gained and any
# crash, hang or leak it found. `make fuzz` calls it.
#
#   fuzz/run.sh <build folder> <seconds> [entry point ...]
#
# Per entry point <name> (the program <build>/fuzz/<name>):
#   fuzz/<name>.seeds    shell globs of seed files (relative to the
#                        repository, or absolute); missing ones are skipped
#   <build>/fuzz/<name>_seeds  a program that writes seeds into the folder
#                        given first and a dictionary to the file given next
#   fuzz/<name>.dict     a dictionary (else the one that program wrote)
#   fuzz/<name>.options  further libFuzzer flags, one a line (after the
#                        defaults below, so they may change them)
#   fuzz/<name>.display  present: the entry point builds windows and runs
#                        under a virtual display (xvfb-run)
# A check build <x>_planted_fuzz and a round trip <x>_roundtrip_fuzz of an
# entry point use the files of <x>_fuzz.
# The corpus grows in <build>/fuzz/corpus/<name>; findings go to
# <build>/fuzz/findings/<name>/, the log to <build>/fuzz/logs/<name>.log.
# Exits 1 when an entry point found anything. $FUZZ_FLAGS adds libFuzzer
# flags to every run (e.g. "-fork=1 -ignore_crashes=1" to go on past a
# known finding; the summary then counts the findings saved).
set -u
build=${1:?usage: run.sh <build folder> <seconds> [entry point ...]}
seconds=${2:?usage: run.sh <build folder> <seconds> [entry point ...]}
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(cd "$build" && pwd)/fuzz

names="$*"
if [ -z "$names" ]; then
  for p in "$out"/*_fuzz; do
    case $p in *_planted_fuzz) continue ;; esac
    [ -x "$p" ] && names="$names $(basename "$p")"
  done
fi
if [ -z "$names" ]; then
  echo "no fuzz entry points in $out" >&2
  exit 2
fi

found=0
summary=""
for name in $names; do
  base=$(echo "$name" | sed 's/_planted_fuzz$/_fuzz/; s/_roundtrip_fuzz$/_fuzz/; s/^weld_fuzz$/iges_fuzz/')
  seeds="$out/seeds/$name"
  corpus="$out/corpus/$name"
  findings="$out/findings/$name"
  log="$out/logs/$name.log"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$findings" "$out/logs"
  if [ -x "$out/${base}_seeds" ]; then
    "$out/${base}_seeds" "$seeds" "$out/seeds/$base.dict" >"$out/logs/$base.seeds.log" 2>&1 || {
      echo "$out/${base}_seeds failed: see $out/logs/$base.seeds.log" >&2; exit 2; }
  fi
  options=""
  [ -f "$root/fuzz/$base.options" ] && options=$(grep -v '^#' "$root/fuzz/$base.options" | tr '\n' ' ')
  # With a seeds program, a seed file longer than the entry point's
  # -max_len is left out: the program writes a cut of its own that keeps
  # the format whole, where libFuzzer would cut it at that length, wherever
  # that falls (as it does for the entry points without one).
  maxlen=""
  [ -x "$out/${base}_seeds" ] && maxlen=$(echo "$options" | sed -n 's/.*-max_len=\([0-9]*\).*/\1/p')
  if [ -f "$root/fuzz/$base.seeds" ]; then
    grep -v '^#' "$root/fuzz/$base.seeds" | while read -r pattern; do
      [ -n "$pattern" ] || continue
      case $pattern in /*) ;; *) pattern="$root/$pattern" ;; esac
      # Named after their folder too: the packs' files share their names.
      for f in $pattern; do
        [ -f "$f" ] || continue
        [ -n "$maxlen" ] && [ "$(wc -c <"$f")" -gt "$maxlen" ] && continue
        cp "$f" "$seeds/$(basename "$(dirname "$f")")-$(basename "$f")"
      done
    done
  fi
  dict=""
  if [ -f "$root/fuzz/$base.dict" ]; then dict="-dict=$root/fuzz/$base.dict"
  elif [ -f "$out/seeds/$base.dict" ]; then dict="-dict=$out/seeds/$base.dict"; fi
  display=""
  if [ -f "$root/fuzz/$base.display" ]; then
    if ! command -v xvfb-run >/dev/null; then
      echo "$name: needs xvfb-run (a virtual display): skipped" >&2
      summary="$summary$name: skipped (no xvfb-run)
"
      continue
    fi
    display='xvfb-run -a -s "-screen 0 1600x1000x24"'
  fi
  before=$(ls "$findings" | wc -l)

  echo "== $name: $seconds s, seeds $(ls "$seeds" | wc -l), corpus $(ls "$corpus" | wc -l)"
  # One process, one job: the machine is shared. A run that takes more than
  # 10 s is a hang; leaks are reported at the end of each run. No other
  # process writes to the corpus folder, so it is not read again every
  # second (-reload=0): reading back and hashing each input the run itself
  # added took a seventh of an IGES run with its large inputs.
  # An input's share of the mutations shrinks with its time
  # (-entropic_scale_per_exec_time=1): where a few inputs take a hundred
  # times as long as the rest (IGES B-rep faces, design files with many
  # passes, round trips), the runs went mostly to repeating those. With the
  # scaling, in 120 s runs from the seeds side by side, most rates rose
  # (IGES 318 -> 4,915, the design document 241 -> 2,727, VDA-FS 1,493 ->
  # 9,532, EDX 4,769 -> 10,121), a few stayed (settings, tips) and one fell
  # (the viewer document 3,605 -> 2,745), at about the same coverage; the
  # faster runs found faults that the slower ones had not.
  # The toolkit's own leaks (GTK, fontconfig, ...) are named in the
  # suppression file of the tests; nothing of ours is suppressed.
  lsan="suppressions=$root/tools/sanitizer/lsan.supp:print_suppressions=0"
  eval "$display env LSAN_OPTIONS=\"\$lsan\" NO_AT_BRIDGE=1 \"\$out/\$name\" \"\$corpus\" \"\$seeds\"" \
    "$dict -max_total_time=\"\$seconds\" -timeout=10 -detect_leaks=1 -reload=0 -entropic_scale_per_exec_time=1 -print_final_stats=1 $options ${FUZZ_FLAGS:-}" \
    "-artifact_prefix=\"\$findings/\"" >"$log" 2>&1
  rc=$?

  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  added=$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -1)
  cov0=$(sed -n 's/.*INITED cov: \([0-9]*\).*/\1/p' "$log" | tail -1)
  cov1=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | sed 's/cov: //')
  after=$(ls "$findings" | wc -l)
  if [ "$rc" -ne 0 ] || [ "$after" -gt "$before" ]; then
    found=1
    what=$(grep -m1 -o 'ERROR: [A-Za-z]*Sanitizer: [a-z-]*\|runtime error: .*\|ERROR: libFuzzer: [a-z-]*\|uncaught exception.*' "$log" | head -1)
    result="FOUND ($what): $(ls -t "$findings" | head -1) in $findings"
  else
    result="no crash, hang or leak"
  fi
  line="$name: ${execs:-?} executions (${rate:-?}/s), coverage ${cov0:-?} -> ${cov1:-?} (+${added:-?} inputs); $result"
  echo "$line"
  summary="$summary$line
"
done
echo "== summary"
printf '%s' "$summary"
exit $found
