/*
 * Builds the crash report text from a fault context into a FixedText, reading memory only through
 * a reader supplied by the caller. FormatCrashReport checks the image header, then writes the
 * version, addresses, exception code, registers and a stack dump. CollectCrashReport runs it under
 * a fault guard and marks a report cut short. ReadWordGuarded is the guarded reader for live
 * memory, built on LoadWord.
 */
#include "platform/crash_report_format.h"

#include "platform/version.h"
#include "platform/fault_guard.h"

namespace kv {
namespace {

constexpr std::uint32_t kElfMagic = 0x464C457F;  // "\x7F" "ELF", little-endian

struct RegisterLine {
  const char* labels[4];
  CrashRegister registers[4];
  int count;
};

constexpr RegisterLine kRegisterLines[] = {
    {{" rax: ", "  rbx: ", "  rcx: ", "  rdx: "}, {kRax, kRbx, kRcx, kRdx}, 4},
    {{" rsi: ", "  rdi: ", "  rbp: ", "  rsp: "}, {kRsi, kRdi, kRbp, kRsp}, 4},
    {{"  r8: ", "   r9: ", "  r10: ", "  r11: "}, {kR8, kR9, kR10, kR11}, 4},
    {{" r12: ", "  r13: ", "  r14: ", "  r15: "}, {kR12, kR13, kR14, kR15}, 4},
    {{" rip: "}, {kRip}, 1},
};

// A zero imageBase means no image range is known, so no value is shown as an offset.
bool InsideImage(const CrashContext& context, std::uint64_t value) {
  return context.imageBase != 0 && value >= context.imageBase && value < context.imageEnd;
}

struct CollectRequest {
  const CrashContext* context;
  CrashWordReader read;
  FixedText* text;
};

// request holds two pointers: the address to read and where to store the word. The volatile load
// keeps the read a real access inside the guard. Sanitizer checks are off so that a bad address
// faults instead of being reported.
__attribute__((no_sanitize("address", "undefined"))) void LoadWord(void* request) {
  auto* r = static_cast<std::uint64_t**>(request);
  *r[1] = *reinterpret_cast<const volatile std::uint64_t*>(r[0]);
}

}  // namespace

void FormatCrashReport(const CrashContext& context, CrashWordReader read, FixedText& text) {
  std::uint64_t header = 0;
  // Only the low 32 bits of the first quad word are compared. A missing base or an unreadable
  // header gives the one-line report.
  if (context.imageBase == 0 || !read(context.imageBase, &header) ||
      static_cast<std::uint32_t>(header) != kElfMagic) {
    text.Add(" No ELF sign at ").AddHex(context.imageBase, 16).Add('\n');
    return;
  }
  text.Add("   Version: ").Add(kVersionText).Add(" x64\n");
  text.Add(" Imagebase: ").AddHex(context.imageBase, 16).Add('\n');
  text.Add("   Address: ").AddHex(context.address, 16).Add(' ');
  if (InsideImage(context, context.address))
    text.Add('[').AddHex(context.address - context.imageBase, 8).Add(']');
  text.Add('\n');
  text.Add(" Exception: ").AddHex(context.code, 8).Add('\n');
  if (context.hasRegisters) {
    for (const RegisterLine& line : kRegisterLines) {
      for (int i = 0; i < line.count; ++i)
        text.Add(line.labels[i]).AddHex(context.registers[line.registers[i]], 16);
      text.Add('\n');
    }
  }
  constexpr int kWords = kCrashStackDumpBytes / 8;
  // Four words go on each line: i % 4 == 0 opens a line with the address. Reading stops at the
  // first unreadable word; a failure at i = 5 leaves one word on an open line, which the break
  // closes.
  for (int i = 0; i < kWords; ++i) {
    const std::uint64_t address = context.stackPointer + static_cast<std::uint64_t>(i) * 8;
    std::uint64_t value = 0;
    if (!read(address, &value)) {
      if (i % 4 != 0) text.Add('\n');
      return;
    }
    if (i % 4 == 0) text.Add(' ').AddHex(address, 16).Add(':');
    if (InsideImage(context, value))
      text.Add('[').AddHex(value - context.imageBase, 16).Add(']');
    else
      text.Add(' ').AddHex(value, 16).Add(' ');
    if (i % 4 == 1) text.Add('-');
    if (i % 4 == 3) text.Add('\n');
  }
}

void CollectCrashReport(const CrashContext& context, CrashWordReader read, FixedText& text) {
  CollectRequest request{&context, read, &text};
  const bool finished = RunGuardedInHandler(
      [](void* opaque) {
        auto* r = static_cast<CollectRequest*>(opaque);
        FormatCrashReport(*r->context, r->read, *r->text);
      },
      &request, nullptr);
  // A fault may have cut the text mid-line, so the line is closed before the marker.
  if (!finished) {
    if (text.Length() > 0 && text.Data()[text.Length() - 1] != '\n') text.Add('\n');
    text.Add("  (abort)\n");
  }
}

bool ReadWordGuarded(std::uint64_t address, std::uint64_t* value) {
  std::uint64_t result = 0;
  std::uint64_t* request[2] = {reinterpret_cast<std::uint64_t*>(address), &result};
  // value is written only when the read succeeded.
  if (!RunGuardedInHandler(LoadWord, request, nullptr)) return false;
  *value = result;
  return true;
}

}  // namespace kv
