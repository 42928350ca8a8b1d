#!/usr/bin/env bash
# Installs what is missing, builds, makes sure a database server answers (starting the private
# one under the program folder when none does) and starts Bilvora.
#
# The program folder is BILVORA_HOME, by default ./home beside this script; the shipped data
# files are copied there: the program's own files (create scripts, help, logo) are replaced by
# newer ones, the files a user edits (layouts, language texts, currency list) only put there when
# missing, so a layout changed in the designer is never overwritten by a newer shipped one.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
[ -f build/CMakeCache.txt ] || cmake --preset default
cmake --build build
export BILVORA_HOME=${BILVORA_HOME:-$PWD/home}
mkdir -p "$BILVORA_HOME"
for f in data/*; do
  case "$f" in
    *.FRM | *.INI | *.ini) cp -n "$f" "$BILVORA_HOME/" ;;
    *) cp -ru "$f" "$BILVORA_HOME/" ;;
  esac
done
build/bin/Bilvora --local-server
exec build/bin/Bilvora "$@"
