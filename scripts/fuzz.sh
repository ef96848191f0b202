#!/bin/sh
# Builds the decoder's libFuzzer target with clang (AddressSanitizer and
# UBSan) and runs it: scripts/fuzz.sh [seconds, default 60]. The corpus is
# kept in build/fuzz/decode-corpus between runs; a crash leaves its input in
# build/fuzz and ends the script with a failure.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out="$root/build/fuzz"
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed (Debian package clang)" >&2; exit 2; }
mkdir -p "$out/decode-corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$root/src" "$root/fuzz/decode_fuzz.cpp" "$root"/src/decode/*.cpp -o "$out/decode_fuzz"
cd "$out"
./decode_fuzz -max_total_time="$seconds" -max_len=64 -print_final_stats=1 decode-corpus
