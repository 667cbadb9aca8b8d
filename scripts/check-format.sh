#!/usr/bin/env bash
# Fails when a C++ source differs from the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

# The sources git knows of; in a tree without git (a release tarball) every source file, build
# folders (those holding a CMakeCache.txt) left out.
list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'
  else
    find . -type d \( -name .git -o -exec test -e '{}/CMakeCache.txt' \; \) -prune \
      -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}

list_sources | xargs -0 -r clang-format --dry-run --Werror
