// Targets from bytes: each row goes through the engine's Decode and
// GetTargets at address A = 10000000.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "decode/decode_engine_ia32.h"
#include "decode/targets.h"
#include "text_test_support.h"

namespace kv::test {
namespace {

// Every row decodes at this address, so a relative or RIP-relative target is written as A plus the
// instruction length plus the displacement; for example, a 6-byte instruction with disp32 0x100
// gives A + 6 + 0x100.
constexpr Address A = 0x10000000;

struct Expected {
  Address address;
  std::uint32_t flags;
};

// mode is the bit width handed to the engine, and targets lists, in the order GetTargets reports
// them, what the output slots must hold; an empty list means the instruction has no target.
struct Row {
  int mode;
  const char* bytes;
  std::vector<Expected> targets;
};

class TargetsDecode : public ::testing::Test {
 protected:
  // DecodeOptions is global, so each test starts from the start-up options, and TearDown puts back
  // the value saved_ took when the fixture was built, before SetUp ran.
  void SetUp() override { DecodeOptions.store(kStartupDecodeOptions); }
  void TearDown() override { DecodeOptions.store(saved_); }

  void ExpectTargets(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      DecodeEngineIa32 engine(nullptr, row.mode);
      const std::vector<std::uint8_t> bytes = HexBytes(row.bytes);
      engine.Decode(A, bytes.data());
      TARGET_DATA out;
      // The 0xA5 fill makes any field GetTargets leaves unwritten fail the zero checks below
      // instead of passing by chance.
      std::memset(&out, 0xA5, sizeof out);
      const int count = engine.GetTargets(&out);
      // ASSERT ends the loop on a count mismatch, because the slot loop below indexes row.targets
      // up to count.
      ASSERT_EQ(count, static_cast<int>(row.targets.size())) << row.mode << ": " << row.bytes;
      // Both slots are checked every time: a slot past count must read address 0 and flags 0, and
      // reserved must be 0 in each slot.
      for (int i = 0; i < 2; ++i) {
        const Expected want = i < count ? row.targets[static_cast<std::size_t>(i)] : Expected{0, 0};
        EXPECT_EQ(out.targets[i].address, want.address) << row.mode << ": " << row.bytes << " #" << i;
        EXPECT_EQ(out.targets[i].flags, want.flags) << row.mode << ": " << row.bytes << " #" << i;
        EXPECT_EQ(out.targets[i].reserved, 0u) << row.mode << ": " << row.bytes << " #" << i;
      }
    }
  }

  std::uint32_t saved_ = DecodeOptions.load();
};

TEST_F(TargetsDecode, EdgeCasesOfThePart) {
  ExpectTargets({
      {32, "EB FE", {{A, 0}}},
      {32, "E8 00 00 00 00", {{A + 5, kTargetFlagDirectCall}}},
      {16, "E8 FD FF", {{A, kTargetFlagDirectCall}}},
      {32, "FF 15 00 20 00 10", {{0x10002000, kTargetFlagMemoryCall}}},
      {32, "C7 05 00 30 00 10 00 40 00 10", {{0x10003000, 0}, {0x10004000, 0}}},
      {32, "A1 00 50 00 10", {{0x10005000, 0}}},
      {64, "FF 15 10 00 00 00", {{A + 6 + 16, kTargetFlagMemoryCall}}},
      {32, "8B 45 08", {}},
      {32, "83 C0 10", {}},
  });
}

TEST_F(TargetsDecode, BranchesCallsAndLoads) {
  // Target arithmetic from the rows: a 66-prefixed call in 32-bit code at A gives (A + 4 + 0x10)
  // cut to 16 bits, which is 0x14; a base-plus-disp32 operand reports the displacement alone, so
  // -16; and the 64-bit rel32 0xF0000000 is negative, giving A + 5 - 0x10000000.
  ExpectTargets({
      {32, "0F 84 00 01 00 00", {{A + 6 + 0x100, 0}}},
      {32, "E2 FE", {{A, 0}}},
      {32, "66 E8 10 00", {{0x14, kTargetFlagDirectCall}}},
      {32, "FF 25 00 20 00 10", {{0x10002000, 0}}},
      {32, "68 00 10 00 10", {{0x10001000, 0}}},
      {32, "B8 00 10 00 10", {{0x10001000, 0}}},
      {32, "05 00 10 00 10", {}},
      {32, "8B 04 B5 00 10 00 10", {{0x10001000, 0}}},
      {32, "8B 85 F0 FF FF FF", {{-16, 0}}},
      {32, "64 A1 30 00 00 00", {{0x30, 0}}},
      {32, "FF D0", {}},
      {32, "EA 78 56 34 12 00 F0", {}},
      {64, "48 8B 05 10 00 00 00", {{A + 7 + 16, 0}}},
      {64, "C7 05 10 00 00 00 00 40 00 10", {{A + 10 + 16, 0}, {0x10004000, 0}}},
      {64, "48 A1 88 77 66 55 44 33 22 11", {{0x1122334455667788, 0}}},
      {64, "48 B8 88 77 66 55 44 33 22 11", {}},
      {64, "E8 00 00 00 F0", {{A + 5 - 0x10000000, kTargetFlagDirectCall}}},
  });
}

// Vector loads and stores refer to their memory like any memory operand: a
// RIP-relative or 32-bit displacement is a target, an EVEX disp8 x N is not.
TEST_F(TargetsDecode, VectorMemoryOperands) {
  ExpectTargets({
      {64, "0F 28 05 10 00 00 00", {{A + 7 + 16, 0}}},               // movaps xmm0,[rip+10]
      {64, "C5 FC 10 0D 00 01 00 00", {{A + 8 + 0x100, 0}}},        // vmovups ymm1,[rip+100]
      {64, "62 F1 FD 48 6F 05 01 00 00 00", {{A + 10 + 1, 0}}},     // vmovdqa64 zmm0,[rip+1]
      {64, "62 F1 7C 58 58 05 F0 FF FF FF", {{A + 10 - 16, 0}}},    // broadcast from [rip-10]
      {32, "66 0F 6F 05 00 20 00 10", {{0x10002000, 0}}},           // movdqa xmm0,[10002000]
      {64, "62 F1 7C 48 58 40 01", {}},                              // [rax][40]: disp8 x 64
      {64, "C4 E2 69 92 04 8D 00 10 00 00", {{0x1000, 0}}},          // gather from [xmm1*4+1000]
  });
}

TEST_F(TargetsDecode, InvalidInstructionsHaveNone) {
  // Invalid rows expect count 0, so both slots must come back zeroed after the 0xA5 fill.
  ExpectTargets({
      {32, "0F 04", {}},
      {64, "06", {}},
      {32, "F0 E8 00 00 00 00", {}},
      {32, "66 66 66 66 66 66 66 66 66 66 66 66 66 66 E8 00 00 00 00", {}},
  });
}

}  // namespace
}  // namespace kv::test
