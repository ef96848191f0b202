#!/bin/sh
# Installs what is missing, builds, and runs the program with the given arguments.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
[ $# -gt 0 ] || set -- --help
exec "$root/build/release/src/cli/korvane-cli" "$@"
