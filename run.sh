#!/usr/bin/env bash
# Installs what is missing, builds, makes sure a database server answers (starting the private
# one under the program folder when none does) and starts Bilvora.
#
# The program folder is BILVORA_HOME, by default ./home beside this script; the shipped data
# files are copied there (newer files replace older ones).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
[ -f build/CMakeCache.txt ] || cmake --preset default
cmake --build build
export BILVORA_HOME=${BILVORA_HOME:-$PWD/home}
mkdir -p "$BILVORA_HOME"
cp -ru data/. "$BILVORA_HOME/"
build/bin/Bilvora --local-server
exec build/bin/Bilvora "$@"
