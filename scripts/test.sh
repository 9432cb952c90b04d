#!/usr/bin/env bash
# Builds Trelvo (installing what is missing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
(cd build && ctest --output-on-failure --timeout 600 -j"$(nproc)")

# The core's tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (no windows: the Qt libraries are not built for it).
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD"
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVO_BUILD_APP=OFF -DTRELVO_SANITIZE=ON \
  "${LAUNCHER[@]}" >/dev/null
cmake --build build-asan -j"$(nproc)"
cd build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure --timeout 900 -j"$(nproc)"
