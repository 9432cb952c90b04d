#!/usr/bin/env bash
# Builds and runs the archive benchmark (needs zip and unzip on the PATH).
# Usage: bench/run.sh [scratch folder]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTRELVO_BUILD_BENCH=ON -DTRELVO_BUILD_APP=OFF -DTRELVO_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --target bench_archive
./build-bench/bench/bench_archive "$@"
