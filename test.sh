#!/usr/bin/env bash
# Installs what is missing, builds everything (Release, assertions on) and runs every test:
# each GoogleTest program once, whole, with its cases in a shuffled order (so that no case
# passes only because of the order it runs in), then through CTest the tests that are no
# GoogleTest cases (layering, scripts, fuzzers, the sanitized programs, the X server run).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
export QT_QPA_PLATFORM=offscreen
export ORVEL_TESTDATA="${ORVEL_TESTDATA:-$(cd .. && pwd)/shared/testdata}"
status=0
./scripts/run-gtests-shuffled.sh build "$(nproc)" || status=1
cd build
ctest --output-on-failure -j"$(nproc)" -LE '^gtest:' || status=1
exit "$status"
