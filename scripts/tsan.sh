#!/bin/sh
# ThreadSanitizer run of the scan and find suite: scripts/tsan.sh
# Builds the core library and korvane_scans_tests with -fsanitize=thread into
# build/tsan and runs the suite (reference scan, string scan and makers side
# by side, the finds); any reported race fails the run. The 50 MB lock-wait
# test is left to the ordinary builds: under the sanitizer it only measures
# the sanitizer.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KORVANE_JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/korvane-ccache}

out="$root/build/tsan"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_CORE_ONLY=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$out" -j "$jobs" --target korvane_scans_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
run() { "$out/tests/scans/korvane_scans_tests" --gtest_filter='-ReferScanLock.*' "$@"; }
# Kernels with a large mmap randomisation break the sanitizer's memory
# layout; it then runs with randomisation off.
if ! run "$@"; then
  if command -v setarch >/dev/null && "$out/tests/scans/korvane_scans_tests" --gtest_list_tests 2>&1 | grep -q 'unexpected memory mapping'; then
    setarch "$(uname -m)" -R "$out/tests/scans/korvane_scans_tests" --gtest_filter='-ReferScanLock.*' "$@"
  else
    exit 1
  fi
fi
