// Instruction text over hand-made records: every operand form, the options,
// the column rule, the error texts, names and the buffer bound. The rows
// that go from bytes through the decoder are in text_test_decode.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "decode/instruction_text.h"
#include "decode/text_registers.h"
#include "text_test_support.h"

namespace kv::test {
namespace {

// The indices are looked up by name in constant expressions, so the rows name instructions instead
// of numbering them.
constexpr std::uint32_t kMov = MnemonicIndex("mov");
constexpr std::uint32_t kPush = MnemonicIndex("push");
constexpr std::uint32_t kCall = MnemonicIndex("call");
constexpr std::uint32_t kAdd = MnemonicIndex("add");

// Renders into a stack buffer of kInstructionTextSize and returns the text as a std::string; with
// a null document the rows expect plain hex addresses.
std::string Text(const DECODE_DATA& d, const DecodeHost* document = nullptr) {
  char out[kInstructionTextSize];
  return MakeInstructionText(d, out, sizeof out, document);
}

struct TextRow {
  const char* name;
  Rec record;
  const char* expected;
};

void ExpectRows(const std::vector<TextRow>& rows, const DecodeHost* document = nullptr) {
  for (const TextRow& row : rows) {
    EXPECT_EQ(Text(row.record.d, document), row.expected) << row.name;
  }
}

constexpr Address A = 0x10000000;

TEST(InstructionText, MemoryOperandForms) {
  // A displacement of one hex digit prints as is with its sign, and a larger one prints as hex
  // with the sign kept when there is a base: -16 becomes "-10" and 0 stays "0". A direct address
  // has no base and prints all 8 digits unsigned, so -16 is "FFFFFFF0".
  ExpectRows({
      {"base+disp8", Rec(4, A, 3, kMov, {Gpr(0, 4), Mem({.base = 5, .disp = 8, .dispWidth = 1})}),
       "mov          eax,[ebp][8]"},
      {"negative disp8", Rec(4, A, 3, kMov, {Gpr(0, 4), Mem({.base = 5, .disp = -4, .dispWidth = 1})}),
       "mov          eax,[ebp][-4]"},
      {"size keyword, esp base",
       Rec(4, A, 4, kPush, {Mem({.base = 4, .disp = 0x10, .dispWidth = 1, .ptrSize = 4})}),
       "push         d,[esp][10]"},
      {"index as base, scale",
       Rec(4, A, 7, kMov, {Gpr(0, 4), Mem({.base = 6, .scale = 2, .disp = 0x10001000, .dispWidth = 4})}),
       "mov          eax,[esi]*4[10001000]"},
      {"base and index",
       Rec(4, A, 3, kAdd, {Mem({.base = 3, .index = 1, .scale = 3}), Gpr(2, 4)}),
       "add          [ebx][ecx]*8,edx"},
      {"no displacement", Rec(4, A, 2, kMov, {Gpr(0, 4), Mem({.base = 0})}), "mov          eax,[eax]"},
      {"direct address", Rec(4, A, 6, kMov, {Gpr(0, 4), Mem({.disp = 0x403000, .dispWidth = 4})}),
       "mov          eax,[00403000]"},
      {"direct address high bit stays unsigned",
       Rec(4, A, 6, kMov, {Gpr(0, 4), Mem({.disp = -16, .dispWidth = 4})}), "mov          eax,[FFFFFFF0]"},
      {"disp32 with base, signed",
       Rec(4, A, 6, kMov, {Gpr(0, 4), Mem({.base = 5, .disp = -0x100000, .dispWidth = 4})}),
       "mov          eax,[ebp][-00100000]"},
      {"disp8 beyond one digit", Rec(4, A, 3, kMov, {Gpr(0, 4), Mem({.base = 5, .disp = -16, .dispWidth = 1})}),
       "mov          eax,[ebp][-10]"},
      {"disp 0 is one digit", Rec(4, A, 3, kMov, {Gpr(0, 4), Mem({.base = 5, .disp = 0, .dispWidth = 1})}),
       "mov          eax,[ebp][0]"},
      {"segment and keyword",
       Rec(4, A, 4, kMov, {Mem({.base = 7, .ptrSize = 4, .segment = 0x26}), Imm(0, 4)}),
       "mov          d,es:[edi],0"},
      {"fs segment on a direct address",
       Rec(4, A, 7, kMov, {Gpr(0, 4), Mem({.disp = 0x30, .dispWidth = 4, .segment = 0x64})}),
       "mov          eax,fs:[00000030]"},
  });
}

TEST(InstructionText, DisplacementOptions) {
  // Without the signed-displacement option a negative displacement keeps the
  // "0" and two's complement form; the one-digit rule still applies.
  const std::uint32_t unsignedDisp = kDecodeOptionSmallDecimal;
  // kDecodeOptionSmallDecimal alone leaves signed displacements off: -16 as a byte is F0, and a
  // value starting with a hex letter gets a leading 0, so it prints "0F0"; as a dword, -0x20 gives
  // "0FFFFFFE0".
  ExpectRows({
      {"disp8 -16 unsigned",
       Rec(4, A, 3, kMov, {Gpr(0, 4), Mem({.base = 5, .disp = -16, .dispWidth = 1})}).Options(unsignedDisp),
       "mov          eax,[ebp][0F0]"},
      {"disp8 -4 still one digit",
       Rec(4, A, 3, kMov, {Gpr(0, 4), Mem({.base = 5, .disp = -4, .dispWidth = 1})}).Options(0),
       "mov          eax,[ebp][-4]"},
      {"disp32 negative unsigned",
       Rec(4, A, 6, kMov, {Gpr(0, 4), Mem({.base = 5, .disp = -0x20, .dispWidth = 4})}).Options(0),
       "mov          eax,[ebp][0FFFFFFE0]"},
  });
}

TEST(InstructionText, AddressSizesAndRegisters) {
  // In 16-bit addressing the base number selects an r/m combination, not one register: 0 is
  // [bx][si], 6 is [bp] and 7 is [bx]. RIP-relative operands print the resolved address: 0x401000
  // + 7 + 0x10 = 0x401017, and with 32-bit addressing 0x100000000 + 8 - 0x10 is cut to FFFFFFF8.
  ExpectRows({
      {"16-bit bp-2", Rec(2, 0x100, 3, kMov, {Gpr(0, 2), Mem({.base = 6, .disp = -2, .dispWidth = 1})}),
       "mov          ax,[bp][-2]"},
      {"16-bit bx+si", Rec(2, 0x100, 2, kMov, {Gpr(0, 2), Mem({.base = 0})}), "mov          ax,[bx][si]"},
      {"16-bit direct", Rec(2, 0x100, 4, kMov, {Gpr(0, 2), Mem({.disp = -16, .dispWidth = 2})}),
       "mov          ax,[FFF0]"},
      {"16-bit disp16 with base",
       Rec(2, 0x100, 4, kMov, {Gpr(0, 2), Mem({.base = 7, .disp = 0x1234, .dispWidth = 2})}),
       "mov          ax,[bx][1234]"},
      {"64-bit r8..r15 addressing",
       Rec(8, A, 4, kMov, {Gpr(8, 8), Mem({.base = 15, .index = 12, .scale = 1})}).RexByte(0x4F),
       "mov          r8,[r15][r12]*2"},
      {"64-bit disp32 with base prints 4 bytes",
       Rec(8, A, 7, kMov, {Gpr(0, 4), Mem({.base = 5, .disp = 0x1000, .dispWidth = 4})}),
       "mov          eax,[rbp][00001000]"},
      {"64-bit absolute disp32 sign-extended",
       Rec(8, A, 7, kMov, {Gpr(0, 4), Mem({.disp = -0x1000, .dispWidth = 4})}),
       "mov          eax,[-00001000]"},
      {"32-bit addressing in 64-bit mode",
       Rec(8, A, 4, kMov, {Gpr(0, 4), Mem({.base = 9})}).AddressSize(4), "mov          eax,[r9d]"},
      {"rip-relative", Rec(8, 0x401000, 7, kMov, {Gpr(0, 8), Mem({.disp = 0x10, .dispWidth = 4, .rip = true})}),
       "mov          rax,[0000000000401017]"},
      {"eip-relative wraps at 32 bits",
       Rec(8, 0x100000000, 8, kMov, {Gpr(0, 4), Mem({.disp = -0x10, .dispWidth = 4, .rip = true})})
           .AddressSize(4),
       "mov          eax,[FFFFFFF8]"},
      {"byte registers without REX", Rec(8, A, 2, kMov, {Gpr(4, 1), Gpr(7, 1)}), "mov          ah,bh"},
      {"byte registers with REX", Rec(8, A, 3, kMov, {Gpr(4, 1), Gpr(15, 1)}).RexByte(0x41),
       "mov          spl,r15b"},
      {"extended word and dword", Rec(8, A, 4, kMov, {Gpr(10, 2), Gpr(13, 4)}).RexByte(0x45),
       "mov          r10w,r13d"},
  });
}

TEST(InstructionText, RegisterNameTable) {
  // Each row gives class, number, operand size in bytes and whether a REX prefix is present; rex
  // turns byte register 6 from dh into sil.
  struct Row {
    int cls, number, size;
    bool rex;
    const char* name;
  } rows[] = {
      {kRegisterGeneral, 0, 1, false, "al"},     {kRegisterGeneral, 6, 1, true, "sil"},
      {kRegisterGeneral, 6, 1, false, "dh"},     {kRegisterGeneral, 8, 1, false, "r8b"},
      {kRegisterGeneral, 7, 2, false, "di"},     {kRegisterGeneral, 15, 2, false, "r15w"},
      {kRegisterGeneral, 3, 4, false, "ebx"},    {kRegisterGeneral, 11, 4, false, "r11d"},
      {kRegisterGeneral, 4, 8, false, "rsp"},    {kRegisterGeneral, 12, 8, false, "r12"},
      {kRegisterGeneral, 0, 3, false, "?"},      {kRegisterSegment, 1, 2, false, "cs"},
      {kRegisterSegment, 5, 2, false, "gs"},     {kRegisterSegment, 6, 2, false, "?s"},
      {kRegisterSegment, 9, 2, false, "?s"},     {kRegisterX87, 3, 10, false, "st(3)"},
      {kRegisterX87, 8, 10, false, "st?"},       {kRegisterMmx, 7, 8, false, "mm7"},
      {kRegisterMmx, 9, 8, false, "mm?"},        {kRegisterSse, 15, 16, false, "xmm15"},
      {kRegisterAvx, 8, 32, false, "ymm8"},      {kRegisterControl, 0, 4, false, "cr0"},
      {kRegisterControl, 1, 4, false, "CR1"},    {kRegisterControl, 8, 4, false, "cr8"},
      {kRegisterControl, 9, 4, false, "CR?"},    {kRegisterDebug, 7, 4, false, "dr7"},
      {kRegisterDebug, 4, 4, false, "DR4"},      {kRegisterDebug, 12, 4, false, "DR?"},
      {kRegisterTest, 6, 4, false, "tr6"},       {kRegisterTest, 0, 4, false, "TR0"},
      {kRegisterTest, 10, 4, false, "TR?"},      {3, 0, 4, false, "?"},
      {kRegisterGeneral, 200, 4, false, "?"},
  };
  // Out-of-range inputs still return text: an unknown size, class or number yields "?" or a name
  // with "?" in place of the number, such as "st?" or "CR?".
  for (const Row& r : rows) {
    EXPECT_EQ(RegisterName(r.cls, r.number, r.size, r.rex), r.name)
        << "class " << r.cls << " number " << r.number << " size " << r.size;
  }
  // AddressRegisterText takes an address size and a register number; size 2 uses the 16-bit r/m
  // pairs (3 is [bp][di]), sizes 4 and 8 name one register, and an unknown size such as 6 or the
  // 16-bit number 8 gives "[?]".
  struct AddressRow {
    int size, number;
    const char* text;
  } addressRows[] = {{2, 3, "[bp][di]"}, {2, 8, "[?]"},   {4, 4, "[esp]"}, {4, 8, "[r8d]"},
                     {4, 15, "[r15d]"},  {8, 0, "[rax]"}, {8, 13, "[r13]"}, {6, 0, "[?]"}};
  for (const AddressRow& r : addressRows) {
    EXPECT_EQ(AddressRegisterText(r.size, r.number), r.text) << r.size << "/" << r.number;
  }
}

TEST(InstructionText, ImmediateForms) {
  // signedImm adds signed immediates to the start-up options; noSmall keeps only signed
  // displacements, dropping the one-digit form, so a byte 7 prints as "07".
  const std::uint32_t signedImm = kStartupDecodeOptions | kDecodeOptionSignedImmediates;
  const std::uint32_t noSmall = kDecodeOptionSignedDisplacements;
  // Immediates print at their full width, with a leading 0 before a hex letter: dword 0x10 is
  // "00000010" and byte -16 is "0F0". One-digit values print signed, so -5 as a byte is "-5", and
  // under signedImm -16 becomes "-10". Rows built with Imm(..., true) stay unsigned even then, and
  // INT64_MIN, whose magnitude does not fit int64, still prints as a minus sign and 17 digits.
  ExpectRows({
      {"byte F0", Rec(4, A, 2, kPush, {Imm(-16, 1)}), "push         0F0"},
      {"byte -5", Rec(4, A, 2, kPush, {Imm(-5, 1)}), "push         -5"},
      {"byte 7", Rec(4, A, 2, kPush, {Imm(7, 1)}), "push         7"},
      {"byte 9 and 10", Rec(4, A, 3, kAdd, {Imm(9, 1), Imm(10, 1)}), "add          9,0A"},
      {"dword 10", Rec(4, A, 5, kPush, {Imm(0x10, 4)}), "push         00000010"},
      {"dword negative", Rec(4, A, 5, kPush, {Imm(-16, 4)}), "push         0FFFFFFF0"},
      {"word negative", Rec(2, A, 3, kPush, {Imm(-16, 2)}), "push         0FFF0"},
      {"qword", Rec(8, A, 10, kMov, {Gpr(0, 8), Imm(0x123456789, 8)}),
       "mov          rax,0000000123456789"},
      {"signed option", Rec(4, A, 2, kPush, {Imm(-16, 1)}).Options(signedImm), "push         -10"},
      {"signed option, dword", Rec(4, A, 5, kPush, {Imm(-0x1000, 4)}).Options(signedImm),
       "push         -00001000"},
      {"plain is never signed", Rec(4, A, 2, kPush, {Imm(-16, 1, true)}).Options(signedImm),
       "push         0F0"},
      {"plain small negative keeps its byte", Rec(4, A, 2, kPush, {Imm(-4, 1, true)}),
       "push         0FC"},
      {"plain small positive is one digit", Rec(4, A, 2, kPush, {Imm(3, 1, true)}), "push         3"},
      {"no one-digit option", Rec(4, A, 2, kPush, {Imm(7, 1)}).Options(noSmall), "push         07"},
      {"no options, negative", Rec(4, A, 2, kPush, {Imm(-5, 1)}).Options(0), "push         0FB"},
      {"most negative magnitude", Rec(8, A, 10, kPush, {Imm(INT64_MIN, 8)}).Options(signedImm),
       "push         -08000000000000000"},
  });
}

TEST(InstructionText, RelativeTargets) {
  const std::uint32_t kJmp = MnemonicIndex("jmp");
  // Relative operands print the target, address + length + displacement: A + 5 + 0xFFB =
  // 0x10001000. In 32-bit code the target wraps at 32 bits (0x10 + 2 - 0x20 prints 0FFFFFFF2), a
  // 66 prefix cuts it to 16 bits ((A + 4 + 0x10) & 0xFFFF = 0x14), and in 64-bit code it prints 8
  // digits if it fits in 32 bits and 16 otherwise.
  ExpectRows({
      {"call forward", Rec(4, A, 5, kCall, {Rel(0xFFB, 4)}), "call         10001000"},
      {"jmp to itself", Rec(4, A, 2, kJmp, {Rel(-2, 1)}), "jmp          10000000"},
      {"negative target", Rec(4, 0x10, 2, kJmp, {Rel(-0x20, 1)}), "jmp          0FFFFFFF2"},
      {"66 in 32-bit code wraps to 16 bits", Rec(4, A, 4, kJmp, {Rel(0x10, 2)}).Prefix66(),
       "jmp          00000014"},
      {"16-bit code", Rec(2, 0x100, 3, kCall, {Rel(-3, 2)}), "call         00000100"},
      {"64-bit target within 32 bits", Rec(8, 0x401000, 5, kCall, {Rel(0x10, 4)}),
       "call         00401015"},
      {"64-bit target above 4 GB keeps all digits", Rec(8, 0x7FF600001000, 5, kCall, {Rel(0x10, 4)}),
       "call         00007FF600001015"},
      {"64-bit negative target", Rec(8, 0x10, 2, kJmp, {Rel(-0x20, 1)}),
       "jmp          0FFFFFFFFFFFFFFF2"},
  });
}

TEST(InstructionText, OtherOperandTypes) {
  const std::uint32_t kJmpf = MnemonicIndex("jmpf");
  const std::uint32_t kVxdcall = MnemonicIndex("vxdcall");
  // A value-initialized OPERAND_DATA carries an operand type the row expects to fall back to the
  // fixed unknown-operand text.
  OPERAND_DATA unknown{};
  // Far pointers print segment and offset each with a leading 0, service pairs print as two
  // 4-digit words joined by a dot, and direct offsets print in brackets at the width of the
  // operand: 4, 8 or 16 digits.
  ExpectRows({
      {"far 16:16", Rec(2, A, 5, kJmpf, {Far(0x1234, 0x5678, 4)}), "jmpf         01234:05678"},
      {"far 16:32", Rec(4, A, 7, kJmpf, {Far(0xF000, 0x12345678, 6)}), "jmpf         0F000:012345678"},
      {"direct offset", Rec(4, A, 5, kMov, {Gpr(0, 4), Offset(0x10001000, 4)}),
       "mov          eax,[10001000]"},
      {"direct offset with segment", Rec(4, A, 6, kMov, {Offset(0x30, 4, 0x64), Gpr(0, 1)}),
       "mov          fs:[00000030],al"},
      {"direct offset, 64-bit", Rec(8, A, 10, kMov, {Gpr(0, 8), Offset(0x123456789A, 8)}),
       "mov          rax,[000000123456789A]"},
      {"direct offset, 16-bit", Rec(2, A, 3, kMov, {Gpr(0, 2), Offset(0x1234, 2)}),
       "mov          ax,[1234]"},
      {"direct offset above 2^63", Rec(8, A, 10, kMov, {Gpr(0, 8), Offset(-16, 8)}),
       "mov          rax,[0FFFFFFFFFFFFFFF0]"},
      {"service pair", Rec(4, A, 6, kVxdcall, {Service(0x1, 0xA)}), "vxdcall      0001.000A"},
      {"unknown operand", Rec(4, A, 1, kMov, {unknown}), "mov          <UNKNOW OPERAND TYPE>"},
  });
}

TEST(InstructionText, SizeKeywords) {
  struct Row {
    int unit;
    const char* text;
  } rows[] = {{1, "b,"}, {2, "w,"}, {4, "d,"}, {6, "f,"}, {8, "q,"},
              {10, "t,"}, {11, "1,"}, {12, "dq,"}, {3, "3,"}, {0, "0,"}};
  for (const Row& r : rows) {
    if (r.unit == 0) continue;  // unit 0 means "no keyword" in a record
    // Each unit is set as the memory operand's pointer size; the keyword and its comma come before
    // the bracket, so 10 gives "t,[eax]".
    Rec rec(4, A, 2, MnemonicIndex("fld"), {Mem({.base = 0, .ptrSize = r.unit})});
    EXPECT_EQ(Text(rec.d), std::string("fld          ") + r.text + "[eax]") << r.unit;
  }
  // A record with no pointer size prints the bare operand.
  Rec none(4, A, 2, MnemonicIndex("fld"), {Mem({.base = 0})});
  EXPECT_EQ(Text(none.d), "fld          [eax]");
}

TEST(InstructionText, PrefixWordsAndErrors) {
  const std::uint32_t kMovsb = MnemonicIndex("movsb");
  const std::uint32_t kCmpsb = MnemonicIndex("cmpsb");
  const std::uint32_t kScasd = MnemonicIndex("scasd");
  const std::uint32_t kRetn = MnemonicIndex("retn");
  // Repeat stores one prefix byte, F3, F2 or F0. Rep and repne show only on records marked
  // String(), and F3 on cmpsb still reads "rep". In each error row the error replaces the whole
  // text: mode errors name the mode in bits from the record's first argument (8 gives 64), too
  // long gives "#GP", the other errors give "#UD(err)", and kMnemonicEnd and kMnemonicCount give
  // "<n/a>".
  ExpectRows({
      {"rep movsb", Rec(4, A, 2, kMovsb).String().Repeat(0xF3), "rep movsb"},
      {"rep cmpsb is rep", Rec(4, A, 2, kCmpsb).String().Repeat(0xF3), "rep cmpsb"},
      {"repne scasd", Rec(4, A, 2, kScasd).String().Repeat(0xF2), "repne scasd"},
      {"plain movsb", Rec(4, A, 1, kMovsb).String(), "movsb"},
      {"rep on a non-string instruction is not shown", Rec(4, A, 2, kRetn).Repeat(0xF3), "retn"},
      {"lock", Rec(4, A, 3, kAdd, {Mem({.base = 0}), Gpr(3, 4)}).Repeat(0xF0), "lock add     [eax],ebx"},
      {"lock beats rep on a string", Rec(4, A, 2, kMovsb).String().Repeat(0xF0), "lock movsb"},
      {"invalid opcode", Rec(4, A, 2, kMnemonicInvalid), "#UD"},
      {"cleared record", Rec(0, 0, 0, 0).Entry(0), "#UD"},
      {"mode error, 64", Rec(8, A, 1, 0).Entry(0).Error(kDecodeErrorMode), "#UD(64)"},
      {"mode error, 16", Rec(2, A, 1, 0).Entry(0).Error(kDecodeErrorMode), "#UD(16)"},
      {"too long", Rec(4, A, 15, 0).Entry(0).Error(kDecodeErrorTooLong), "#GP"},
      {"lock error hides operands and prefix",
       Rec(4, A, 2, kMov, {Gpr(0, 4), Mem({.base = 0})}).Repeat(0xF0).Error(kDecodeErrorLock), "#UD(err)"},
      {"register-form error", Rec(4, A, 1, MnemonicIndex("lea"), {Gpr(0, 4)}).Error(kDecodeErrorRegisterForm),
       "#UD(err)"},
      {"segment error", Rec(4, A, 2, kMov, {Reg(kRegisterSegment, 1, 2), Gpr(0, 2)}).Error(kDecodeErrorSegmentRegister),
       "#UD(err)"},
      {"prefix error", Rec(4, A, 4, kMnemonicXsave, {Mem({.base = 0})}).Error(kDecodeErrorPrefix), "#UD(err)"},
      {"index past the table", Rec(4, A, 1, kMnemonicEnd), "<n/a>"},
      {"index between the table and the appended names", Rec(4, A, 1, kMnemonicCount), "<n/a>"},
  });
}

TEST(InstructionText, OperandColumn) {
  const std::uint32_t kCmpxchg = MnemonicIndex("cmpxchg");
  const std::uint32_t kCmpxchg8b = MnemonicIndex("cmpxchg8b");
  const std::uint32_t kLong = MnemonicIndex("vfmaddsub132ps");
  const OPERAND_DATA memEax = Mem({.base = 0});
  // The mnemonic, with any prefix word, is padded to 12 characters and followed by one space; a
  // longer one gets a single space, so "lock cmpxchg" (12) and "lock cmpxchg8b" (14) each have
  // one.
  ExpectRows({
      {"3 letters", Rec(4, A, 1, kPush, {Gpr(0, 4)}), "push         eax"},
      {"11 letters", Rec(4, A, 3, MnemonicIndex("prefetchnta"), {memEax}), "prefetchnta  [eax]"},
      {"15 letters", Rec(4, A, 3, MnemonicIndex("aeskeygenassist"), {Gpr(0, 4)}),
       "aeskeygenassist eax"},
      {"exactly 12 with prefix", Rec(4, A, 4, kCmpxchg, {memEax, Gpr(1, 4)}).Repeat(0xF0),
       "lock cmpxchg [eax],ecx"},
      {"14 with prefix", Rec(4, A, 4, kCmpxchg8b, {memEax}).Repeat(0xF0), "lock cmpxchg8b [eax]"},
      {"10 letters", Rec(4, A, 4, MnemonicIndex("cmpxchg16b"), {memEax}), "cmpxchg16b   [eax]"},
      {"14 letters", Rec(4, A, 4, kLong, {memEax}), "vfmaddsub132ps [eax]"},
  });
  // The operands of every mnemonic up to 12 characters start at column 13.
  for (int i = 0; i < kMnemonicCount; ++i) {
    // Each mnemonic index below kMnemonicCount gets one register operand; "push" has 4 letters, so
    // eax starts at 13 and the text is 16 long, while a 15-letter name puts it at 16.
    Rec rec(4, A, 1, static_cast<std::uint32_t>(i), {Gpr(0, 4)});
    const std::string text = Text(rec.d);
    const std::size_t mnemonicLength = std::strlen(MnemonicName(static_cast<std::uint32_t>(i)));
    const std::size_t column = mnemonicLength < 12 ? 13 : mnemonicLength + 1;
    // Checking the total length first proves nothing follows "eax", and ASSERT stops at the first
    // mnemonic that breaks the rule instead of failing on every later one.
    ASSERT_EQ(text.size(), column + 3) << text;
    EXPECT_EQ(text.substr(column), "eax") << text;
  }
}

// Writes never pass the capacity, and a cut text is a prefix of the whole,
// in the narrow and the wide form.
TEST(InstructionText, BufferBound) {
  // The record uses every part a memory operand can have (segment, base, index, scale, disp32 and
  // size keyword) plus a dword immediate, so the cut positions pass through each of them.
  Rec rec(4, A, 7, kMov, {Mem({.base = 5, .index = 6, .scale = 2, .disp = 0x10001000, .dispWidth = 4,
                               .ptrSize = 4, .segment = 0x64}),
                          Imm(0x12345678, 4)});
  const std::string whole = Text(rec.d);
  ASSERT_EQ(whole, "mov          d,fs:[ebp][esi]*4[10001000],12345678");
  // Capacities run from 1, where only the terminator fits and the text is empty, to two past the
  // length, where the whole text fits; each result must be the first capacity - 1 characters.
  for (int capacity = 1; capacity <= static_cast<int>(whole.size()) + 2; ++capacity) {
    // Buffers are 16 elements longer than the capacity and filled with 0x5A, so a write past the
    // capacity shows up in the check loop below.
    std::vector<char> narrow(static_cast<std::size_t>(capacity) + 16, '\x5A');
    MakeInstructionText(rec.d, narrow.data(), capacity, nullptr);
    EXPECT_EQ(std::string(narrow.data()), whole.substr(0, static_cast<std::size_t>(capacity - 1))) << capacity;
    std::vector<char16_t> wide(static_cast<std::size_t>(capacity) + 16, u'\x5A');
    MakeInstructionTextW(rec.d, wide.data(), capacity, nullptr);
    EXPECT_EQ(Narrow(wide.data()), whole.substr(0, static_cast<std::size_t>(capacity - 1))) << capacity;
    for (std::size_t i = static_cast<std::size_t>(capacity); i < narrow.size(); ++i) {
      ASSERT_EQ(narrow[i], '\x5A') << "narrow write past capacity " << capacity;
      ASSERT_EQ(wide[i], u'\x5A') << "wide write past capacity " << capacity;
    }
  }
}

}  // namespace
}  // namespace kv::test
