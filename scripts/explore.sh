#!/usr/bin/env bash
# Explores interleavings of a run's events on the virtual clock, from seeds,
# for a while; prints the script of every seed that breaks a rule of the run.
#   scripts/explore.sh --seconds 600 [--seed S]
#   scripts/explore.sh --script 'steps=2 seconds=1 ... | 1130 eut-fail 0'   replays one
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test-build
scripts/build.sh -DBUILD_TESTING=ON >/dev/null
cmake --build build --target run_explore >/dev/null
# The journals of the runs explored are synced record by record: memory
# makes that cheap where the system has it.
[ -d /dev/shm ] && export TMPDIR=/dev/shm
exec build/tests/run/run_explore "$@"
