#!/usr/bin/env bash
# Compiles every C++ file of a configured build once more with clang, syntax only, so that code
# only gcc accepts cannot slip in unseen. Usage: clang-check.sh BUILD_DIR [JOBS]
set -euo pipefail
dir="$1"
jobs="${2:-2}"
cd "$dir"
# compile_commands.json has one "command" line per file; undo its JSON escapes, swap the compiler
# for clang and drop the object file.
grep '"command"' compile_commands.json \
  | sed -e 's/^ *"command": "//' -e 's/",\{0,1\}$//' \
        -e 's/\\\\/\x01/g' -e 's/\\"/"/g' -e 's/\x01/\\/g' \
        -e 's#^[^ ]* #clang++ -fsyntax-only -Wno-unknown-warning-option #' -e 's# -o [^ ]*##' \
  | xargs -d '\n' -n 1 -P "$jobs" sh -c 'eval "$1"' clang-check
