#!/usr/bin/env bash
# Installs what is missing and builds the installation folder build/app.
# Extra CMake settings may be given in QUELVO_CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# shellcheck disable=SC2086
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QUELVO_CMAKE_ARGS:-} >/dev/null
cmake --build build
