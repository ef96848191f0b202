#!/bin/sh
# Installs what is missing, builds and runs every test: the release build with
# all suites, the core suites again under AddressSanitizer and UBSan, the scan
# and find suite under ThreadSanitizer, and a short run of every fuzz target.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KORVANE_JOBS:-$(nproc)}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
ctest --test-dir "$root/build/release" --output-on-failure -j "$jobs"
"$root/scripts/build.sh" sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs" -L core
"$root/scripts/tsan.sh"
# A short run of every fuzz target (clang libFuzzer with ASan+UBSan), 20 s
# each: seven targets, well under five minutes.
"$root/scripts/fuzz.sh" "${KORVANE_FUZZ_SECONDS:-20}"
