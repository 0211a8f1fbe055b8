#!/usr/bin/env bash
# Configures and builds into build/; arguments go to the configure step,
# e.g. -DBUILD_TESTING=ON for the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
# A unity build: sources compiled in batches of 16, so the headers are read
# (and the precompiled ones loaded) once a batch.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 "$@" >/dev/null
cmake --build build --parallel "$(nproc)"
