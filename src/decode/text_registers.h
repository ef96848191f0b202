// Register texts of the instruction text: register names by class, size and
// number, and the bracketed address-register parts of memory operands.
//
// Every lookup is total: any class, size or number (even ones no decode
// produces) gives a non-null text, so the formatter never needs a check.
// Numbers 8-15 of the general registers at 1, 2 and 4 bytes use the
// architecture's names (r8b, r8w, r8d...), vector registers are xmm, ymm and
// zmm 0-31 (classes 7, 8, 12), opmask registers k0-k7 (class 13). The tables
// have 32 rows (register numbers 0-31) so that a number is checked once and
// then indexes directly; everything is inline, since every operand of every
// line reads it.
#pragma once

#include <iterator>
#include <string_view>

#include "decode/decode_data.h"

namespace kv {
namespace text_registers_detail {

using Row = std::string_view[32];

inline constexpr Row kGeneral8 = {"al",  "cl",  "dl",   "bl",   "ah",   "ch",   "dh",   "bh",
                                  "r8b", "r9b", "r10b", "r11b", "r12b", "r13b", "r14b", "r15b",
                                 "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"};
inline constexpr Row kGeneral8Rex = {"al",  "cl",  "dl",   "bl",   "spl",  "bpl",  "sil",  "dil",
                                     "r8b", "r9b", "r10b", "r11b", "r12b", "r13b", "r14b", "r15b",
                                 "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"};
inline constexpr Row kGeneral16 = {"ax",  "cx",  "dx",   "bx",   "sp",   "bp",   "si",   "di",
                                   "r8w", "r9w", "r10w", "r11w", "r12w", "r13w", "r14w", "r15w",
                                 "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"};
inline constexpr Row kGeneral32 = {"eax", "ecx", "edx",  "ebx",  "esp",  "ebp",  "esi",  "edi",
                                   "r8d", "r9d", "r10d", "r11d", "r12d", "r13d", "r14d", "r15d",
                                 "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"};
inline constexpr Row kGeneral64 = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                                   "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15",
                                 "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"};
inline constexpr Row kSegment = {"es", "cs", "ss", "ds", "fs", "gs", "?s", "?s",
                                 "?s", "?s", "?s", "?s", "?s", "?s", "?s", "?s",
                                 "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"};
inline constexpr Row kX87 = {"st(0)", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)",
                             "st?",   "st?",   "st?",   "st?",   "st?",   "st?",   "st?",   "st?",
                                 "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"};
inline constexpr Row kMmx = {"mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7",
                             "mm?", "mm?", "mm?", "mm?", "mm?", "mm?", "mm?", "mm?",
                                 "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"};
inline constexpr Row kSse = {"xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31"};
inline constexpr Row kAvx = {"ymm0", "ymm1", "ymm2", "ymm3", "ymm4", "ymm5", "ymm6", "ymm7", "ymm8", "ymm9", "ymm10", "ymm11", "ymm12", "ymm13", "ymm14", "ymm15", "ymm16", "ymm17", "ymm18", "ymm19", "ymm20", "ymm21", "ymm22", "ymm23", "ymm24", "ymm25", "ymm26", "ymm27", "ymm28", "ymm29", "ymm30", "ymm31"};
inline constexpr Row kZmm = {"zmm0", "zmm1", "zmm2", "zmm3", "zmm4", "zmm5", "zmm6", "zmm7", "zmm8", "zmm9", "zmm10", "zmm11", "zmm12", "zmm13", "zmm14", "zmm15", "zmm16", "zmm17", "zmm18", "zmm19", "zmm20", "zmm21", "zmm22", "zmm23", "zmm24", "zmm25", "zmm26", "zmm27", "zmm28", "zmm29", "zmm30", "zmm31"};
inline constexpr Row kMask = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?", "k?"};
// Registers the architecture does not define keep upper-case names.
inline constexpr Row kControl = {"cr0", "CR1", "cr2", "cr3", "cr4", "CR5", "CR6", "CR7",
                                 "cr8", "CR?", "CR?", "CR?", "CR?", "CR?", "CR?", "CR?",
                                 "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"};
inline constexpr Row kDebug = {"dr0", "dr1", "dr2", "dr3", "DR4", "DR5", "DR6", "dr7",
                               "DR?", "DR?", "DR?", "DR?", "DR?", "DR?", "DR?", "DR?",
                                 "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"};
inline constexpr Row kTest = {"TR0", "TR1", "TR2", "TR3", "TR4", "TR5", "tr6", "tr7",
                              "TR?", "TR?", "TR?", "TR?", "TR?", "TR?", "TR?", "TR?",
                                 "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?", "?"};

inline constexpr Row kAddress16 = {"[bx][si]", "[bx][di]", "[bp][si]", "[bp][di]",
                                   "[si]",     "[di]",     "[bp]",     "[bx]",
                                   "[?]",      "[?]",      "[?]",      "[?]",
                                   "[?]",      "[?]",      "[?]",      "[?]",
                                 "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]"};
inline constexpr Row kAddress32 = {"[eax]", "[ecx]", "[edx]", "[ebx]", "[esp]", "[ebp]", "[esi]", "[edi]",
                                   "[r8d]", "[r9d]", "[r10d]", "[r11d]", "[r12d]", "[r13d]", "[r14d]", "[r15d]",
                                 "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]"};
inline constexpr Row kAddress64 = {"[rax]", "[rcx]", "[rdx]", "[rbx]", "[rsp]", "[rbp]", "[rsi]", "[rdi]",
                                   "[r8]", "[r9]", "[r10]", "[r11]", "[r12]", "[r13]", "[r14]", "[r15]",
                                 "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]", "[?]"};

inline constexpr std::string_view kUnknownRegister = "?";

inline const Row* GeneralRow(int size, bool rex) {
  switch (size) {
    case 1: return rex ? &kGeneral8Rex : &kGeneral8;
    case 2: return &kGeneral16;
    case 4: return &kGeneral32;
    case 8: return &kGeneral64;
    default: return nullptr;
  }
}

inline const Row* ClassRow(int registerClass, int size, bool rex) {
  switch (registerClass) {
    case kRegisterSegment: return &kSegment;
    case kRegisterGeneral: return GeneralRow(size, rex);
    case kRegisterX87: return &kX87;
    case kRegisterMmx: return &kMmx;
    case kRegisterSse: return &kSse;
    case kRegisterAvx: return &kAvx;
    case kRegisterZmm: return &kZmm;
    case kRegisterMask: return &kMask;
    case kRegisterControl: return &kControl;
    case kRegisterDebug: return &kDebug;
    case kRegisterTest: return &kTest;
    default: return nullptr;
  }
}

}  // namespace text_registers_detail

// The name of register `number` of `registerClass`; `size` (bytes) picks the
// general register's width and `rex` the spl..dil names of byte registers 4-7.
inline std::string_view RegisterName(int registerClass, int number, int size, bool rex) {
  using namespace text_registers_detail;
  const Row* row = ClassRow(registerClass, size, rex);
  if (row == nullptr || number < 0 || number > 31) return kUnknownRegister;
  return (*row)[number];
}

// The address text of register `number` for an address size of 2, 4 or 8
// bytes; with size 2 the number is the rm field of the 16-bit forms.
inline std::string_view AddressRegisterText(int addressSize, int number) {
  using namespace text_registers_detail;
  if (number < 0 || number > 31) return "[?]";
  switch (addressSize) {
    case 2: return kAddress16[number];
    case 4: return kAddress32[number];
    case 8: return kAddress64[number];
    default: return "[?]";
  }
}

// "*2", "*4", "*8" for scale exponents 1-3, "" otherwise.
inline std::string_view ScaleText(int scale) {
  switch (scale) {
    case 1: return "*2";
    case 2: return "*4";
    case 3: return "*8";
    default: return "";
  }
}

// "es:" .. "gs:" for the segment prefix bytes, "" for anything else.
inline std::string_view SegmentText(int prefixByte) {
  switch (prefixByte) {
    case 0x26: return "es:";
    case 0x2E: return "cs:";
    case 0x36: return "ss:";
    case 0x3E: return "ds:";
    case 0x64: return "fs:";
    case 0x65: return "gs:";
    default: return "";
  }
}

// The size keyword of a memory operand by size unit ("b," .. "dq,").
inline std::string_view SizeKeyword(int sizeUnit) {
  // Units 0, 3, 5, 7 and 9 are not produced; they keep placeholder texts.
  static constexpr std::string_view kKeywords[] = {"0,", "b,", "w,", "3,", "d,", "5,", "f,",
                                                   "7,", "q,", "9,", "t,", "1,", "dq,", "z,"};
  if (sizeUnit < 0 || sizeUnit >= static_cast<int>(std::size(kKeywords))) return "?,";
  return kKeywords[sizeUnit];
}

}  // namespace kv
