#!/bin/sh
# pe_sweep.sh [DIR...] — opens every Windows executable and DLL found under
# the folders (default: /usr /opt /root) with korvane-cli and the shipped PE
# parser, and reports each file that fails: korvane-cli ended by a signal or
# with an internal error, a run longer than the guard, a fault of the parser
# script in the log (its own report or a Lua error naming the script), or a
# document that is not ready (with its error lines). Ends with the counts, the
# total time and the slowest file; the exit status is 1 when any file failed.
#
# Files are the regular files named *.exe, *.dll, *.sys, *.efi, *.ocx, *.cpl
# or *.scr whose probe offers the PE parser; the others are counted and
# skipped. korvane-cli runs with an empty options folder, the reference scan
# and the string scans as the parser proposes them.
#
# Environment: KORVANE_CLI (default build/release/src/cli/korvane-cli, whose
# folder holds the shipped parsers), PE_SWEEP_GUARD (seconds per file,
# default 120).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${KORVANE_CLI:-$root/build/release/src/cli/korvane-cli}
guard=${PE_SWEEP_GUARD:-120}
[ -x "$cli" ] || { echo "no korvane-cli at $cli (build first)" >&2; exit 1; }
parsers=$(dirname "$cli")
[ -f "$parsers/pe.lua" ] || { echo "no pe.lua beside $cli" >&2; exit 1; }
[ $# -gt 0 ] || set -- /usr /opt /root

work=$(mktemp -d /tmp/pe-sweep-XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"

find "$@" -xdev -type f \( -iname '*.exe' -o -iname '*.dll' -o -iname '*.sys' -o -iname '*.efi' \
  -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.scr' \) 2>/dev/null | sort > "$work/files"

files=0 pe=0 failed=0 slowest=0 slowest_file=-
start=$(date +%s%N)
while IFS= read -r file; do
  files=$((files + 1))
  first=$("$cli" probe "$file" --parsers "$parsers" 2>/dev/null | head -n 1 | cut -f 1) || true
  [ "$first" = "PE" ] || continue
  pe=$((pe + 1))
  t0=$(date +%s%N)
  status=0
  timeout -s KILL "$guard" "$cli" log "$file" --parsers "$parsers" --parser PE > "$work/log" 2> "$work/err" || status=$?
  ms=$((($(date +%s%N) - t0) / 1000000))
  if [ "$ms" -gt "$slowest" ]; then slowest=$ms slowest_file=$file; fi
  reason=
  if [ "$status" -ge 128 ]; then
    reason="ended by signal $((status - 128)) after $ms ms"
  elif [ "$status" -gt 1 ]; then
    reason="exit status $status: $(head -n 1 "$work/err")"
  elif grep -q -e 'fault of the parser' -e '\.lua:' "$work/log"; then
    reason="script fault: $(grep -m 1 -e 'fault of the parser' -e '\.lua:' "$work/log")"
  elif [ "$status" -eq 1 ]; then
    reason="not ready: $(grep -m 3 '^error: ' "$work/log" | tr '\n' ' ')"
  fi
  if [ -n "$reason" ]; then
    failed=$((failed + 1))
    printf 'FAIL %s: %s\n' "$file" "$reason"
  fi
done < "$work/files"
total=$((($(date +%s%N) - start) / 1000000))
printf 'files %d, PE files %d, failed %d, total %d ms, slowest %d ms (%s)\n' \
  "$files" "$pe" "$failed" "$total" "$slowest" "$slowest_file"
[ "$failed" -eq 0 ]
