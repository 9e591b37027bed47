#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quelvo on the shipped sample bank.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec ./build/app/Vx_Pc "$@"
