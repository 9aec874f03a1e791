#!/usr/bin/env bash
# Installs what is missing, builds everything (Release, assertions on) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
export QT_QPA_PLATFORM=offscreen
export ORVEL_TESTDATA="${ORVEL_TESTDATA:-$(cd .. && pwd)/shared/testdata}"
cd build
ctest --output-on-failure -j"$(nproc)"
