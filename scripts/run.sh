#!/bin/sh
# Installs what is missing, builds, and starts the desktop program `korvane`
# with the given files (each is offered in the open-file dialog).
# On a machine without a display it says so and how to run the program (under
# Xvfb, or korvane-cli on the terminal); without arguments it then shows what
# the engine does on the terminal: it makes a small sample (a C program
# compiled for 32-bit x86 by the system compiler; its code bytes taken out
# with objcopy) in build/release/sample/ and prints its listing with
# `korvane-cli listing`.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
bin="$root/build/release/src/cli"
cli="$bin/korvane-cli"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/korvane" "$@"
fi
cat >&2 <<TEXT
There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the
Korvane window cannot open. Either
  - run it on a virtual display:   apt-get install xvfb
                                   xvfb-run $bin/korvane [FILE...]
  - or use the terminal front end: $cli --help
TEXT
[ $# -eq 0 ] || exit 1
echo >&2

sample="$root/build/release/sample"
mkdir -p "$sample"
cat > "$sample/sample.c" <<'C'
static const char greeting[] = "Hello from the Korvane sample";

__attribute__((noinline)) static int square(int x) { return x * x; }

__attribute__((noinline)) static int sum_of_squares(int n) {
  int total = 0;
  for (int i = 1; i <= n; ++i) total += square(i);
  return total;
}

__attribute__((noinline)) int sample_main(void) {
  int length = 0;
  while (greeting[length] != 0) ++length;
  return sum_of_squares(length);
}
C
cc -m32 -O1 -fno-pic -fno-asynchronous-unwind-tables -c "$sample/sample.c" -o "$sample/sample.o"
objcopy -O binary --only-section=.text "$sample/sample.o" "$sample/sample.bin"
echo "korvane-cli listing $sample/sample.bin --base 401000 --code 32 --refs" >&2
exec "$cli" listing "$sample/sample.bin" --base 401000 --code 32 --refs
