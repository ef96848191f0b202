#include "fault_helpers.h"

#define KV_NO_SANITIZE __attribute__((noinline, no_sanitize("address", "undefined")))

namespace kv::test {
namespace {
// Read through volatile variables so the compiler cannot see the bad value
// and turn the access into a trap instruction of its own.
int* volatile g_null_pointer = nullptr;
volatile int g_zero = 0;
}  // namespace

KV_NO_SANITIZE int ReadThroughNull() { return *g_null_pointer; }

// The fault happens a few bytes into ReadThroughNull; its code is far shorter
// than 64 bytes.
bool IsInsideReadThroughNull(std::uintptr_t address) {
  const auto start = reinterpret_cast<std::uintptr_t>(&ReadThroughNull);
  return address >= start && address < start + 64;
}

KV_NO_SANITIZE int DivideByZero(int numerator) { return numerator / g_zero; }

KV_NO_SANITIZE void ExecuteUd2() { __asm__ volatile("ud2"); }

KV_NO_SANITIZE void WriteByte(char* target, char value) { *static_cast<volatile char*>(target) = value; }

KV_NO_SANITIZE int RecurseForever(int depth) {
  volatile char pad[256];
  pad[0] = static_cast<char>(depth);
  if (depth == g_zero - 1) return 0;  // never true; keeps the compiler from calling it endless
  return RecurseForever(depth + 1) + pad[0];
}

}  // namespace kv::test

// The tests replace the sanitizer's fault handlers with ours; ASan allows that
// by default, and this keeps it so even where the default differs (the
// ASAN_OPTIONS environment variable still overrides it).
extern "C" __attribute__((used)) const char* __asan_default_options() {
  return "allow_user_segv_handler=1";
}
