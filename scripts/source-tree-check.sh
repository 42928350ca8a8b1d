#!/usr/bin/env bash
# Keeps the source tree free of what a test run writes. CTest runs it twice, as the set-up and the
# clean-up of a fixture that every test requires:
#
#   scripts/source-tree-check.sh snapshot SOURCEDIR BUILDDIR   notes the tree's state before the tests
#   scripts/source-tree-check.sh check SOURCEDIR BUILDDIR      fails, naming them, when files were
#                                                              added, changed or removed since
#
# The state is `git status` with ignored files, so a file under an ignore rule counts too; the
# build folders are left out. Outside a git checkout there is nothing to compare and it passes.
set -euo pipefail

cmd=${1:?snapshot or check}
src=$(cd "${2:?source folder}" && pwd -P)
build=$(mkdir -p "${3:?build folder}" && cd "$3" && pwd -P)
state=$build/source-tree.state

status() {
  local exclude=(":(exclude,glob)build*/**")
  case "$build/" in
    "$src"/*) exclude+=(":(exclude)${build#"$src"/}") ;;
  esac
  git -c safe.directory="$src" -C "$src" status --porcelain=v1 --ignored -- . "${exclude[@]}" | LC_ALL=C sort
}

if ! command -v git >/dev/null || ! git -c safe.directory="$src" -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "not a git checkout: the source tree is not compared"
  [ "$cmd" = snapshot ] && rm -f "$state"
  exit 0
fi

case "$cmd" in
  snapshot)
    status >"$state"
    ;;
  check)
    [ -f "$state" ] || { echo "no snapshot of the source tree: nothing to compare"; exit 0; }
    new=$(status | LC_ALL=C comm -13 "$state" -)
    if [ -n "$new" ]; then
      echo "The tests left these in the source tree ($src) (git status; ?? new, !! new and ignored," >&2
      echo "M changed, D removed); a test must write only into its own temporary or build folders:" >&2
      echo "$new" >&2
      exit 1
    fi
    echo "source tree unchanged by the tests"
    ;;
  *) echo "unknown command $cmd" >&2; exit 2 ;;
esac
