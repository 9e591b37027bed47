#!/usr/bin/env bash
# Installs what is missing, checks the formatting (first: it takes a second), builds without the
# benchmarks (warnings are errors), runs every test, then builds the core library and its tests
# with the address and undefined-behaviour sanitizers and runs them. Browser tests run offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELVO_WERROR=ON -DQUELVO_BUILD_BENCH=OFF >/dev/null
cmake --build build --target format-check
cmake --build build
export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
ctest --test-dir build --output-on-failure -j2 --timeout 300

echo "Sanitizer build of the core (address, undefined behaviour)"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELVO_CORE_ONLY=ON \
  -DQUELVO_SANITIZE=address,undefined -DQUELVO_WERROR=ON >/dev/null
# The drawing tool runs at build time on the system's font libraries, whose own caches are
# reported as leaks; the leak check applies to the tests.
ASAN_OPTIONS=detect_leaks=0 cmake --build build-sanitize --target core_tests
ctest --test-dir build-sanitize --output-on-failure -j2 --timeout 600
