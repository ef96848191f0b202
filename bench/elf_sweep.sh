#!/bin/sh
# elf_sweep.sh [DIR...] — opens every x86-64 ELF shared object found in the
# folders (default: /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu, searched
# recursively) with korvane-cli and the shipped ELF parser, and reports each
# file that fails: korvane-cli ended by a signal or with an internal error, a
# run longer than the guard, a document that is not ready, an error line in
# its log, a line of the parser itself ("ELF: ...", which says what it could
# not read or had to leave out), or no .text section as a 64-bit code
# segment. Ends with the counts, the parse times of the C and C++ libraries,
# the slowest parse and the total time; the exit status is 1 when any file
# failed.
#
# A file counts when it is a regular file (symbolic links are followed once
# per target) whose header says ELF64, little-endian, shared object, x86-64.
# korvane-cli runs with an empty options folder and without the scans: the
# sweep is about the parser.
#
# Environment: KORVANE_CLI (default build/release/src/cli/korvane-cli, whose
# folder holds the shipped parsers), ELF_SWEEP_GUARD (seconds per file,
# default 120).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${KORVANE_CLI:-$root/build/release/src/cli/korvane-cli}
guard=${ELF_SWEEP_GUARD:-120}
[ -x "$cli" ] || { echo "no korvane-cli at $cli (build first)" >&2; exit 1; }
[ -f "$(dirname "$cli")/elf.lua" ] || { echo "no elf.lua beside $cli" >&2; exit 1; }
[ $# -gt 0 ] || set -- /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu

work=$(mktemp -d /tmp/elf-sweep-XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"

find "$@" -name '*.so*' \( -type f -o -type l \) 2>/dev/null | while IFS= read -r file; do
  readlink -f "$file"
done | sort -u > "$work/files"

files=0 failed=0 slowest=0 slowest_file=-
start=$(date +%s%N)
while IFS= read -r file; do
  [ -f "$file" ] || continue
  head=$(od -An -tx1 -N20 "$file" 2>/dev/null | tr -d ' \n')
  case "$head" in
    7f454c460201????????????????????03003e00) ;;
    *) continue ;;
  esac
  files=$((files + 1))
  problem=
  status=0
  timeout "$guard" "$cli" log "$file" --parser ELF --no-refs --strings "" > "$work/log" 2> "$work/err" || status=$?
  if [ "$status" -eq 124 ]; then
    problem="no answer within ${guard}s"
  elif [ "$status" -gt 1 ]; then
    problem="exit status $status: $(head -c 300 "$work/err")"
  elif [ "$status" -eq 1 ]; then
    problem="not ready: $(grep '^error: ' "$work/log" | head -n 3 | tr '\n' ' ')"
  elif grep -q '^error: ' "$work/log"; then
    problem="error lines: $(grep '^error: ' "$work/log" | head -n 3 | tr '\n' ' ')"
  elif grep -q 'ELF: ' "$work/log"; then
    problem="parser lines: $(grep 'ELF: ' "$work/log" | head -n 3 | tr '\n' ' ')"
  else
    text=$(timeout "$guard" "$cli" segments "$file" --parser ELF --no-refs --strings "" 2>/dev/null |
           awk -F '\t' '$6 == ".text" { print $5 }')
    [ "$text" = "64" ] || problem="no .text code segment (found '$text')"
  fi
  # "Main parser is successed in 0.012s": the parse time in milliseconds.
  seconds=$(sed -n 's/^Main parser is [a-z]* in \([0-9.]*\)s$/\1/p' "$work/log" | head -n 1)
  ms=$(awk -v s="${seconds:-0}" 'BEGIN { printf "%d", s * 1000 }')
  if [ "$ms" -gt "$slowest" ]; then slowest=$ms slowest_file=$file; fi
  case "$(basename "$file")" in
    libc.so.*|libstdc++.so.*) echo "parse time of $(basename "$file"): ${seconds:-?}s" ;;
  esac
  if [ -n "$problem" ]; then
    failed=$((failed + 1))
    echo "FAIL $file: $problem"
  fi
done < "$work/files"
end=$(date +%s%N)

echo "x86-64 shared objects: $files, failed: $failed"
echo "slowest parse: ${slowest} ms ($slowest_file)"
echo "total time: $(( (end - start) / 1000000 )) ms"
[ "$failed" -eq 0 ]
