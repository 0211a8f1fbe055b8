#!/usr/bin/env bash
# Kills `kestrix-cli run` against kestrix-sim N times (default 100) at random
# moments with SIGKILL; after each kill lists the journals and writes the
# report of the killed run. Counts the kills, the judgements lost (steps the
# run printed as passed that its journal does not hold) and the journals that
# could not be listed or reported. Everything happens in a folder of its own;
# the builds are taken from build/ (BUILD=... for another). Needs python3.
# Usage: scripts/kill-campaign.sh [N]
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-100}
build=${BUILD:-build}
cli=$PWD/$build/app/cli/kestrix-cli
sim=$PWD/$build/sim/kestrix-sim
for program in "$cli" "$sim"; do
  [ -x "$program" ] || { echo "$program is missing: build first" >&2; exit 2; }
done

work=$(mktemp -d)
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$HOME"

# Eight steps of a minute each (500 V to 570 V), a second each at the
# simulator's time scale.
setting=$work/eight.ksx
"$cli" new --machine 1 "$setting" >/dev/null
python3 - "$setting" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
def patch(label, value):
    text = label.encode('utf-16-le')
    at = data.index(bytes([0xff, 0xfe, 0xff, len(label)]) + text) + 4 + len(text)
    data[at:at + 4] = struct.pack('<i', value)
for label, value in (('[m_nValueType]', 1), ('[m_lStart]', 500), ('[m_lEnd]', 570), ('[m_lStep]', 10)):
    patch(label, value)  # the first of each is the voltage's
open(path, 'wb').write(data)
PY

mkfifo "$work/sim.out"
"$sim" --model 1 --time-scale 60 >"$work/sim.out" &
sim_pid=$!
read -r device <"$work/sim.out"
export KESTRIX_PORTS=$device

lost=0
unreadable=0
journaled=0
printed=0
for ((kill_no = 1; kill_no <= kills; ++kill_no)); do
  log=$work/run-$kill_no.log
  "$cli" run --yes --no-resume --no-report "$setting" >"$log" 2>&1 </dev/null &
  run_pid=$!
  sleep "$((RANDOM % 6)).$((RANDOM % 1000))"
  kill -KILL "$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true

  if ! "$cli" journal list >"$work/list" 2>"$work/list.err"; then
    unreadable=$((unreadable + 1))
    echo "kill $kill_no: journal list failed: $(cat "$work/list.err")" >&2
  fi
  name=$(sed -n 's/^Journal: //p' "$log")
  [ -n "$name" ] || continue # killed before its journal was started
  passed=$(grep -c ' ended: PASS$' "$log" || true)
  journaled=$((journaled + 1))
  printed=$((printed + passed))
  done_steps=$(awk -F'\t' -v name="$name" '$1 == name { split($4, steps, "/"); print steps[1] }' "$work/list")
  if [ -z "$done_steps" ]; then
    unreadable=$((unreadable + 1))
    echo "kill $kill_no: $name is not listed" >&2
    continue
  fi
  if ((passed > done_steps)); then
    lost=$((lost + passed - done_steps))
    echo "kill $kill_no: $name printed $passed passed steps, its journal holds $done_steps" >&2
  fi
  if ! "$cli" report --journal "$name" --out "$work/report-$kill_no.xlsx" >/dev/null 2>"$work/report.err"; then
    unreadable=$((unreadable + 1))
    echo "kill $kill_no: the report of $name failed: $(cat "$work/report.err")" >&2
  fi
done

echo "kills: $kills ($journaled after the run's journal was started)"
echo "judgements printed by the killed runs: $printed"
echo "judgements lost: $lost"
echo "journals unreadable: $unreadable"
[ "$lost" -eq 0 ] && [ "$unreadable" -eq 0 ]
