#!/usr/bin/env bash
# Holds every line of C++ changed since the code took on its style
# (.clang-format) to that style; the lines before it are left as they are.
# Prints what clang-format would change and fails if anything.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-format: not a git checkout; nothing to compare" >&2
  exit 0
fi
base=$(git log --diff-filter=A --format=%H -- .clang-format | tail -n 1)
if [ -z "$base" ]; then
  echo "check-format: the history does not reach the style's start; nothing to compare" >&2
  exit 0
fi
changes=$(git clang-format --style=file --extensions cpp,h --diff "$base" -- . 2>&1 || true)
case "$changes" in
  "" | "no modified files to format" | "clang-format did not modify any files") exit 0 ;;
esac
echo "$changes"
echo "check-format: the lines above, changed since $base, are not in the style of .clang-format" >&2
echo "(git clang-format --style=file $base formats them)" >&2
exit 1
