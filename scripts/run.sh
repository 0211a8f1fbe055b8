#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program with a simulated
# instrument behind it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

sim_out=$(mktemp)
build/sim/kestrix-sim --model "${KESTRIX_SIM_MODEL:-17}" --time-scale "${KESTRIX_SIM_TIME_SCALE:-1}" >"$sim_out" &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; rm -f "$sim_out"' EXIT
for _ in $(seq 50); do [ -s "$sim_out" ] && break; sleep 0.1; done
device=$(head -n 1 "$sim_out")
echo "Simulated instrument on $device"

KESTRIX_PORTS="$device" build/app/kestrix "$@"
