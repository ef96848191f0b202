// The text of the crash report, made from a fault's context.
//
// The report is the original program's, adapted to x86-64: addresses and
// registers have 16 hexadecimal digits, image-relative offsets 8. Lines end
// with "\n" (the Windows report joined them with "\r\n"):
//
//      Version: 0.0.0 x64
//    Imagebase: 00005555AB000000
//      Address: 00005555AB0012F4 [000012F4]   (offset only inside the image)
//    Exception: C0000005
//    rax: ...  rbx: ...  rcx: ...  rdx: ...
//    rsi: ...  rdi: ...  rbp: ...  rsp: ...
//     r8: ...   r9: ...  r10: ...  r11: ...
//    r12: ...  r13: ...  r14: ...  r15: ...
//    rip: ...
//    then 512 bytes of stack from rsp, four quad words a line:
//    " <address>:" and each word as " %016X " or, when the value points into
//    the image, "[%016X]" with its image-relative offset (same width, so the
//    columns stay); a "-" after the second word. The dump ends early at the
//    first word that cannot be read.
//
// The image is the executable's loaded ELF file. When its header does not
// start with the ELF signature, the report is the single line
// " No ELF sign at <image base>". A fault while collecting adds "  (abort)"
// and ends the report there.
//
// Everything here is async-signal-safe: no allocation, memory is read only
// through the caller's reader.
#pragma once

#include <cstdint>

#include "platform/fixed_text.h"

namespace kv {

enum CrashRegister {
  kRax, kRbx, kRcx, kRdx, kRsi, kRdi, kRbp, kRsp,
  kR8, kR9, kR10, kR11, kR12, kR13, kR14, kR15, kRip,
  kCrashRegisterCount
};

struct CrashContext {
  std::uint32_t code = 0;          // Windows-style exception code
  std::uint64_t address = 0;       // the faulting instruction
  std::uint64_t stackPointer = 0;
  bool hasRegisters = false;
  std::uint64_t registers[kCrashRegisterCount] = {};
  std::uint64_t imageBase = 0;     // the executable's lowest loaded address
  std::uint64_t imageEnd = 0;      // one past its highest
};

// Reads the quad word at address; false when it cannot be read.
using CrashWordReader = bool (*)(std::uint64_t address, std::uint64_t* value);

inline constexpr int kCrashStackDumpBytes = 512;

// Appends the report for context to text.
void FormatCrashReport(const CrashContext& context, CrashWordReader read, FixedText& text);

// FormatCrashReport under a fault guard: a fault while collecting (a reader
// that faults, a bad context) appends "  (abort)" and ends. The fault handlers
// must be installed (InstallFaultHandlers).
void CollectCrashReport(const CrashContext& context, CrashWordReader read, FixedText& text);

// A reader for live memory: reads under a fault guard, false when unreadable.
bool ReadWordGuarded(std::uint64_t address, std::uint64_t* value);

}  // namespace kv
