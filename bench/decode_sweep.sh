#!/bin/sh
# decode_sweep.sh [library folder] [build folder]
# Compares our decoder with the independent decoder over the code sections of
# every x86 ELF shared library in the folder (default: the system's x86-64
# libraries) and prints the agreement per library and in total. Heavy (minutes);
# the test suite runs only a fixed sample.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-/usr/lib/x86_64-linux-gnu}
build=${2:-$root/build/release}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/korvane-ccache}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j "${KORVANE_JOBS:-2}" --target korvane_decode_tests
KORVANE_DECODE_SWEEP=$folder exec "$build/tests/decode/korvane_decode_tests" \
  --gtest_filter='DecodeRealBinaries.LibraryFolderSweep'
