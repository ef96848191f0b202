// Targets over hand-made records: which operands yield a target, the flags,
// the shared address arithmetic, and the record's clearing. The rows from
// bytes through the decoder are in targets_test_decode.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "decode/targets.h"
#include "text_test_support.h"

namespace kv::test {
namespace {

// Mnemonic indexes are looked up by name at compile time, so the rows compare index values.
constexpr std::uint32_t kMov = MnemonicIndex("mov");
constexpr std::uint32_t kPush = MnemonicIndex("push");
constexpr std::uint32_t kCall = MnemonicIndex("call");
constexpr std::uint32_t kJmp = MnemonicIndex("jmp");
constexpr std::uint32_t kAdd = MnemonicIndex("add");

// One expected target: its address and flags.
struct Expected {
  Address address;
  std::uint32_t flags;
};

// name labels failure messages; targets lists the expected results in slot order.
struct TargetRow {
  const char* name;
  Rec record;
  std::vector<Expected> targets;
};

// Checks both target slots of each row. The slots past the count must be zero, and reserved must
// be zero in every slot.
void ExpectTargets(const std::vector<TargetRow>& rows) {
  for (const TargetRow& row : rows) {
    TARGET_DATA out;
    // Bytes that ComputeTargets leaves alone stay 0xA5 and show up as a nonzero address, flag or
    // reserved field.
    std::memset(&out, 0xA5, sizeof out);  // every byte must be rewritten
    const int count = ComputeTargets(row.record.d, &out);
    // ASSERT ends the function on a count mismatch, before row.targets is indexed past its size.
    ASSERT_EQ(count, static_cast<int>(row.targets.size())) << row.name;
    for (int i = 0; i < 2; ++i) {
      const _TARGET& t = out.targets[i];
      if (i < count) {
        EXPECT_EQ(t.address, row.targets[static_cast<std::size_t>(i)].address) << row.name << " #" << i;
        EXPECT_EQ(t.flags, row.targets[static_cast<std::size_t>(i)].flags) << row.name << " #" << i;
      } else {
        EXPECT_EQ(t.address, 0) << row.name << " unused #" << i;
        EXPECT_EQ(t.flags, 0u) << row.name << " unused #" << i;
      }
      EXPECT_EQ(t.reserved, 0u) << row.name << " #" << i;
    }
  }
}

constexpr Address A = 0x10000000;

// Target = address + length + displacement. "jmp to itself" gives A + 2 - 2 = A. With 66 in 32-bit
// code, A + 4 + 0x10 keeps only its low 16 bits, 0x14. At 0x10, 0x10 + 2 - 0x20 stays the signed
// value -0x0E.
TEST(Targets, RelativeBranches) {
  ExpectTargets({
      {"jmp to itself", Rec(4, A, 2, kJmp, {Rel(-2, 1)}), {{A, 0}}},
      {"call next", Rec(4, A, 5, kCall, {Rel(0, 4)}), {{A + 5, kTargetFlagDirectCall}}},
      {"16-bit call back", Rec(2, A, 3, kCall, {Rel(-3, 2)}), {{A, kTargetFlagDirectCall}}},
      {"66 in 32-bit code wraps", Rec(4, A, 4, kJmp, {Rel(0x10, 2)}).Prefix66(), {{0x14, 0}}},
      {"64-bit beyond 4 GB", Rec(8, 0x7FF600000000, 5, kCall, {Rel(-5, 4)}),
       {{0x7FF600000000, kTargetFlagDirectCall}}},
      {"negative target stays negative", Rec(4, 0x10, 2, kJmp, {Rel(-0x20, 1)}), {{-0x0E, 0}}},
  });
}

// The rip-relative row gives A + 6 + 0x10. A disp32 of -16 gives -16 with a base register or in
// 64-bit code, but 0xFFFFFFF0 as a direct 32-bit address. The 16-bit direct offset yields no
// target.
TEST(Targets, OperandsThatReferToAddresses) {
  ExpectTargets({
      {"call through memory", Rec(4, A, 6, kCall, {Mem({.disp = 0x10002000, .dispWidth = 4, .ptrSize = 4})}),
       {{0x10002000, kTargetFlagMemoryCall}}},
      {"jmp through memory is no call", Rec(4, A, 6, kJmp, {Mem({.disp = 0x10002000, .dispWidth = 4})}),
       {{0x10002000, 0}}},
      {"memory and immediate",
       Rec(4, A, 10, kMov, {Mem({.disp = 0x10003000, .dispWidth = 4, .ptrSize = 4}), Imm(0x10004000, 4)}),
       {{0x10003000, 0}, {0x10004000, 0}}},
      {"direct offset", Rec(4, A, 5, kMov, {Gpr(0, 4), Offset(0x10005000, 4)}), {{0x10005000, 0}}},
      {"64-bit direct offset", Rec(8, A, 10, kMov, {Gpr(0, 8), Offset(0x123456789A, 8)}),
       {{0x123456789A, 0}}},
      {"16-bit direct offset", Rec(2, A, 3, kMov, {Gpr(0, 2), Offset(0x1234, 2)}), {}},
      {"rip-relative call", Rec(8, A, 6, kCall, {Mem({.disp = 0x10, .dispWidth = 4, .rip = true})}),
       {{A + 6 + 16, kTargetFlagMemoryCall}}},
      {"disp32 with base sign-extends", Rec(4, A, 6, kMov, {Gpr(0, 4), Mem({.base = 5, .disp = -16, .dispWidth = 4})}),
       {{-16, 0}}},
      {"direct disp32 is unsigned", Rec(4, A, 6, kMov, {Gpr(0, 4), Mem({.disp = -16, .dispWidth = 4})}),
       {{0xFFFFFFF0, 0}}},
      {"64-bit direct disp32 sign-extends", Rec(8, A, 7, kMov, {Gpr(0, 4), Mem({.disp = -16, .dispWidth = 4})}),
       {{-16, 0}}},
      {"push imm32", Rec(4, A, 5, kPush, {Imm(0x10006000, 4)}), {{0x10006000, 0}}},
      {"mov imm32 sign-extended by the decode is read unsigned", Rec(8, A, 7, kMov, {Gpr(0, 8), Imm(-16, 4)}),
       {{0xFFFFFFF0, 0}}},
  });
}

// None of these yields a target: narrow widths, immediates of add, a push imm16, a mov imm64, far
// pointers, and records that carry an error or are cleared.
TEST(Targets, OperandsThatDoNot) {
  ExpectTargets({
      {"disp8", Rec(4, A, 3, kMov, {Gpr(0, 4), Mem({.base = 5, .disp = 8, .dispWidth = 1})}), {}},
      {"imm8", Rec(4, A, 3, kAdd, {Gpr(0, 4), Imm(0x10, 1)}), {}},
      {"imm32 of add", Rec(4, A, 5, kAdd, {Gpr(0, 4), Imm(0x10006000, 4)}), {}},
      {"imm16 of push", Rec(2, A, 3, kPush, {Imm(0x1000, 2)}), {}},
      {"imm64 of mov", Rec(8, A, 10, kMov, {Gpr(0, 8), Imm(0x10006000, 8)}), {}},
      {"16-bit disp16", Rec(2, A, 4, kMov, {Gpr(0, 2), Mem({.disp = 0x1000, .dispWidth = 2})}), {}},
      {"memory without displacement", Rec(4, A, 2, kMov, {Gpr(0, 4), Mem({.base = 0})}), {}},
      {"registers only", Rec(4, A, 2, kMov, {Gpr(0, 4), Gpr(1, 4)}), {}},
      {"no operands", Rec(4, A, 1, MnemonicIndex("retn")), {}},
      {"far pointer", Rec(4, A, 7, MnemonicIndex("jmpf"), {Far(0x10, 0x10001000, 6)}), {}},
      {"invalid opcode", Rec(4, A, 2, kMnemonicInvalid, {Rel(0x10, 4)}), {}},
      {"an error hides the operands", Rec(4, A, 2, kCall, {Rel(0x10, 4)}).Repeat(0xF0).Error(kDecodeErrorLock), {}},
      {"mode error", Rec(8, A, 1, 0).Entry(0).Error(kDecodeErrorMode), {}},
      {"cleared record", Rec(0, 0, 0, 0).Entry(0), {}},
  });
}

TEST(Targets, AtMostTwoEvenFromFourQualifyingOperands) {
  // No decoded instruction has more than two such operands; a record that
  // does must still not write past the two places.
  Rec rec(4, A, 15, kMov,
          {Imm(0x11111111, 4), Imm(0x22222222, 4), Imm(0x33333333, 4), Imm(0x44444444, 4)});
  // The canary directly after data catches any write past the two target slots.
  struct Guarded {
    TARGET_DATA data;
    unsigned char canary[32];
  } guarded;
  std::memset(&guarded, 0x5A, sizeof guarded);
  EXPECT_EQ(ComputeTargets(rec.d, &guarded.data), 2);
  // The second slot holds the second immediate, so targets follow operand order and the later ones
  // are dropped.
  EXPECT_EQ(guarded.data.targets[1].address, 0x22222222);
  for (unsigned char c : guarded.canary) ASSERT_EQ(c, 0x5A);
}

}  // namespace
}  // namespace kv::test
