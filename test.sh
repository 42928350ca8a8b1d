#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest (the tests start and stop
# their own private MariaDB server).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
[ -f build/CMakeCache.txt ] || cmake --preset default
cmake --build build
ctest --test-dir build --output-on-failure -j2
