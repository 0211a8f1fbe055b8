#!/usr/bin/env bash
# Installs what is missing, builds with the tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh -DBUILD_TESTING=ON
# Most tests wait on the simulator's pacing and on timers, not on the
# processor, so several run on each core.
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --parallel "$(( $(nproc) * 4 ))" "$@"
