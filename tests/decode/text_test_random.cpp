// The contract between the decoder and the text over random instruction
// streams: every record the decoder accepts is one the text and the targets
// can show. A size the text has no keyword or register name for, an operand
// type it does not know, or a target that disagrees with the text would each
// show up here; under the sanitizers this is also the bounds check of both.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decode/ia32_decode.h"
#include "decode/instruction_text.h"
#include "decode/targets.h"
#include "decode/text_registers.h"
#include "text_test_support.h"

namespace kv::test {
namespace {

bool KnownSizeUnit(int unit) {
  return unit == 1 || unit == 2 || unit == 4 || unit == 6 || unit == 8 || unit == 10 ||
         unit == kSizeUnit16Bytes || unit == kSizeUnit32Bytes;
}

// What is wrong with an operand of an accepted record, or "" when the text
// can show it.
std::string OperandProblem(const DECODE_DATA& d, const OPERAND_DATA& op) {
  switch (op.operandType) {
    case kOperandRegister:
      if (RegisterName(RegisterClass(op), RegisterNumber(op), op.size, d.rex != 0) == "?") {
        return "register without a name";
      }
      return "";
    case kOperandMemory:
      if (op.ptrSize != 0 && !KnownSizeUnit(op.ptrSize)) return "memory size without a keyword";
      if ((op.flags & kOperandFlagDisplacement) != 0 && op.size != 1 && op.size != 2 && op.size != 4) {
        return "displacement width";
      }
      if ((op.flags & (kOperandFlagBase | kOperandFlagIndex | kOperandFlagDisplacement)) == 0) {
        return "memory operand without parts";
      }
      return "";
    case kOperandImmediate:
    case kOperandRelative:
      return op.size == 1 || op.size == 2 || op.size == 4 || op.size == 8 ? "" : "number width";
    case kOperandDirectOffset:
      return op.size == d.addressSize ? "" : "offset width";
    case kOperandFarPointer:
      return op.ptrSize == 4 || op.ptrSize == 6 || op.ptrSize == 10 ? "" : "far pointer size";
    case kOperandServicePair:
      return "";
    default:
      return "unknown operand type";
  }
}

TEST(InstructionTextRandom, EveryAcceptedRecordCanBeShown) {
  std::mt19937_64 random(20240613);
  std::vector<std::uint8_t> bytes(32);
  const std::uint32_t optionSets[] = {kStartupDecodeOptions, 0,
                                      kDecodeOptionSignedImmediates | kDecodeOptionVxdCalls};
  int accepted = 0;
  for (int i = 0; i < 300000; ++i) {
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const int mode = 16 << (i % 3);
    const Address address = static_cast<Address>(random() >> 16);
    DECODE_DATA d;
    const int length = DecodeIa32(d, mode, address, bytes.data(), optionSets[i % 3]);
    ASSERT_GE(length, 1);
    ASSERT_LE(length, 15);

    char text[kInstructionTextSize];
    std::memset(text, 0x7F, sizeof text);
    MakeInstructionText(d, text, sizeof text, nullptr);
    const std::size_t textLength = std::strlen(text);
    ASSERT_GT(textLength, 0u);
    for (std::size_t k = 0; k < textLength; ++k) {
      ASSERT_TRUE(text[k] >= 0x20 && text[k] < 0x7F) << "byte " << k << " of " << text;
    }

    // The wide text (GetText) holds the same characters.
    char16_t wide[kInstructionTextSize];
    MakeInstructionTextW(d, wide, kInstructionTextSize, nullptr);
    ASSERT_EQ(Narrow(wide), text);

    TARGET_DATA targets;
    const int count = ComputeTargets(d, &targets);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, 2);

    if (d.error != kDecodeErrorNone || EntryMnemonic(d.entry) == kMnemonicInvalid) {
      ASSERT_EQ(count, 0) << text;
      continue;
    }
    ++accepted;
    const std::uint32_t operandCount = EntryCount(d.entry);
    ASSERT_LE(operandCount, 4u) << text;
    for (std::uint32_t k = 0; k < operandCount; ++k) {
      const std::string problem = OperandProblem(d, d.operands[k]);
      ASSERT_EQ(problem, "") << "operand " << k << " of " << text << " (mode " << mode << ")";
    }
    // A relative branch names its target: the text shows the same address
    // the targets give (32-bit code with 66 prints the wrapped value).
    if (operandCount > 0 && d.operands[0].operandType == kOperandRelative) {
      ASSERT_EQ(count, 1) << text;
      const std::string column = std::string(text).substr(13);
      const std::uint64_t target = static_cast<std::uint64_t>(targets.targets[0].address);
      const std::string shown = column[0] == '0' && column.size() > 8 && target >> 63 ? column.substr(1) : column;
      ASSERT_EQ(std::stoull(shown, nullptr, 16),
                mode == 64 && (target >> 32) != 0 ? target : (target & 0xFFFFFFFF))
          << text;
    }
  }
  // The stream must exercise the accepted path, not only the error texts.
  EXPECT_GT(accepted, 100000);
}

}  // namespace
}  // namespace kv::test
