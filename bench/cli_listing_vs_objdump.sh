#!/bin/sh
# cli_listing_vs_objdump.sh [MEGABYTES] — whole process against whole process:
# `korvane-cli listing FILE --code 64` (with the reference scan, as the
# parser proposes it) against `objdump -D -b binary -m i386:x86-64 FILE`, both
# writing to /dev/null, on the same file in the same run.
#
# FILE is made here (never committed): the .text sections of the system's
# shared libraries, concatenated and repeated up to MEGABYTES (default 100).
# A small script parser made here proposes one 64-bit code segment over the
# whole file with references and the 8-bit string scan. The listing is also
# timed without the reference scan (--no-refs) to tell the walk from the scan.
#
# The machine may be shared and its speed may change from minute to minute:
# the commands run BENCH_RUNS times (default 3) in turn, and the ratios are
# taken between the medians.
#
# BENCH_FILE=PATH compares on an existing x86-64 executable or library
# instead: `korvane-cli listing PATH` with the shipped parsers (the format
# parser's proposal, scans included) against `objdump -d PATH`.
#
# Environment: KORVANE_CLI (default build/release/src/cli/korvane-cli),
# BENCH_DIR (default build/release/bench-cli), BENCH_REFS=0 to time only the
# listing without the reference scan, BENCH_RUNS, BENCH_FILE.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
megabytes=${1:-100}
cli=${KORVANE_CLI:-$root/build/release/src/cli/korvane-cli}
dir=${BENCH_DIR:-$root/build/release/bench-cli}
[ -x "$cli" ] || { echo "no korvane-cli at $cli (build first)" >&2; exit 1; }
mkdir -p "$dir/parsers" "$dir/config" "$dir/parts"
export XDG_CONFIG_HOME="$dir/config"

file="$dir/text-$megabytes.bin"
bytes=$((megabytes * 1024 * 1024))
if [ -n "${BENCH_FILE:-}" ]; then
  file=$BENCH_FILE
  [ -f "$file" ] || { echo "no file $file" >&2; exit 1; }
elif [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -ne "$bytes" ]; then
  : > "$dir/all.text"
  for lib in /usr/lib/x86_64-linux-gnu/*.so*; do
    [ -f "$lib" ] || continue
    part="$dir/parts/$(basename "$lib").text"
    objcopy -O binary --only-section=.text "$lib" "$part" 2>/dev/null || continue
    cat "$part" >> "$dir/all.text"
    [ "$(stat -c %s "$dir/all.text")" -lt "$bytes" ] || break
  done
  rm -rf "$dir/parts"
  have=$(stat -c %s "$dir/all.text")
  [ "$have" -gt 0 ] || { echo "no .text sections found" >&2; exit 1; }
  : > "$file"
  while [ "$(stat -c %s "$file")" -lt "$bytes" ]; do cat "$dir/all.text" >> "$file"; done
  truncate -s "$bytes" "$file"
  rm -f "$dir/all.text"
fi

cat > "$dir/parsers/raw64.lua" <<'LUA'
function ApiVersionUsed() return 2506 end
function KvnTitle() return 'Raw64' end
function IKnowThisFile(path) return 0, 64, 1, 0x8000 | 0x400000 end
function ParseFile(id, path, base, codesize)
  local f = io.open(path, 'rb')
  local size = f:seek('end')
  f:close()
  KvnFileAddCodeSegment(id, base, 0, size, size)
  return 1
end
LUA

if [ -n "${BENCH_FILE:-}" ]; then
  set -- listing "$file"
  disassemble="objdump -d"
else
  set -- listing "$file" --parsers "$dir/parsers" --code 64
  disassemble="objdump -D -b binary -m i386:x86-64"
fi

now() { date +%s.%N; }
seconds() { # command... -> elapsed seconds of the whole process
  start=$(now)
  "$@" > /dev/null
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

runs=${BENCH_RUNS:-3}
echo "file: $file ($(($(stat -c %s "$file") / 1048576)) MiB), $runs runs in turn"
walks=""; objdumps=""; listings=""
i=0
while [ "$i" -lt "$runs" ]; do
  i=$((i + 1))
  walk=$(seconds "$cli" "$@" --no-refs)
  objdump=$(seconds $disassemble "$file")
  line="run $i: listing --no-refs $walk s, $disassemble $objdump s"
  walks="$walks $walk"; objdumps="$objdumps $objdump"
  if [ "${BENCH_REFS:-1}" != 0 ]; then
    korvane=$(seconds "$cli" "$@")
    line="$line, listing with scans $korvane s"
    listings="$listings $korvane"
  fi
  echo "$line"
done
walk=$(echo $walks | tr ' ' '\n' | median)
objdump=$(echo $objdumps | tr ' ' '\n' | median)
printf 'median korvane-cli listing --no-refs:    %.2f s\n' "$walk"
printf 'median %s:   %.2f s\n' "$disassemble" "$objdump"
printf 'ratio objdump / listing no refs:         %s (above 1: korvane-cli is faster)\n' "$(ratio "$objdump" "$walk")"
if [ -n "$listings" ]; then
  korvane=$(echo $listings | tr ' ' '\n' | median)
  printf 'median korvane-cli listing (with scans): %.2f s\n' "$korvane"
  printf 'ratio objdump / korvane-cli:             %s (above 1: korvane-cli is faster)\n' "$(ratio "$objdump" "$korvane")"
fi
