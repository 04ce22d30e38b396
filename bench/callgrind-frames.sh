#!/usr/bin/env bash
# Instructions per frame of GameLogicRunLogic under callgrind, for each profiled case of core_bench:
# the mean over its 60 frames and the costliest frame.
#   bash bench/callgrind-frames.sh build/bin/core_bench [case ...]
# Cases: worst, burst, innermost:N (the N innermost balls loose; innermost:500 is the searched worst).
set -euo pipefail
bench="${1:?core_bench path}"; shift
cases=("$@")
[ ${#cases[@]} -eq 0 ] && cases=(burst worst innermost:100 innermost:200 innermost:300 innermost:400 innermost:500)
out="$(mktemp -d "${TMPDIR:-/tmp}/callgrind-frames-XXXXXX")"
trap 'rm -rf "$out"' EXIT
printf '%-16s %14s %14s  %s\n' case "mean Ir/frame" "worst frame" hash
for c in "${cases[@]}"; do
  case "$c" in
    worst) args=(--profile-worst-case) ;;
    burst) args=(--profile-burst-case) ;;
    innermost:*) args=(--profile-innermost-case "${c#innermost:}") ;;
    *) echo "unknown case: $c" >&2; exit 2 ;;
  esac
  rm -f "$out"/cg.*
  line="$(valgrind --tool=callgrind --collect-atstart=no --toggle-collect="GameLogicRunLogic*" \
      --dump-after="GameLogicRunLogic(GameState&, CRandom&, double)" --callgrind-out-file="$out/cg.%p" "$bench" "${args[@]}" 2>/dev/null)"
  # One dump a frame; the final dump at exit holds nothing collected.
  stats="$(for f in "$out"/cg.*; do sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$f"; done \
      | awk '$1 > 0 { n++; s += $1; if ($1 > m) m = $1 } END { printf "%.0f %.0f %d", s / n, m, n }')"
  read -r mean worst n <<<"$stats"
  printf '%-16s %14s %14s  %s (%s frames)\n' "$c" "$mean" "$worst" "${line##*hash }" "$n"
done
