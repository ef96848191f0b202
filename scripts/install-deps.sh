#!/bin/sh
# Installs the Debian 12 packages the build and the tests need. Runs apt only
# when something is missing, so repeated builds stay fast and work offline.
# The i386 libraries, multilib and mingw-w64 compilers and nasm give the tests
# real ELF32, PE and MZ files to decode and parse; binutils gives objdump for
# the benchmarks. Qt 6 base (Widgets, Test) builds korvane and its tests, which
# draw text with the DejaVu fonts on the offscreen platform.
set -eu
packages="build-essential cmake ninja-build ccache pkg-config git
          libgtest-dev libgmock-dev libbenchmark-dev liblua5.4-dev libzydis-dev libsqlite3-dev
          clang libclang-rt-14-dev
          libc6-i386 lib32stdc++6 gcc-multilib g++-multilib
          gcc-mingw-w64-i686 gcc-mingw-w64-x86-64 nasm binutils
          qt6-base-dev fonts-dejavu-core"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=""; fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi
