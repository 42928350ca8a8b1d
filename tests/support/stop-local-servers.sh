#!/usr/bin/env bash
# Cleanup fixture of the local server tests: kills every server whose data folder lies under the
# given folder (left by a crashed or killed test run) and removes the folder.
set -u
root=${1:?folder}
for p in /proc/[0-9]*; do
  if tr '\0' '\n' < "$p/cmdline" 2>/dev/null | grep -q -F -e "--datadir=$root/"; then
    kill -9 "${p#/proc/}" 2>/dev/null || true
  fi
done
rm -rf "$root"
exit 0
