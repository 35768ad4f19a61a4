#!/usr/bin/env bash
# Fails when any C++ file of the tree differs from what clang-format makes of it with the
# committed .clang-format. The version is pinned: other versions lay out the same code
# differently, so the check runs clang-format-14 by name, never whatever `clang-format` is.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
command -v "$format" >/dev/null || { echo "$format is missing (scripts/setup.sh, or apt-get install $format)" >&2; exit 1; }
git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run --Werror
echo "clang-format: the tree keeps the house style"
