// Targets: one pass over the operands of the record.
#include "decode/targets.h"

#include "decode/names_table.h"

namespace kv {
namespace {

void Add(TARGET_DATA* out, int* count, Address address, std::uint32_t flags) {
  if (*count >= 2) return;  // the record has two places; no instruction needs more
  out->targets[*count].address = address;
  out->targets[*count].flags = flags;
  ++*count;
}

}  // namespace

int ComputeTargets(const DECODE_DATA& record, TARGET_DATA* out) {
  *out = TARGET_DATA{};
  const std::uint32_t mnemonic = EntryMnemonic(record.entry);
  // A record with an error is shown as #UD: its operands, if any were
  // decoded, do not describe an instruction.
  if (record.error != kDecodeErrorNone || mnemonic == kMnemonicInvalid) return 0;

  std::uint32_t operandCount = EntryCount(record.entry);
  if (operandCount == 0) return 0;
  if (operandCount > 4) operandCount = 4;

  int count = 0;
  const OPERAND_DATA& first = record.operands[0];
  if (first.operandType == kOperandRelative) {
    Add(out, &count, RelativeTarget(record, first),
        mnemonic == kMnemonicCall ? kTargetFlagDirectCall : 0);
    return count;
  }

  for (std::uint32_t i = 0; i < operandCount; ++i) {
    const OPERAND_DATA& operand = record.operands[i];
    switch (operand.operandType) {
      case kOperandImmediate:
        // The immediate is the last field of every mov and push form, so its
        // low dword is the instruction's last four bytes.
        if (operand.size == 4 && (mnemonic == kMnemonicMov || mnemonic == kMnemonicPush)) {
          Add(out, &count, static_cast<std::uint32_t>(operand.value), 0);
        }
        break;
      case kOperandMemory:
        if ((operand.flags & kOperandFlagDisplacement) != 0 && operand.size == 4) {
          Add(out, &count, DisplacementValue(record, operand),
              mnemonic == kMnemonicCall ? kTargetFlagMemoryCall : 0);
        }
        break;
      case kOperandDirectOffset:
        if (operand.size == 4) {
          Add(out, &count, static_cast<std::uint32_t>(operand.value), 0);
        } else if (operand.size == 8) {
          Add(out, &count, operand.value, 0);
        }
        break;
      default:
        break;
    }
  }
  return count;
}

}  // namespace kv
