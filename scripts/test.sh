#!/usr/bin/env bash
# Installs what is missing, builds with the tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test-build
# The programs only the tests run are installed while the build compiles.
# Any password is asked for here, before they go to the background.
[ "$(id -u)" -eq 0 ] || scripts/install-deps.sh --test-tools --check || sudo -v
mkdir -p build
tools_log=build/install-test-tools.log
scripts/install-deps.sh --test-tools --no-prompt >"$tools_log" 2>&1 &
tools=$!
scripts/build.sh -DBUILD_TESTING=ON || { wait $tools; exit 1; }
wait $tools || { cat "$tools_log" >&2; echo "$0: the tests' programs could not be installed" >&2; exit 1; }
# Configured again, so the tests that need those programs are added.
scripts/build.sh -DBUILD_TESTING=ON
# Most tests wait on the simulator's pacing and on timers, not on the
# processor, so several run on each core.
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --parallel "$(( $(nproc) * 4 ))" "$@"
