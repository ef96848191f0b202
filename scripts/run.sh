#!/bin/sh
# Installs what is missing, builds, and runs the program with the given arguments.
# Without arguments it makes a small sample (a C program compiled for 32-bit
# x86 by the system compiler; its code bytes taken out with objcopy) in
# build/release/sample/ and prints its listing with `korvane-cli listing`.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
cli="$root/build/release/src/cli/korvane-cli"
[ $# -eq 0 ] || exec "$cli" "$@"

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
