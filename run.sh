#!/usr/bin/env bash
# Installs what is missing, builds Orvel in Release and starts it. Arguments are passed on
# (a drawing file path is the one argument the program takes).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target orvel
exec ./build/orvel "$@"
