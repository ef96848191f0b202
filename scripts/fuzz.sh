#!/bin/sh
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) into
# build/fuzz and runs them:
#   scripts/fuzz.sh                  every target for KORVANE_FUZZ_SECONDS (20) seconds
#   scripts/fuzz.sh SECONDS          every target for SECONDS seconds
#   scripts/fuzz.sh TARGET [MINUTES] one target (decode, ini, text, hex_find,
#                                    line_find, sture, format) for MINUTES (10)
# KORVANE_FUZZ_FLAGS adds libFuzzer flags (they win over the defaults).
# A target run on its own keeps its corpus in build/fuzz/corpus/TARGET between
# runs; every run reads the target's seeds (fuzz/seeds/TARGET, and the ones
# the build makes) and its regression cases (fuzz/regressions/TARGET). A
# crash, leak, timeout or failed check leaves its input in build/fuzz/findings
# and ends the script with a failure.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/fuzz"
targets="decode ini text hex_find line_find sture format"
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is needed (Debian package clang)" >&2; exit 2; }

# A short run of every target starts from the seeds and regression cases
# only, so that its time does not grow with a corpus kept by long runs.
keep_corpus=0
case "${1:-}" in
  "") chosen=$targets; seconds=${KORVANE_FUZZ_SECONDS:-20} ;;
  *[!0-9]*)
    chosen=$1
    case " $targets " in *" $chosen "*) ;; *) echo "fuzz.sh: no target '$chosen' (one of: $targets)" >&2; exit 2 ;; esac
    seconds=$(( ${2:-10} * 60 ))
    keep_corpus=1 ;;
  *) chosen=$targets; seconds=$1 ;;
esac

# KORVANE_FUZZ_BUILD=0 runs the programs as they were last built (a second
# run beside a first one must not build in the same folder).
if [ "${KORVANE_FUZZ_BUILD:-1}" != 0 ]; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/korvane-ccache}
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DKORVANE_FUZZ=ON -DKORVANE_CORE_ONLY=ON >/dev/null
  build_targets=""
  for target in $chosen; do build_targets="$build_targets ${target}_fuzz"; done
  # shellcheck disable=SC2086
  cmake --build "$out" -j "${KORVANE_JOBS:-$(nproc)}" --target $build_targets
fi

# The ini and format targets write files for every input: a memory file
# system keeps them fast.
scratch_parent=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_parent=/dev/shm
scratch=$(mktemp -d "$scratch_parent/korvane-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failed=""
cd "$out"
mkdir -p findings
for target in $chosen; do
  corpus="corpus/$target"
  [ "$keep_corpus" = 1 ] || corpus="$scratch/corpus-$target"
  mkdir -p "$corpus"
  set -- -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="findings/$target-"
  case $target in
    decode) set -- "$@" -max_len=64 -timeout=10 ;;
    format) set -- "$@" -max_len=65536 -timeout=30 ;;
    *) set -- "$@" -timeout=10 ;;
  esac
  [ -f "$root/fuzz/dictionaries/$target.dict" ] && set -- "$@" -dict="$root/fuzz/dictionaries/$target.dict"
  # More libFuzzer flags for a long run, e.g. "-fork=1 -ignore_crashes=1".
  # shellcheck disable=SC2086
  set -- "$@" ${KORVANE_FUZZ_FLAGS:-}
  set -- "$@" "$corpus"
  for seeds in "fuzz/seeds/$target" "$root/fuzz/seeds/$target" "$root/fuzz/regressions/$target"; do
    [ -d "$seeds" ] && set -- "$@" "$seeds"
  done
  echo "fuzz.sh: $target for $seconds s"
  TMPDIR="$scratch" "./fuzz/${target}_fuzz" "$@" || failed="$failed $target"
done
if [ -n "$failed" ]; then
  echo "fuzz.sh: failed:$failed (inputs in $out/findings)" >&2
  exit 1
fi
