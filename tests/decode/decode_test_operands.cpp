// Operand and record fields: what each addressing kind stores, the memory
// forms of 16-, 32- and 64-bit addressing with SIB and REX, and the prefix,
// size and map fields of the record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode_test_support.h"

namespace kv {
namespace {

using decode_test::DecodeHex;
using decode_test::Hex;

// Packs a register as its number in the low byte and its class from bit 8 up, so Reg(8,
// kRegisterControl) is 8 | kRegisterControl << 8; numbers above 255 would spill into the class.
constexpr std::int64_t Reg(int number, int register_class) { return number | (register_class << 8); }
// Packs a memory operand into one 64-bit value: displacement in bits 0-31, base in bits 32-39,
// index in bits 40-47 and the 2-bit SIB scale field (not the multiplier) from bit 48, so
// Mem(0x100, 0, 1, 2) means [eax+ecx*4+0x100].
constexpr std::int64_t Mem(std::int32_t displacement, int base = 0, int index = 0, int scale = 0) {
  // The displacement goes through uint32 first so a negative one is zero-extended: Mem(-4, 4) is
  // 0x4FFFFFFFC, whereas a direct sign extension would fill bits 32-63 with ones and wipe out
  // base, index and scale.
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(displacement)) |
         (static_cast<std::int64_t>(base) << 32) | (static_cast<std::int64_t>(index) << 40) |
         (static_cast<std::int64_t>(scale) << 48);
}

// Short aliases keep each row of the table below on one line.
constexpr std::uint8_t kDisp = kOperandFlagDisplacement;
constexpr std::uint8_t kBase = kOperandFlagBase;
constexpr std::uint8_t kIndex = kOperandFlagIndex;
constexpr std::uint8_t kRip = kOperandFlagRipRelative;
constexpr std::uint8_t kPlain = kOperandFlagPlain;

// One expectation for one operand of one instruction; rows that leave the last two fields out
// expect no size keyword and decode with the start-up option word.
struct OperandRow {
  int mode;
  std::string hex;
  // Index into the record's operands array, 0 being the first operand as written.
  int index;  // which operand
  std::uint8_t type;
  std::int64_t value;
  // For registers the register size in bytes (0 for x87), for immediates and relative targets the
  // encoded width, and for memory the width of the displacement: 1 for disp8, 4 for disp32, 0 when
  // there is none.
  std::uint8_t size;
  std::uint8_t flags;
  std::uint8_t ptrSize = 0;
  // The service-pair row sets kDecodeOptionVxdCalls here, so that CD 20 is followed by two words,
  // giving 0x0001 | 0x000A << 16 = 0x000A0001 and a length of 6.
  std::uint32_t options = kStartupDecodeOptions;
};

// Beyond the group comments, the rows show several rules. Plain immediates are still stored
// sign-extended (C0 E0 FF gives -1). A locked 0F 20 in 32-bit code gives cr8. A SIB with base 5
// under mod 00 puts the index register into the base slot with only kDisp | kBase (8B 04 B5 gives
// base 6, scale 2). And index 4 means no index unless REX.X makes it 12.
TEST(DecodeOperands, EveryKindStoresItsFields) {
  const std::vector<OperandRow> rows = {
      // Registers: number and class in the value, the size in bytes.
      {32, "8B 45 08", 0, kOperandRegister, Reg(0, kRegisterGeneral), 4, 0},
      {64, "48 8B C1", 1, kOperandRegister, Reg(1, kRegisterGeneral), 8, 0},
      {64, "4D 8B C1", 0, kOperandRegister, Reg(8, kRegisterGeneral), 8, 0},
      {64, "4D 8B C1", 1, kOperandRegister, Reg(9, kRegisterGeneral), 8, 0},
      {64, "40 88 E0", 1, kOperandRegister, Reg(4, kRegisterGeneral), 1, 0},
      {32, "66 8B C1", 0, kOperandRegister, Reg(0, kRegisterGeneral), 2, 0},
      {64, "41 50", 0, kOperandRegister, Reg(8, kRegisterGeneral), 8, 0},
      {64, "66 50", 0, kOperandRegister, Reg(0, kRegisterGeneral), 2, 0},
      {64, "49 BB 00 00 00 00 00 00 00 00", 0, kOperandRegister, Reg(11, kRegisterGeneral), 8, 0},
      {32, "B4 05", 0, kOperandRegister, Reg(4, kRegisterGeneral), 1, 0},
      {32, "0F 20 C0", 1, kOperandRegister, Reg(0, kRegisterControl), 4, 0},
      {32, "0F 20 C0", 0, kOperandRegister, Reg(0, kRegisterGeneral), 4, 0},
      {32, "F0 0F 20 C0", 1, kOperandRegister, Reg(8, kRegisterControl), 4, 0},
      {64, "44 0F 20 C0", 1, kOperandRegister, Reg(8, kRegisterControl), 8, 0},
      {64, "0F 20 C0", 0, kOperandRegister, Reg(0, kRegisterGeneral), 8, 0},
      {32, "0F 23 F8", 0, kOperandRegister, Reg(7, kRegisterDebug), 4, 0},
      {32, "0F 24 F0", 1, kOperandRegister, Reg(6, kRegisterTest), 4, 0},
      {32, "8C C8", 1, kOperandRegister, Reg(1, kRegisterSegment), 2, 0},
      {32, "0F A8", 0, kOperandRegister, Reg(5, kRegisterSegment), 2, 0},
      {32, "1E", 0, kOperandRegister, Reg(3, kRegisterSegment), 2, 0},
      {32, "D8 C1", 0, kOperandRegister, Reg(0, kRegisterX87), 0, 0},
      {32, "D8 C1", 1, kOperandRegister, Reg(1, kRegisterX87), 0, 0},
      {32, "DF E0", 0, kOperandRegister, Reg(0, kRegisterGeneral), 2, 0},
      {32, "EC", 1, kOperandRegister, Reg(2, kRegisterGeneral), 2, 0},
      {32, "D3 E0", 1, kOperandRegister, Reg(1, kRegisterGeneral), 1, 0},
      {32, "0F 0F CA B4", 0, kOperandRegister, Reg(1, kRegisterMmx), 8, 0},
      {32, "0F 0F CA B4", 1, kOperandRegister, Reg(2, kRegisterMmx), 8, 0},
      // Immediates: sign-extended from their size; Iu and J are plain.
      {32, "6A F0", 0, kOperandImmediate, -16, 1, 0},
      {32, "68 10 00 00 00", 0, kOperandImmediate, 0x10, 4, 0},
      {16, "68 00 80", 0, kOperandImmediate, -0x8000, 2, 0},
      {64, "48 B8 88 77 66 55 44 33 22 91", 1, kOperandImmediate,
       static_cast<std::int64_t>(0x9122334455667788ull), 8, 0},
      {64, "48 05 00 00 00 80", 1, kOperandImmediate, -0x80000000ll, 4, 0},
      {32, "C2 08 00", 0, kOperandImmediate, 8, 2, kPlain},
      {32, "C0 E0 FF", 1, kOperandImmediate, -1, 1, kPlain},
      {32, "C8 10 00 01", 1, kOperandImmediate, 1, 1, kPlain},
      {32, "D1 E0", 1, kOperandImmediate, 1, 1, 0},
      {32, "CC", 0, kOperandImmediate, 3, 1, 0},
      {32, "D4 10", 0, kOperandImmediate, 0x10, 1, 0},
      {32, "EB FE", 0, kOperandRelative, -2, 1, kPlain},
      {16, "E8 FD FF", 0, kOperandRelative, -3, 2, kPlain},
      {64, "E8 00 00 00 80", 0, kOperandRelative, -0x80000000ll, 4, kPlain},
      // Far pointers, direct offsets, service pairs.
      {32, "9A 00 10 00 00 08 00", 0, kOperandFarPointer, 8 | (0x1000ll << 32), 6, 0, 6},
      {16, "EA 34 12 08 00", 0, kOperandFarPointer, 8 | (0x1234ll << 32), 4, 0, 4},
      {32, "A1 00 10 00 10", 1, kOperandDirectOffset, 0x10001000, 4, 0},
      {64, "A2 00 00 00 00 00 00 00 80", 0, kOperandDirectOffset,
       static_cast<std::int64_t>(0x8000000000000000ull), 8, 0},
      {16, "A0 34 12", 1, kOperandDirectOffset, 0x1234, 2, 0},
      {32, "CD 20 01 00 0A 00", 0, kOperandServicePair, 0x000A0001, 4, 0, 0,
       kStartupDecodeOptions | kDecodeOptionVxdCalls},
      // Memory, 32-bit addressing.
      {32, "8B 45 08", 1, kOperandMemory, Mem(8, 5), 1, kDisp | kBase},
      {32, "8B 00", 1, kOperandMemory, Mem(0, 0), 0, kBase},
      {32, "8B 05 00 10 00 10", 1, kOperandMemory, Mem(0x10001000), 4, kDisp},
      {32, "8B 84 88 00 01 00 00", 1, kOperandMemory, Mem(0x100, 0, 1, 2), 4, kDisp | kBase | kIndex},
      {32, "8B 04 B5 00 10 00 10", 1, kOperandMemory, Mem(0x10001000, 6, 0, 2), 4, kDisp | kBase},
      {32, "8B 04 24", 1, kOperandMemory, Mem(0, 4), 0, kBase},
      {32, "8B 44 24 FC", 1, kOperandMemory, Mem(-4, 4), 1, kDisp | kBase},
      {32, "8B 04 25 00 10 00 00", 1, kOperandMemory, Mem(0x1000), 4, kDisp},
      {32, "FF 74 24 10", 0, kOperandMemory, Mem(0x10, 4), 1, kDisp | kBase, 4},
      // Memory, 64-bit addressing with REX.
      {64, "48 8B 05 10 00 00 00", 1, kOperandMemory, Mem(0x10), 4, kDisp | kRip},
      {64, "41 8B 05 10 00 00 00", 1, kOperandMemory, Mem(0x10), 4, kDisp | kRip},
      {64, "67 8B 05 10 00 00 00", 1, kOperandMemory, Mem(0x10), 4, kDisp | kRip},
      {64, "41 8B 04 25 00 10 00 00", 1, kOperandMemory, Mem(0x1000), 4, kDisp},
      {64, "4C 8B 1C 8D 00 00 00 00", 1, kOperandMemory, Mem(0, 1, 0, 2), 4, kDisp | kBase},
      {64, "42 8B 04 20", 1, kOperandMemory, Mem(0, 0, 12, 0), 0, kBase | kIndex},
      {64, "8B 04 20", 1, kOperandMemory, Mem(0, 0), 0, kBase},
      {64, "41 8B 45 08", 1, kOperandMemory, Mem(8, 13), 1, kDisp | kBase},
      {64, "43 8B 44 A5 F0", 1, kOperandMemory, Mem(-16, 13, 12, 2), 1, kDisp | kBase | kIndex},
      {64, "41 8B 04 24", 1, kOperandMemory, Mem(0, 12), 0, kBase},
      {64, "FF 74 24 10", 0, kOperandMemory, Mem(0x10, 4), 1, kDisp | kBase, 8},
      // Memory, 16-bit addressing: the base is the number of the form.
      {16, "8B 46 FE", 1, kOperandMemory, Mem(-2, 6), 1, kDisp | kBase},
      {16, "8B 00", 1, kOperandMemory, Mem(0, 0), 0, kBase},
      {16, "8B 06 00 10", 1, kOperandMemory, Mem(0x1000), 2, kDisp},
      {16, "8B 87 00 80", 1, kOperandMemory, Mem(-0x8000, 7), 2, kDisp | kBase},
      {32, "67 8B 46 FE", 1, kOperandMemory, Mem(-2, 6), 1, kDisp | kBase},
      {16, "67 8B 44 24 08", 1, kOperandMemory, Mem(8, 4), 1, kDisp | kBase},
      // Size keywords: only entries that show them.
      {32, "0F B6 00", 1, kOperandMemory, Mem(0, 0), 0, kBase, 1},
      {32, "0F B7 00", 1, kOperandMemory, Mem(0, 0), 0, kBase, 2},
      {32, "FF 18", 0, kOperandMemory, Mem(0, 0), 0, kBase, 6},
      {32, "66 FF 18", 0, kOperandMemory, Mem(0, 0), 0, kBase, 4},
      {64, "48 FF 18", 0, kOperandMemory, Mem(0, 0), 0, kBase, 10},
      {32, "DB 28", 0, kOperandMemory, Mem(0, 0), 0, kBase, 10},
      {32, "DF 28", 0, kOperandMemory, Mem(0, 0), 0, kBase, 8},
      {32, "DF 08", 0, kOperandMemory, Mem(0, 0), 0, kBase, 0},
      {32, "80 38 01", 0, kOperandMemory, Mem(0, 0), 0, kBase, 1},
      {32, "8B 00", 1, kOperandMemory, Mem(0, 0), 0, kBase, 0},
  };
  // SCOPED_TRACE names the mode, bytes and operand of a failing row. The ASSERT ends the whole
  // test at the first row that fails to decode, so later rows go unchecked until it is mended.
  for (const OperandRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.mode) + ": " + row.hex + " operand " + std::to_string(row.index));
    const DECODE_DATA r = DecodeHex(row.mode, row.hex, row.options);
    ASSERT_EQ(r.error, 0);
    const OPERAND_DATA& op = r.operands[row.index];
    EXPECT_EQ(op.operandType, row.type);
    EXPECT_EQ(op.value, row.value);
    EXPECT_EQ(op.size, row.size);
    EXPECT_EQ(op.flags, row.flags);
    EXPECT_EQ(op.ptrSize, row.ptrSize);
  }
}

// The segment prefix is stored as its raw byte (0x64, not a register number), and only on memory
// and direct-offset operands; the register operand keeps 0.
TEST(DecodeOperands, SegmentPrefixGoesToMemoryAndOffsets) {
  const DECODE_DATA memory = DecodeHex(32, "64 8B 00");
  EXPECT_EQ(memory.operands[1].segment, 0x64);
  EXPECT_EQ(memory.operands[0].segment, 0);
  const DECODE_DATA offset = DecodeHex(32, "2E 26 A1 00 10 00 10");  // the last one counts
  EXPECT_EQ(offset.segmentPrefix, 0x26);
  EXPECT_EQ(offset.operands[1].segment, 0x26);
}

TEST(DecodeOperands, CountChangingKinds) {
  // aam/aad hide an operand of 0A; string instructions show none.
  EXPECT_EQ(EntryCount(DecodeHex(32, "D4 0A").entry), 0u);
  EXPECT_EQ(EntryCount(DecodeHex(32, "D4 10").entry), 1u);
  // A repeated string move shows no operands, but it sets the string flag and keeps the F3 byte as
  // its repeat prefix.
  const DECODE_DATA movs = DecodeHex(32, "F3 A5");
  EXPECT_EQ(EntryCount(movs.entry), 0u);
  EXPECT_TRUE(movs.instructionFlags & kInstructionFlagString);
  EXPECT_EQ(movs.repeatPrefix, 0xF3);
}

// Four prefixes, then 8B and a ModRM: the record keeps both the instruction start and the opcode
// start, as addresses and as pointers into the caller's buffer, with no copy.
TEST(DecodeRecord, PrefixSizeAndMapFields) {
  const std::vector<std::uint8_t> bytes = Hex("66 67 F3 2E 8B 00");
  DECODE_DATA r;
  EXPECT_EQ(DecodeIa32(r, 32, 0x401000, bytes.data(), kStartupDecodeOptions), 6);
  EXPECT_EQ(r.address, 0x401000);
  // 0x401000 plus the four prefix bytes 66 67 F3 2E.
  EXPECT_EQ(r.opcodeAddress, 0x401004);
  EXPECT_EQ(r.bytes, bytes.data());
  EXPECT_EQ(r.opcodeBytes, bytes.data() + 4);
  EXPECT_EQ(r.prefixFlags & (kPrefixFlagOperandSize | kPrefixFlagAddressSize),
            kPrefixFlagOperandSize | kPrefixFlagAddressSize);
  EXPECT_EQ(r.repeatPrefix, 0xF3);
  EXPECT_EQ(r.segmentPrefix, 0x2E);
  // In 32-bit code 66 and 67 each halve the default size of 4 bytes to 2.
  EXPECT_EQ(r.operandSize, 2);
  EXPECT_EQ(r.addressSize, 2);
  // The ModRM offset is counted from the first byte of the instruction, prefixes included: four
  // prefixes and the opcode put it at 5.
  EXPECT_EQ(r.modrmPosition, 5);
  EXPECT_EQ(r.opcode, 0x8B);
  EXPECT_EQ(r.map, kMapOneByte);
  EXPECT_EQ(r.options, kStartupDecodeOptions);
  // The mode field holds the code size in bytes: 4 here, 8 for 64-bit code below, and 2 for 16-bit
  // code in the engine tests.
  EXPECT_EQ(r.mode, 4);

  const std::vector<std::uint8_t> rex = Hex("66 48 0F B6 C0");
  // An option word of 0 still decodes this instruction to its full length of 5.
  EXPECT_EQ(DecodeIa32(r, 64, 0x1000, rex.data(), 0), 5);
  EXPECT_EQ(r.rex, 0x48);
  EXPECT_EQ(r.opcodeAddress, 0x1002);
  EXPECT_EQ(r.opcodeBytes, rex.data() + 2);
  EXPECT_EQ(r.operandSize, 8);  // REX.W wins over 66
  // The map value adds a mandatory-prefix column to the map base: 0 for none, 1 for 66, 2 for F3,
  // 3 for F2. The 66 still chooses column 1 here although REX.W decides the operand size.
  EXPECT_EQ(r.map, kMap0F + 1);
  EXPECT_EQ(r.opcode, 0xB6);
  // 66, 48, 0F, B6 come before the ModRM.
  EXPECT_EQ(r.modrmPosition, 4);
  EXPECT_EQ(r.mode, 8);
}

TEST(DecodeRecord, SizesByModeAndPrefix) {
  struct SizeRow {
    int mode;
    const char* hex;
    int operand_size;
    int address_size;
  };
  // In 64-bit code the operand size defaults to 4 and the address size to 8. 66 and 67 give 2 and
  // 4, and REX.W overrides 66 to give 8.
  for (const SizeRow& row : std::vector<SizeRow>{{16, "90", 2, 2},
                                                 {16, "66 67 90", 4, 4},
                                                 {32, "90", 4, 4},
                                                 {32, "66 67 90", 2, 2},
                                                 {64, "90", 4, 8},
                                                 {64, "66 67 90", 2, 4},
                                                 {64, "66 48 90", 8, 8}}) {
    SCOPED_TRACE(row.hex);
    const DECODE_DATA r = DecodeHex(row.mode, row.hex);
    EXPECT_EQ(r.operandSize, row.operand_size);
    EXPECT_EQ(r.addressSize, row.address_size);
  }
}

TEST(DecodeRecord, SixtyFourBitOperandSizeRules) {
  // Push defaults to 8 bytes and is flagged Default64 but not Forced64.
  const DECODE_DATA push = DecodeHex(64, "50");
  EXPECT_EQ(push.operandSize, 8);
  EXPECT_EQ(push.prefixFlags & (kPrefixFlagDefault64 | kPrefixFlagForced64), kPrefixFlagDefault64);
  // 66 reduces push to 2 bytes and clears the Default64 flag.
  const DECODE_DATA push16 = DecodeHex(64, "66 50");
  EXPECT_EQ(push16.operandSize, 2);
  EXPECT_EQ(push16.prefixFlags & kPrefixFlagDefault64, 0);
  // An indirect near call is Forced64: the 66 is ignored and the size stays 8.
  const DECODE_DATA call = DecodeHex(64, "66 FF D0");
  EXPECT_EQ(call.operandSize, 8);
  EXPECT_EQ(call.prefixFlags & kPrefixFlagForced64, kPrefixFlagForced64);
  // movsxd takes REX-free size 8 for its destination while its source operand stays at 4 bytes.
  const DECODE_DATA movsxd = DecodeHex(64, "63 C1");
  EXPECT_EQ(movsxd.operandSize, 8);
  EXPECT_EQ(movsxd.operands[1].size, 4);
  // The same entries outside 64-bit code keep the operand size.
  EXPECT_EQ(DecodeHex(32, "50").operandSize, 4);
  EXPECT_EQ(DecodeHex(32, "FF D0").prefixFlags & kPrefixFlagForced64, 0);
}

TEST(DecodeRecord, MapsAndWaitMerge) {
  // F3 and F2 choose columns 2 and 3 of the 0F map; with both 66 and F3 present, F3 wins and gives
  // column 2 of 0F 38.
  EXPECT_EQ(DecodeHex(32, "F2 0F 10 C0").map, kMap0F + 3);
  EXPECT_EQ(DecodeHex(32, "F3 0F 10 C0").map, kMap0F + 2);
  EXPECT_EQ(DecodeHex(32, "66 F3 0F 38 00").map, kMap0F38 + 2);
  EXPECT_EQ(DecodeHex(32, "66 0F 3A 00").map, kMap0F3A + 1);
  // The opcode of the 0F 38 and 0F 3A maps is the byte after 38 or 3A.
  EXPECT_EQ(DecodeHex(32, "0F 38 01 C0").opcode, 0x01);
  EXPECT_EQ(DecodeHex(32, "66 0F 3A 0F C0 01").opcode, 0x0F);
  // x87 escapes D8-DF decode in a map of their own.
  EXPECT_EQ(DecodeHex(32, "D9 C0").map, kMapX87);
  const DECODE_DATA fstsw = DecodeHex(32, "9B DF E0");
  EXPECT_EQ(fstsw.map, kMapX87);
  EXPECT_TRUE(fstsw.prefixFlags & kPrefixFlagWait);
  // The WAIT byte is merged into the x87 record, so the opcode starts one byte after the record's
  // address.
  EXPECT_EQ(fstsw.opcodeAddress, fstsw.address + 1);
  EXPECT_FALSE(DecodeHex(32, "DF E0").prefixFlags & kPrefixFlagWait);
}

// 90 takes no ModRM, yet the next bytes are still split: C1 = 11 000 001 gives mod 3, reg 0, rm 1,
// and E2 = 11 100 010 gives scale 3, index 4, base 2. Only the ModRM and SIB flags tell whether
// these fields count.
TEST(DecodeRecord, ModrmAndSibFieldsAreSplitEvenWhenUnused) {
  const DECODE_DATA r = DecodeHex(32, "90 C1 E2");
  EXPECT_EQ(r.modrmPosition, 1);
  EXPECT_EQ(r.mod, 3);
  EXPECT_EQ(r.reg, 0);
  EXPECT_EQ(r.rm, 1);
  EXPECT_EQ(r.scale, 3);
  EXPECT_EQ(r.index, 4);
  EXPECT_EQ(r.base, 2);
  EXPECT_FALSE(r.prefixFlags & kPrefixFlagModrm);
  EXPECT_FALSE(r.prefixFlags & kPrefixFlagSib);

  // REX extends rm for memory operands, index and base when a SIB is used.
  const DECODE_DATA sib = DecodeHex(64, "4B 8B 44 A5 F0");
  EXPECT_TRUE(sib.prefixFlags & kPrefixFlagSib);
  EXPECT_EQ(sib.index, 12);
  EXPECT_EQ(sib.base, 13);
  // rm is left unextended at 4 because the SIB supplies the registers.
  EXPECT_EQ(sib.rm, 4);
  // Without a SIB, REX.B extends rm 5 to 13 under mod 01.
  EXPECT_EQ(DecodeHex(64, "41 8B 45 08").rm, 13);
  // Under mod 00, rm 5 is the RIP-relative form, so REX.B leaves it at 5.
  EXPECT_EQ(DecodeHex(64, "41 8B 05 00 00 00 00").rm, 5);
}

TEST(DecodeRecord, EveryDecodeStartsFromAClearedRecord) {
  // fs, lock, add with SIB, disp32 and imm32 make 2 + 1 + 1 + 1 + 4 + 4 = 13 bytes, setting many
  // fields that the next decode into the same record must reset.
  const std::vector<std::uint8_t> long_one = Hex("64 F0 81 84 88 00 01 00 00 78 56 34 12");
  const std::vector<std::uint8_t> short_one = Hex("90");
  DECODE_DATA r;
  DecodeIa32(r, 32, 0x1000, long_one.data(), kStartupDecodeOptions);
  ASSERT_EQ(r.length, 13);
  ASSERT_EQ(r.error, 0);
  DecodeIa32(r, 32, 0x2000, short_one.data(), kStartupDecodeOptions);
  EXPECT_EQ(r.segmentPrefix, 0);
  EXPECT_EQ(r.repeatPrefix, 0);
  EXPECT_EQ(r.instructionFlags, 0);
  EXPECT_EQ(r.prefixFlags, 0);
  // Each operand slot, used or not, points back to the record that holds it.
  for (const OPERAND_DATA& op : r.operands) {
    EXPECT_EQ(op.owner, &r);
    EXPECT_EQ(op.value, 0);
    EXPECT_EQ(op.operandType, 0);
    EXPECT_EQ(op.flags, 0);
    EXPECT_EQ(op.method, 0);
  }
  // A record with an error keeps the entry at 0 and has no operands.
  const std::vector<std::uint8_t> push_es = Hex("06");
  // push es does not exist in 64-bit code. The record takes a mode error and keeps no entry and no
  // operands, but still stores the opcode byte.
  DecodeIa32(r, 64, 0x3000, push_es.data(), kStartupDecodeOptions);
  EXPECT_EQ(r.entry, 0u);
  EXPECT_EQ(r.error, kDecodeErrorMode);
  EXPECT_EQ(r.opcode, 0x06);
  EXPECT_EQ(r.operands[0].operandType, kOperandNone);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The fields a VEX or EVEX prefix leaves in the record.
TEST(DecodeRecord, VectorPrefixFields) {
  // vfmadd213sd xmm0,xmm1,xmm2: VEX map 0F 38 with 66, W1, vvvv 1.
  const DECODE_DATA vex = DecodeHex(64, "C4 E2 F1 A9 C2");
  // C4 E2 F1: E2 has R, X and B inverted to clear and map 00010 (0F 38). F1 gives W 1, inverted
  // vvvv 1110, which is 1, L 0 and pp 01 (66), so the map lands in the 66 column.
  EXPECT_EQ(vex.map, kMap0F38 + 1);
  EXPECT_EQ(vex.opcode, 0xA9);
  EXPECT_EQ(vex.instructionFlags & (kInstructionFlagVex | kInstructionFlagEvex), kInstructionFlagVex);
  // The first vector byte holds W as a flag and vvvv in its low bits.
  EXPECT_EQ(vex.vex[0], kVexW | 1);
  EXPECT_EQ(vex.vex[1], 0);
  // In 64-bit code VEX.W is copied into the record's REX as 0x48.
  EXPECT_EQ(vex.rex, 0x48);  // W as REX.W in 64-bit code
  // C4, E2, F1 and the opcode A9 come before the ModRM.
  EXPECT_EQ(vex.modrmPosition, 4);

  // vaddps zmm0{k1}{z},zmm0,zmm2 with EVEX.R' (zmm16 as destination).
  const DECODE_DATA evex = DecodeHex(64, "62 E1 7C C9 58 C2");
  // P0 E1 leaves R' inverted to 0, so it is set. P2 C9 holds z 1, L'L 10, V' 1 and aaa 001, giving
  // a 512-bit length, zeroing and opmask k1.
  EXPECT_EQ(evex.instructionFlags & kInstructionFlagEvex, kInstructionFlagEvex);
  EXPECT_EQ(evex.vex[0] >> kVexLengthShift & 3, 2);
  // The second vector byte holds the opmask number with the zeroing flag.
  EXPECT_EQ(evex.vex[1], 1 | kVexZeroing);
  // ModRM reg 0 plus R' (16) gives register 16.
  EXPECT_EQ(RegisterNumber(evex.operands[0]), 16);
  EXPECT_EQ(RegisterClass(evex.operands[0]), kRegisterZmm);
  EXPECT_EQ(evex.operands[0].size, kSizeUnit64Bytes);

  // The compressed displacement is stored multiplied; its width stays 1.
  const DECODE_DATA disp = DecodeHex(64, "62 F1 7C 48 58 40 02");
  // P2 48 gives L'L 2, a 64-byte vector without broadcast, so disp8 2 is scaled by 64 to 128.
  EXPECT_EQ(MemoryDisplacement(disp.operands[2]), 128);
  EXPECT_EQ(disp.operands[2].size, 1);
  // With broadcast set, the scale is the 8-byte element size, so disp8 2 becomes 16.
  const DECODE_DATA broadcast = DecodeHex(64, "62 F1 FD 58 58 40 02");  // vaddpd W1: 8-byte elements
  EXPECT_TRUE(broadcast.operands[2].flags & kOperandFlagBroadcast);
  EXPECT_EQ(MemoryDisplacement(broadcast.operands[2]), 16);

  // Outside 64-bit code the inverted register bits are ignored and REX stays 0.
  const DECODE_DATA low = DecodeHex(32, "C4 C2 71 A9 C2");
  // C2 in the first VEX byte has B inverted to set, but outside 64-bit code it is dropped: rm 2
  // stays register 2 and REX stays 0.
  EXPECT_EQ(low.rex, 0);
  EXPECT_EQ(RegisterNumber(low.operands[2]), 2);
}

}  // namespace
}  // namespace kv
