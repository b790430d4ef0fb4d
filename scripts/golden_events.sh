#!/usr/bin/env bash
# golden_events.sh - records the event logs of a fixed set of seeded and scripted matches,
# so that work meant to change only speed can be checked to leave what the game does
# byte for byte the same.
#   scripts/golden_events.sh SIM OUTDIR             record the set with the yardstar-sim SIM
#   scripts/golden_events.sh SIM OUTDIR GOLDENDIR   record, then compare with GOLDENDIR
# Exit 0 when every log matches (or when only recording), 1 on a difference, 2 on misuse.
set -u
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 SIM OUTDIR [GOLDENDIR]" >&2
  exit 2
fi
sim=$1 out=$2 golden=${3:-}
[ -x "$sim" ] || { echo "golden_events: $sim is not an executable" >&2; exit 2; }
mkdir -p "$out"

run() {  # run NAME ARGS...: one log, plus the program's own summary and exit code
  local name=$1
  shift
  # the summary's times and rates are wall-clock figures: left out of the comparison
  "$sim" "$@" --events "$out/$name.jsonl" 2>&1 |
    grep -Ev '^(throw to face|time:|.*per second)' >"$out/$name.out"
  echo "exit ${PIPESTATUS[0]}" >>"$out/$name.out"
}

jobs_max=${GOLDEN_JOBS:-4}
throttle() { while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n; done; }

colours=(Red Green Yellow Blue)
for mode in computer local; do
  for players in 2 4; do
    for seed in $(seq 1 12); do
      throttle
      run "$mode-p$players-s$seed" --mode "$mode" --players "$players" --seed "$seed" \
        --colour "${colours[$((seed % 4))]}" &
    done
    # several matches in a row: later matches start from the state the earlier left
    throttle
    run "$mode-p$players-multi" --mode "$mode" --players "$players" --seed 100 --matches 6 &
  done
done
# scripted throws: sixes in a row, captures, throws with no legal move
throttle; run dice-c2-sixes --mode computer --players 2 --colour Red --seed 1 \
  --dice 6,6,6,6,6,6,6,6,6,6,2,6,3,1,1,1 --max-frames 1600 &
throttle; run dice-l4-capture --mode local --players 4 --colour Red --seed 1 \
  --dice 6,6,6,2,6,1,6,3,2,1,1,1 --max-frames 1200 &
throttle; run dice-l4-mixed --mode local --players 4 --colour Green --seed 5 \
  --dice 6,5,4,3,2,1,6,6,1,2,3,4,5,6,6,6,2 &
throttle; run dice-c4-ones --mode computer --players 4 --colour Yellow --seed 7 --dice 1,1,1,1,1,1,1,1,6,1,1 &
# the bench's own path (no referee) must play the same matches
throttle; run bench-c4 --bench --mode computer --players 4 --seed 9 --matches 4 &
throttle; run bench-l2 --bench --mode local --players 2 --seed 9 --matches 4 &
throttle; run bench-online-d4 --bench --online --devices 4 --seed 9 --matches 2 &
for seed in 1 2 3 4 5; do
  throttle; run "online-d4-s$seed" --online --devices 4 --seed "$seed" &
done
for seed in 1 2; do
  throttle; run "online-d2-s$seed" --online --devices 2 --seed "$seed" &
done
wait

[ -n "$golden" ] || exit 0
if diff -r -q "$golden" "$out" >/dev/null; then
  echo "golden_events: all $(ls "$out"/*.jsonl | wc -l) logs identical to $golden"
  exit 0
fi
echo "golden_events: logs differ from $golden:" >&2
diff -r -q "$golden" "$out" >&2
exit 1
