#!/bin/sh
# build.sh [release|sanitize] — configures and builds into build/<kind>.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-release}
jobs=${KORVANE_JOBS:-$(nproc)}
# One compiler cache per user. No base-dir rewriting: it would make __FILE__
# relative, and tests find their fixtures beside their source.
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/korvane-ccache}
case "$kind" in
  release)  flags="-DCMAKE_BUILD_TYPE=Release" ;;
  sanitize) flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON -DKORVANE_CORE_ONLY=ON" ;;
  *) echo "usage: build.sh [release|sanitize]" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$kind" -G Ninja $flags >/dev/null
cmake --build "$root/build/$kind" -j "$jobs"
