#!/bin/sh
# hostile_sweep.sh — sends mutated copies of small binaries built here (an
# ELF64 and an ELF32 executable with gcc, a PE32 and a PE32+ executable with
# the mingw-w64 compilers, a DOS program with nasm; the ones whose tools are
# missing are left out) through every korvane-cli command, with the sizes of
# their header fields pushed to their limits, and reports every run that
# exceeds the limits: more than LIMIT_SECONDS seconds (default 5), more than
# LIMIT_MB megabytes of resident memory (default 1024), ended by a signal or
# an internal error, or writing a control byte to stdout or stderr. Ends with
# the counts, the slowest run and the largest one; the exit status is 1 when
# any run failed.
#
# Mutations, one field per copy: every ELF header count, offset and entry
# size, every program header's offset, file size and memory size, every
# section header's address, offset and size (ELF64 and ELF32); the PE file
# header's section count and optional header size, SizeOfImage,
# SizeOfHeaders, the section alignment, every data directory's RVA and size,
# every section's VirtualSize, VirtualAddress, SizeOfRawData and
# PointerToRawData; the MZ header's page counts, header size and allocation.
# Values: 0, 1, the file size and one past it, 2^31 - 1, 2^31, the largest
# value of the field and one below it, and for 64-bit fields 2^40 and 2^55.
#
# Then the names command over three objects whose string table has no NUL
# byte (2,000, 8,000 and 30,000 symbols): time and memory of each.
#
# Commands: log, segments, names, listing, strings, refs at address 0,
# find --line, find --hex (the reference and string scans run as
# the parsers propose them). A run is killed after a guard of four times the
# time limit, so a hang shows as a failed run.
#
# Environment: KORVANE_CLI (default build/release/src/cli/korvane-cli, whose
# folder holds the shipped parsers), LIMIT_SECONDS, LIMIT_MB, SWEEP_VALUES
# (a space-separated subset of the values' names to try: zero one size
# past max31 min31 max maxless tib huge).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${KORVANE_CLI:-$root/build/release/src/cli/korvane-cli}
limit_s=${LIMIT_SECONDS:-5}
limit_mb=${LIMIT_MB:-1024}
[ -x "$cli" ] || { echo "no korvane-cli at $cli (build first)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed to patch the copies" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed to measure the runs" >&2; exit 1; }

work=$(mktemp -d /tmp/hostile-sweep-XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" "$work/samples" "$work/copies"

cat > "$work/sample.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
int sample_counter;
int sample_table[4] = {1, 2, 3, 4};
static char sample_buffer[4096];
static int sample_helper(int x) { return x * 3; }
int sample_visible(int x) { return sample_helper(x) + sample_table[x & 3] + sample_buffer[x & 4095]; }
int main(int argc, char** argv) {
  printf("%d\n", sample_visible(argc));
  puts(argv[0]);
  sample_counter = atoi(argv[0]);
  return sample_counter;
}
C
cat > "$work/dos.asm" <<'ASM'
org 0
section .text
start: mov ax, cs
  mov ds, ax
  mov dx, message
  mov ah, 9
  int 21h
  mov ax, 4C00h
  int 21h
message: db "hello$"
ASM
cc() { "$@" >/dev/null 2>&1 || true; }
cc gcc -O1 -o "$work/samples/elf64" "$work/sample.c"
cc gcc -O1 -m32 -no-pie -o "$work/samples/elf32" "$work/sample.c"
cc x86_64-w64-mingw32-gcc -O1 -o "$work/samples/pe64.exe" "$work/sample.c"
cc i686-w64-mingw32-gcc -O1 -o "$work/samples/pe32.exe" "$work/sample.c"
cc nasm -f bin -o "$work/samples/dos.bin" "$work/dos.asm"
if [ -f "$work/samples/dos.bin" ]; then
  # A 32-byte MZ header in front of the code: pages, header paragraphs, allocation.
  python3 - "$work/samples/dos.bin" "$work/samples/dos.exe" <<'PY'
import struct, sys
code = open(sys.argv[1], "rb").read()
size = 32 + len(code)
header = struct.pack("<2sHHHHHHHHHHHHH", b"MZ", size % 512, (size + 511) // 512, 0, 2, 0x10, 0xFFFF,
                     0, 0x100, 0, 0, 0, 0x1C, 0) + b"\0" * 4
open(sys.argv[2], "wb").write(header + code)
PY
  rm -f "$work/samples/dos.bin"
fi

# Writes the mutated copies of one sample into the copies folder, one file
# per field and value, named sample.field.value.
python3 - "$work/samples" "$work/copies" "${SWEEP_VALUES:-}" <<'PY'
import os, struct, sys
samples, copies, chosen = sys.argv[1], sys.argv[2], sys.argv[3].split()

def values(width, size):
    top = (1 << (8 * width)) - 1
    v = {"zero": 0, "one": 1, "size": size, "past": size + 1, "max31": 0x7FFFFFFF, "min31": 0x80000000,
         "max": top, "maxless": top - 1}
    if width == 8:
        v["tib"], v["huge"] = 1 << 40, 1 << 55
    return {k: x & top for k, x in v.items() if not chosen or k in chosen}

def fields_elf(b):
    is64 = b[4] == 2
    W = 8 if is64 else 4
    f = []
    if is64:
        f += [("e_phoff", 0x20, 8), ("e_shoff", 0x28, 8)]
        base = 0x36
    else:
        f += [("e_phoff", 0x1C, 4), ("e_shoff", 0x20, 4)]
        base = 0x2A
    f += [("e_phentsize", base, 2), ("e_phnum", base + 2, 2), ("e_shentsize", base + 4, 2),
          ("e_shnum", base + 6, 2), ("e_shstrndx", base + 8, 2)]
    phoff = struct.unpack_from("<Q" if is64 else "<I", b, 0x20 if is64 else 0x1C)[0]
    phent, phnum = struct.unpack_from("<HH", b, base)
    for i in range(phnum):
        at = phoff + i * phent
        if is64:
            f += [("ph%d.offset" % i, at + 8, 8), ("ph%d.vaddr" % i, at + 16, 8), ("ph%d.filesz" % i, at + 32, 8),
                  ("ph%d.memsz" % i, at + 40, 8)]
        else:
            f += [("ph%d.offset" % i, at + 4, 4), ("ph%d.vaddr" % i, at + 8, 4), ("ph%d.filesz" % i, at + 16, 4),
                  ("ph%d.memsz" % i, at + 20, 4)]
    shoff = struct.unpack_from("<Q" if is64 else "<I", b, 0x28 if is64 else 0x20)[0]
    shent, shnum = struct.unpack_from("<HH", b, base + 4)
    for i in range(shnum):
        at = shoff + i * shent
        if is64:
            f += [("sh%d.addr" % i, at + 16, 8), ("sh%d.offset" % i, at + 24, 8), ("sh%d.size" % i, at + 32, 8)]
        else:
            f += [("sh%d.addr" % i, at + 12, 4), ("sh%d.offset" % i, at + 16, 4), ("sh%d.size" % i, at + 20, 4)]
    return f

def fields_pe(b):
    lfanew = struct.unpack_from("<I", b, 0x3C)[0]
    fh = lfanew + 4
    opt = fh + 20
    is64 = struct.unpack_from("<H", b, opt)[0] == 0x20B
    f = [("NumberOfSections", fh + 2, 2), ("SizeOfOptionalHeader", fh + 16, 2), ("SectionAlignment", opt + 32, 4),
         ("SizeOfImage", opt + 56, 4), ("SizeOfHeaders", opt + 60, 4)]
    dirs = opt + (112 if is64 else 96)
    for i in range(16):
        f += [("dir%d.rva" % i, dirs + 8 * i, 4), ("dir%d.size" % i, dirs + 8 * i + 4, 4)]
    count = struct.unpack_from("<H", b, fh + 2)[0]
    table = opt + struct.unpack_from("<H", b, fh + 16)[0]
    for i in range(count):
        at = table + 40 * i
        f += [("sec%d.VirtualSize" % i, at + 8, 4), ("sec%d.VirtualAddress" % i, at + 12, 4),
              ("sec%d.SizeOfRawData" % i, at + 16, 4), ("sec%d.PointerToRawData" % i, at + 20, 4)]
    return f

def fields_mz(b):
    return [("e_cblp", 2, 2), ("e_cp", 4, 2), ("e_cparhdr", 8, 2), ("e_minalloc", 10, 2), ("e_maxalloc", 12, 2)]

count = 0
for name in sorted(os.listdir(samples)):
    b = open(os.path.join(samples, name), "rb").read()
    if b[:4] == b"\x7fELF":
        fields = fields_elf(b)
    elif b[:2] == b"MZ":
        lfanew = struct.unpack_from("<I", b, 0x3C)[0] if len(b) >= 0x40 else 0
        fields = fields_pe(b) if b[lfanew:lfanew + 4] == b"PE\0\0" else fields_mz(b)
    else:
        continue
    for field, at, width in fields:
        if at + width > len(b):
            continue
        for label, value in values(width, len(b)).items():
            copy = bytearray(b)
            copy[at:at + width] = value.to_bytes(width, "little")
            open(os.path.join(copies, "%s.%s.%s" % (name, field, label)), "wb").write(copy)
            count += 1
print("copies:", count, file=sys.stderr)
PY

runs=0 failed=0 slowest=0 slowest_run=- largest=0 largest_run=-
guard=$((limit_s * 4))
start=$(date +%s%N)
for copy in "$work"/copies/*; do
  for command in log segments names listing strings refs find-line find-hex; do
    case "$command" in
      refs) set -- refs "$copy" 0 ;;
      find-line) set -- find "$copy" --line 'bytes\)' ;;
      find-hex) set -- find "$copy" --hex "00 01 02 03" ;;
      *) set -- "$command" "$copy" ;;
    esac
    runs=$((runs + 1))
    status=0
    timeout -s KILL "$guard" /usr/bin/time -f "%e %M" -o "$work/time" "$cli" "$@" \
      > "$work/out" 2> "$work/err" || status=$?
    # time writes "Command exited with non-zero status N" before its figures.
    read -r seconds kb <<TIME || true
$(tail -n 1 "$work/time" 2>/dev/null)
TIME
    case "$seconds" in [0-9]*) ;; *) seconds=$guard kb=0 ;; esac
    ms=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1000 }')
    mb=$((kb / 1024))
    label="$command $(basename "$copy")"
    [ "$ms" -gt "$slowest" ] && { slowest=$ms; slowest_run=$label; }
    [ "$mb" -gt "$largest" ] && { largest=$mb; largest_run=$label; }
    problem=
    if [ "$status" -ge 124 ] || [ "$ms" -gt $((limit_s * 1000)) ]; then
      problem="took ${seconds}s"
    elif [ "$mb" -gt "$limit_mb" ]; then
      problem="used ${mb} MB"
    elif [ "$status" -gt 2 ]; then
      problem="exit status $status: $(head -c 200 "$work/err")"
    elif LC_ALL=C grep -q "$(printf '[\001-\010\013-\037\177]')" "$work/out" "$work/err"; then
      problem="a control byte in the output"
    elif LC_ALL=C grep -q "$(printf '\302[\200-\237]')" "$work/out" "$work/err"; then
      problem="a C1 control in the output"
    fi
    if [ -n "$problem" ]; then
      failed=$((failed + 1))
      echo "FAIL $label: $problem"
    fi
  done
done
end=$(date +%s%N)

# The string table without NUL bytes: relocatable objects with 2,000, 8,000
# and 30,000 function symbols whose names point into 2 MB of letters; the
# names command's time and resident memory for each.
for symbols in 2000 8000 30000; do
  python3 - "$work/nonul.o" "$symbols" <<'PY'
import random, struct, sys
path, symbols = sys.argv[1], int(sys.argv[2])
table = 2 << 20
text = 64
out = bytearray(text) + b"\xc3" * (symbols * 4)
symtab = len(out)
for i in range(symbols + 1):
    if i == 0:
        out += bytes(24)
    else:
        out += struct.pack("<IBBHQQ", 1 + (i * 7919) % (table - 1), 0x12, 0, 1, (i - 1) * 4, 0)
strtab = len(out)
random.seed(7)
out += bytes(random.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(table))
shstrtab = len(out)
names = b"\0.text\0.symtab\0.strtab\0.shstrtab\0"
out += names
while len(out) % 8:
    out += b"\0"
headers = len(out)
for name, kind, flags, offset, size, link, info, align, entsize in [
        (0, 0, 0, 0, 0, 0, 0, 0, 0), (1, 1, 6, text, symbols * 4, 0, 0, 16, 0),
        (7, 2, 0, symtab, strtab - symtab, 3, 1, 8, 24), (15, 3, 0, strtab, table, 0, 0, 1, 0),
        (23, 3, 0, shstrtab, len(names), 0, 0, 1, 0)]:
    out += struct.pack("<IIQQQQIIQQ", name, kind, flags, 0, offset, size, link, info, align, entsize)
out[0:7] = b"\x7fELF\x02\x01\x01"
struct.pack_into("<HHI", out, 16, 1, 0x3E, 1)
struct.pack_into("<Q", out, 0x28, headers)
struct.pack_into("<HHHHHH", out, 0x34, 64, 0, 0, 64, 5, 4)
open(path, "wb").write(out)
PY
  timeout -s KILL 120 /usr/bin/time -f "%e %M" -o "$work/time" "$cli" names "$work/nonul.o" --no-refs --strings "" \
    > "$work/out" 2> /dev/null || true
  read -r seconds kb <<TIME || true
$(tail -n 1 "$work/time" 2>/dev/null)
TIME
  echo "string table without NUL, $symbols symbols ($(stat -c %s "$work/nonul.o") bytes): ${seconds}s, $((kb / 1024)) MB, $(wc -l < "$work/out") names"
done

echo "samples: $(ls "$work/samples" | tr '\n' ' ')"
echo "runs: $runs, failed: $failed (limits ${limit_s}s, ${limit_mb} MB)"
echo "slowest: ${slowest} ms ($slowest_run)"
echo "largest: ${largest} MB ($largest_run)"
echo "total: $(( (end - start) / 1000000 )) ms"
[ "$failed" -eq 0 ]
