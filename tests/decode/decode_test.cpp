// Decoding rows: mode, bytes, expected length, error and mnemonic, over the
// prefixes, the maps, the groups, x87, the selections, the size rules, the
// operand kinds and every error with its length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode_test_support.h"

namespace kv {
namespace {

using decode_test::DecodeHex;
using decode_test::MnemonicOf;
using decode_test::Repeat;

struct Row {
  int mode;
  std::string hex;
  int length;
  int error;
  const char* mnemonic;  // the name of the record's entry ("#UD" for entry 0)
  std::uint32_t options = kStartupDecodeOptions;
};

void ExpectRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.mode) + ": " + row.hex);
    const DECODE_DATA r = DecodeHex(row.mode, row.hex, row.options);
    EXPECT_EQ(r.length, row.length);
    EXPECT_EQ(r.error, row.error);
    EXPECT_EQ(MnemonicOf(r), row.mnemonic);
  }
}

TEST(DecodeRows, OneByteMapAndModes) {
  ExpectRows({
      {32, "8B 45 08", 3, 0, "mov"},
      {32, "40", 1, 0, "inc"},
      {16, "48", 1, 0, "dec"},
      {64, "40 90", 2, 0, "xchg"},       // 40 is a REX byte in 64-bit code
      {32, "06", 1, 0, "push"},
      {64, "06", 1, 2, "#UD"},
      {64, "62 F1 7C 48 58 C1", 6, 0, "vaddps"},  // EVEX in 64-bit code
      {32, "62 00", 2, 0, "bound"},      // a memory form: bound, not EVEX
      {32, "62 F1 7C 48 58 C1", 6, 0, "vaddps"},
      {32, "C4 00", 2, 0, "les"},
      {32, "C5 00", 2, 0, "lds"},
      {32, "C5 F8 77", 3, 0, "vzeroupper"},  // a register form: VEX
      {64, "C5 F8 77", 3, 0, "vzeroupper"},
      {64, "C5 F0 77", 3, 7, "vzeroupper"},  // vvvv must be 1111 where no operand uses it
      {64, "66 C5 F8 77", 4, 6, "vzeroupper"},  // VEX after 66

      {64, "D6", 1, 2, "#UD"},           // setalc
      {64, "82 C0 01", 1, 2, "#UD"},     // group 82 is not valid in 64-bit code
      {32, "82 C0 01", 3, 0, "add"},
      {32, "F1", 1, 0, "#ICE1"},
      {32, "C8 10 00 01", 4, 0, "enter"},
      {32, "C2 08 00", 3, 0, "retn"},
      {32, "CA 08 00", 3, 0, "retf"},
      {32, "EB FE", 2, 0, "jmps"},
      {32, "E9 00 00 00 00", 5, 0, "jmp"},
      {16, "E9 00 00", 3, 0, "jmp"},
      {64, "E8 00 00 00 00", 5, 0, "call"},
      {32, "9A 00 10 00 00 08 00", 7, 0, "callf"},
      {16, "9A 00 10 08 00", 5, 0, "callf"},
      {32, "66 EA 00 10 08 00", 6, 0, "jmpf"},
      {64, "9A 00 10 00 00 08 00", 1, 2, "#UD"},
      {32, "A1 00 10 00 10", 5, 0, "mov"},
      {16, "A1 00 10", 3, 0, "mov"},
      {64, "A1 00 10 00 10 00 00 00 00", 9, 0, "mov"},
      {64, "67 A1 00 10 00 10", 6, 0, "mov"},
      {64, "48 B8 88 77 66 55 44 33 22 11", 10, 0, "mov"},
      {32, "B8 01 00 00 00", 5, 0, "mov"},
      {16, "B8 01 00", 3, 0, "mov"},
      {32, "69 84 24 00 01 00 00 10 00 00 00", 11, 0, "imul"},
      {32, "6B C0 FF", 3, 0, "imul"},
      {32, "C7 05 00 30 00 10 00 40 00 10", 10, 0, "mov"},
      {32, "66 C7 05 00 30 00 10 00 40", 9, 0, "mov"},
      {32, "E4 60", 2, 0, "in"},
      {32, "EE", 1, 0, "out"},
      {32, "CC", 1, 0, "int"},
      {32, "CD 03", 2, 0, "int"},
      {32, "CE", 1, 0, "into"},
      {64, "CE", 1, 2, "#UD"},
  });
}

TEST(DecodeRows, TwoByteMapAndUnexpandedMaps) {
  ExpectRows({
      {32, "0F 04", 2, 0, "#UD"},
      {32, "0F 0B", 2, 0, "ud2"},
      {32, "0F FF C0", 3, 0, "ud0"},
      {64, "0F 05", 2, 0, "syscall"},
      {32, "0F 05", 2, 2, "#UD"},
      {32, "0F 10 C1", 3, 0, "movups"},   // the mandatory-prefix rows
      {32, "66 0F 58 C1", 4, 0, "addpd"},
      {32, "0F 38 00 C1", 4, 0, "pshufb"},
      {64, "66 0F 3A 0F C1 08", 6, 0, "palignr"},
      {32, "0F 38 FF C1", 4, 0, "#UD"},   // no row: an invalid opcode with its ModRM
      {32, "0F 0D 00", 3, 0, "prefetch"},
      {32, "0F 1F 00", 3, 0, "nop"},
      {32, "0F 1F 44 00 00", 5, 0, "nop"},
      {32, "66 0F 1F 84 00 00 00 00 00", 9, 0, "nop"},
      {32, "0F 18 00", 3, 0, "prefetchnta"},
      {32, "0F 18 C0", 3, 0, "#UD"},       // register form of the group: ModRM counted
      {32, "0F 20 C0", 3, 0, "mov"},
      {32, "0F A2", 2, 0, "cpuid"},
      {32, "0F A4 C0 04", 4, 0, "shld"},
      {32, "0F B6 C0", 3, 0, "movzx"},
      {32, "0F 84 00 00 00 00", 6, 0, "jz"},
      {16, "0F 84 00 00", 4, 0, "jz"},
      {32, "0F BA E0 05", 4, 0, "bt"},
      {32, "0F BA C0 05", 3, 0, "#UD"},
      {32, "0F C8", 2, 0, "bswap"},
      {32, "0F C3 00", 3, 0, "movnti"},
      {32, "0F 77", 2, 0, "emms"},
      {32, "0F 0E", 2, 0, "femms"},
      {32, "0F B9 C0", 3, 0, "ud1"},
  });
}

TEST(DecodeRows, GroupsAndTheRegisterList) {
  ExpectRows({
      {32, "80 C0 01", 3, 0, "add"},
      {32, "80 38 01", 3, 0, "cmp"},
      {32, "83 E8 01", 3, 0, "sub"},
      {32, "8F C0", 2, 0, "pop"},
      // 8F with a ModRM.reg other than 0 is an XOP prefix (map 8 and up).
      {32, "8F E8 78 A2 C1 20", 6, 0, "vpcmov"},     // map 8: an immediate byte
      {32, "8F E9 78 80 C1", 5, 0, "vfrczps"},       // map 9: none
      {64, "8F EA 78 10 C0 01 00 00 00", 9, 0, "bextr"},  // map A: four bytes
      {32, "C6 C0 05", 3, 0, "mov"},
      {32, "C0 E0 04", 3, 0, "shl"},
      {32, "D0 C0", 2, 0, "rol"},
      {32, "D3 F8", 2, 0, "sar"},
      {32, "F6 C8 01", 3, 0, "test"},
      {32, "F7 D8", 2, 0, "neg"},
      {32, "FE C8", 2, 0, "dec"},
      {32, "FE F8", 2, 0, "#UD"},
      {32, "FF 15 00 20 00 10", 6, 0, "call"},
      {32, "FF 18", 2, 0, "callf"},
      {32, "FF D8", 2, 0, "#UD"},        // callf has no register form
      {32, "FF E0", 2, 0, "jmp"},
      {32, "0F 00 C0", 3, 0, "sldt"},
      {32, "0F 00 18", 3, 0, "ltr"},
      {32, "0F 01 00", 3, 0, "sgdt"},
      {32, "0F 01 E0", 3, 0, "smsw"},
      {32, "0F 01 C1", 3, 0, "vmcall"},
      {32, "0F 01 C8", 3, 0, "monitor"},
      {32, "0F 01 D0", 3, 0, "xgetbv"},
      {32, "0F 01 DF", 3, 0, "invlpga"},
      {32, "0F 01 F9", 3, 0, "rdtscp"},
      {64, "0F 01 F8", 3, 0, "swapgs"},
      {32, "0F 01 F8", 2, 2, "#UD"},     // an error of the lookup ends after the opcode
      {32, "0F 01 C0", 3, 0, "#UD"},     // no record for reg 0 rm 0
      {32, "66 0F 01 C1", 4, 0, "#UD"},  // the list needs the map without a mandatory prefix
      {32, "0F AE 00", 3, 0, "fxsave"},
      {32, "0F AE E8", 3, 0, "lfence"},
      {32, "0F AE F8", 3, 0, "sfence"},
      {32, "0F AE C0", 3, 0, "#UD"},
  });
}

TEST(DecodeRows, X87AndWaitPairs) {
  ExpectRows({
      {32, "D8 C1", 2, 0, "fadd"},
      {32, "D8 00", 2, 0, "fadd"},
      {32, "DC 05 00 10 00 00", 6, 0, "fadd"},
      {32, "D9 C0", 2, 0, "fld"},
      {32, "D9 D0", 2, 0, "fnop"},
      {32, "D9 D1", 2, 0, "#UD"},
      {32, "D9 E8", 2, 0, "fld1"},
      {32, "D9 FF", 2, 0, "fcos"},
      {32, "DA E9", 2, 0, "fucompp"},
      {32, "DB E3", 2, 0, "fninit"},
      {32, "9B DB E3", 3, 0, "finit"},
      {32, "9B DB E2", 3, 0, "fclex"},
      {32, "DB E4", 2, 0, "#UD"},
      {32, "DB 28", 2, 0, "fld"},
      {32, "DE D9", 2, 0, "fcompp"},
      {32, "DF E0", 2, 0, "fnstsw"},
      {32, "9B DF E0", 3, 0, "fstsw"},
      {32, "D9 38", 2, 0, "fnstcw"},
      {32, "9B D9 38", 3, 0, "fstcw"},
      {32, "9B D9 30", 3, 0, "fstenv"},
      {32, "9B DD 30", 3, 0, "fsave"},
      {32, "9B DD 38", 3, 0, "fstsw"},
      {32, "9B D9 7D FC", 1, 0, "fwait"},  // mod 01 does not merge
      {32, "9B D9 C0", 1, 0, "fwait"},
      {32, "9B", 1, 0, "fwait"},
      {32, "DF F0", 2, 0, "fcomip"},
      {32, "DD C8", 2, 0, "fxch4"},
  });
}

TEST(DecodeRows, Selections) {
  ExpectRows({
      {32, "60", 1, 0, "pushad"},
      {32, "66 60", 2, 0, "pusha"},
      {16, "60", 1, 0, "pusha"},
      {64, "60", 1, 2, "#UD"},
      {32, "63 C1", 2, 0, "arpl"},
      {64, "63 C1", 2, 0, "movsxd"},
      {32, "6D", 1, 0, "insd"},
      {32, "66 6D", 2, 0, "insw"},
      {32, "90", 1, 0, "nop"},
      {32, "F3 90", 2, 0, "pause"},
      {64, "41 90", 2, 0, "xchg"},
      {64, "48 90", 2, 0, "xchg"},
      {32, "98", 1, 0, "cwde"},
      {16, "98", 1, 0, "cbw"},
      {64, "48 98", 2, 0, "cdqe"},
      {64, "48 99", 2, 0, "cqo"},
      {16, "9C", 1, 0, "pushf"},
      {16, "66 9C", 2, 0, "pushfd"},
      {32, "9C", 1, 0, "pushfd"},
      {32, "66 9C", 2, 0, "pushf"},
      {64, "9C", 1, 0, "pushfq"},
      {64, "66 9C", 2, 0, "pushf"},
      {64, "9D", 1, 0, "popfq"},
      {32, "A5", 1, 0, "movsd"},
      {32, "66 A5", 2, 0, "movsw"},
      {64, "48 A5", 2, 0, "movsq"},
      {32, "F3 AB", 2, 0, "stosd"},
      {32, "F2 AE", 2, 0, "scasb"},
      {32, "AD", 1, 0, "lodsd"},
      {32, "A7", 1, 0, "cmpsd"},
      {32, "CF", 1, 0, "iretd"},
      {64, "48 CF", 2, 0, "iretq"},
      {16, "CF", 1, 0, "iret"},
      {32, "D7", 1, 0, "xlat"},
      {32, "67 D7", 2, 0, "xlatb"},
      {16, "E3 FE", 2, 0, "jcxz"},
      {32, "E3 FE", 2, 0, "jecxz"},
      {32, "67 E3 FE", 3, 0, "jcxz"},
      {64, "E3 FE", 2, 0, "jrcxz"},
      {64, "67 E3 FE", 3, 0, "jecxz"},
      {32, "CD 20 01 00 0A 00", 2, 0, "int"},
      {32, "CD 20 01 00 0A 00", 6, 0, "vxdcall", kStartupDecodeOptions | kDecodeOptionVxdCalls},
      {32, "CD 20 01 80 0A 00", 6, 0, "vxdjmp", kStartupDecodeOptions | kDecodeOptionVxdCalls},
      {32, "CD 20 01 00 01 00", 6, 0, "vmmcall", kStartupDecodeOptions | kDecodeOptionVxdCalls},
      {32, "CD 20 02 80 01 00", 6, 0, "vmmjmp", kStartupDecodeOptions | kDecodeOptionVxdCalls},
      {32, "CD 21", 2, 0, "int", kStartupDecodeOptions | kDecodeOptionVxdCalls},
      {64, "CD 20 01 00 0A 00", 1, 2, "#UD", kStartupDecodeOptions | kDecodeOptionVxdCalls},
      {32, "D4 0A", 2, 0, "aam"},
      {32, "D5 10", 2, 0, "aad"},
  });
}

TEST(DecodeRows, AbsorbedRuns) {
  ExpectRows({
      {32, "90 90 90 C3", 3, 0, "nop"},
      {32, "CC CC CC", 3, 0, "int"},
      {32, "66 CC CC", 2, 0, "int"},     // the run needs CC at the first byte
      {32, "CC CC CC", 1, 0, "int", kDecodeOptionAbsorbNops},
      {32, "90 90", 1, 0, "nop", kDecodeOptionAbsorbInt3},
      {32, Repeat("90", 20), 15, 0, "nop"},
      {32, Repeat("CC", 20), 15, 0, "int"},
      {32, "F3 90 90", 2, 0, "pause"},   // only the one-byte nop absorbs
      {64, "41 90 90", 2, 0, "xchg"},
      {32, "66 90 90 90", 4, 0, "nop"},
      {32, Repeat("66", 13) + Repeat("90", 5), 15, 0, "nop"},
  });
}

TEST(DecodeRows, ErrorsAndTheirLengths) {
  ExpectRows({
      // 1: xsave and xrstor with 66 or a repeat prefix.
      {32, "0F AE 20", 3, 0, "xsave"},
      {32, "66 0F AE 20", 4, 1, "xsave"},
      {32, "F3 0F AE 28", 4, 1, "xrstor"},
      {32, "F0 0F AE 20", 3, 10, "xsave"},  // the lock check comes last
      // 2: not valid in the mode: the length ends after the opcode.
      {64, "48 06", 2, 2, "#UD"},
      {64, "48 48 89 C0", 2, 2, "#UD"},    // a second REX byte is dec
      {64, "66 40 27", 3, 2, "#UD"},
      // 3: register form of a memory-only operand: the ModRM is not counted.
      {32, "8D C0", 1, 3, "lea"},
      {32, "0F B2 C0", 2, 3, "lss"},
      {32, "0F B4 C0", 2, 3, "lfs"},
      {32, "0F 01 F0", 3, 0, "lmsw"},
      // 4: segment registers above gs, and cs as a destination.
      {32, "8E C8", 2, 4, "mov"},
      {32, "8C C8", 2, 0, "mov"},
      {32, "8C F0", 2, 4, "mov"},
      {32, "8E D8", 2, 0, "mov"},
      // 9: more than 15 bytes.
      {32, Repeat("66", 16), 15, 9, "#UD"},
      {32, Repeat("66", 15) + "90", 15, 9, "#UD"},
      {32, Repeat("66", 14) + "90", 15, 0, "nop"},
      {32, Repeat("66", 13) + "8B C0", 15, 0, "mov"},
      {32, Repeat("66", 14) + "8B C0", 15, 9, "mov"},
      {32, Repeat("26", 10) + "69 84 24 00 01 00 00 10 00 00 00", 15, 9, "imul"},
      {64, Repeat("66", 14) + "48 8B C0", 15, 9, "#UD"},
      {32, Repeat("66", 13) + "0F 04", 15, 0, "#UD"},
      // 10: lock on an instruction that may not be locked, or without memory.
      {32, "F0 01 18", 3, 0, "add"},
      {32, "F0 01 D8", 2, 10, "add"},
      {32, "F0 8B 00", 2, 10, "mov"},
      {32, "F0 90", 2, 10, "nop"},
      {32, "F0 0F 04", 3, 10, "#UD"},
      {32, "F0 80 38 01", 2, 10, "cmp"},
      {32, "F0 80 30 01", 4, 0, "xor"},
      {32, "F0 0F BA 28 05", 5, 0, "bts"},
      {32, "F0 0F C7 08", 4, 0, "cmpxchg8b"},  // lockable
      {32, "F0 0F C7 F0", 3, 10, "rdrand"},    // not lockable
      {32, "F0 66 0F 58 00", 4, 10, "addpd"},  // nor is a vector instruction
      {32, "F2 F0 87 03", 4, 0, "xchg"},     // the last of F0/F2/F3 counts
      {32, "F0 F2 87 03", 4, 0, "xchg"},
      // The lock prefix that selects cr8 outside 64-bit code is not a lock.
      {32, "F0 0F 20 C0", 4, 0, "mov"},
      {64, "F0 0F 20 C0", 3, 10, "mov"},
  });
}

TEST(DecodeRows, ThreeDNowSuffixes) {
  const DECODE_DATA pfmul = DecodeHex(32, "0F 0F C1 B4");
  EXPECT_EQ(pfmul.length, 4);
  EXPECT_EQ(MnemonicOf(pfmul), "pfmul");
  EXPECT_EQ(pfmul.map, kMap3DNow);
  EXPECT_EQ(pfmul.operands[0].value, 0 | (kRegisterMmx << 8));
  EXPECT_EQ(pfmul.operands[1].value, 1 | (kRegisterMmx << 8));

  const DECODE_DATA undefined = DecodeHex(32, "0F 0F C1 00");
  EXPECT_EQ(undefined.length, 4);
  EXPECT_EQ(MnemonicOf(undefined), "#3D");
  EXPECT_EQ(undefined.error, 0);

  // The suffix follows the memory operand and its displacement.
  const DECODE_DATA memory = DecodeHex(32, "0F 0F 44 24 08 BF");
  EXPECT_EQ(memory.length, 6);
  EXPECT_EQ(MnemonicOf(memory), "pavgusb");
  EXPECT_EQ(MnemonicOf(DecodeHex(64, "0F 0F C1 0D")), "pi2fd");
  EXPECT_EQ(MnemonicOf(DecodeHex(16, "0F 0F C1 BB")), "pswapd");
}

}  // namespace
}  // namespace kv
