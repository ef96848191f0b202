// The line formatter. One LineText object per line holds the record, the
// writer and the name buffer, so concurrent engines share nothing.
//
// Number rule (immediates and displacements): with the signed option a
// negative value prints as "-" and its magnitude; with the one-digit option
// values -9..9 print as an optional "-" and one decimal digit; otherwise a
// negative value prints as "0" and its two's complement in the width's digits
// ("0F0" for the byte F0). A plain operand (an unsigned immediate such as a
// port, a vector or a return count) is never shown with a minus sign.
#include "decode/instruction_text.h"

#include <cstdint>
#include <string_view>

#include "decode/names_table.h"
#include "decode/targets.h"
#include "decode/text_name_lookup.h"
#include "decode/text_registers.h"
#include "decode/text_utf8.h"
#include "decode/text_writer.h"

namespace kv {
namespace {

constexpr int kOperandColumn = 13;
constexpr std::string_view kUnknownOperand = "<UNKNOW OPERAND TYPE>";

// Hex digits of the number formats by width in bytes: 1 "%02X", 2 "%04X",
// 4 "%08X", 8 "%016I64X". Widths without a format take all 16 digits.
int DigitsOfWidth(int width) {
  switch (width) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 8;
    default: return 16;
  }
}

class LineText {
 public:
  LineText(const DECODE_DATA& record, char* out, int capacity, const DecodeHost* document)
      : record_(record), writer_(out, capacity), document_(document) {}

  const char* Make() {
    const int error = record_.error;
    WritePrefixWord();
    WriteMnemonic();
    std::uint32_t count = EntryCount(record_.entry);
    if (error != kDecodeErrorNone || count == 0) return writer_.Finish();
    if (count > 4) count = 4;

    const int used = writer_.Length();
    writer_.Spaces(kOperandColumn - (used < kOperandColumn - 1 ? used : kOperandColumn - 1));
    for (std::uint32_t i = 0; i < count; ++i) {
      if (i > 0) writer_.Put(',');
      WriteOperand(record_.operands[i]);
    }
    return writer_.Finish();
  }

 private:
  void WritePrefixWord() {
    if (record_.error != kDecodeErrorNone) return;
    if (record_.repeatPrefix == 0xF0) {
      writer_.Append("lock ");
    } else if ((record_.instructionFlags & kInstructionFlagString) != 0) {
      if (record_.repeatPrefix == 0xF2) writer_.Append("repne ");
      if (record_.repeatPrefix == 0xF3) writer_.Append("rep ");
    }
  }

  void WriteMnemonic() {
    switch (record_.error) {
      case kDecodeErrorNone:
        writer_.Append(MnemonicName(EntryMnemonic(record_.entry)));
        break;
      case kDecodeErrorTooLong:
        writer_.Append("#GP");
        break;
      case kDecodeErrorMode:
        writer_.Append("#UD(");
        writer_.Decimal(record_.mode * 8);
        writer_.Put(')');
        break;
      default:
        writer_.Append("#UD(err)");
        break;
    }
  }

  void WriteOperand(const OPERAND_DATA& operand) {
    switch (operand.operandType) {
      case kOperandRelative: WriteRelative(operand); break;
      case kOperandRegister:
        writer_.Append(RegisterName(RegisterClass(operand), RegisterNumber(operand), operand.size,
                                    record_.rex != 0));
        break;
      case kOperandImmediate:
        WriteNumber(operand.value, operand.size,
                    (record_.options & kDecodeOptionSignedImmediates) != 0,
                    (record_.options & kDecodeOptionSmallDecimal) != 0,
                    (operand.flags & kOperandFlagPlain) != 0);
        break;
      case kOperandMemory: WriteMemory(operand); break;
      case kOperandFarPointer: WriteFarPointer(operand); break;
      case kOperandDirectOffset:
        writer_.Append(SegmentText(operand.segment));
        writer_.Put('[');
        WriteHex(operand.value, operand.size);
        writer_.Put(']');
        break;
      case kOperandServicePair:
        writer_.HexMin(static_cast<std::uint64_t>(operand.value) & 0xFFFF, 4);
        writer_.Put('.');
        writer_.HexMin((static_cast<std::uint64_t>(operand.value) >> 16) & 0xFFFF, 4);
        break;
      default: writer_.Append(kUnknownOperand); break;
    }
  }

  void WriteRelative(const OPERAND_DATA& operand) {
    const Address target = RelativeTarget(record_, operand);
    if (record_.mode == 4 && (record_.prefixFlags & kPrefixFlagOperandSize) != 0) {
      writer_.HexFixed(static_cast<std::uint64_t>(target), 8);  // a 16-bit target, no name
      return;
    }
    if (const char* name = Lookup(target)) {
      writer_.Append(name);
      return;
    }
    if (target < 0) writer_.Put('0');
    // 64-bit code reaches targets beyond 32 bits; they keep all their digits.
    if (record_.mode == 8 && (target < 0 || target > 0xFFFFFFFF)) {
      writer_.HexFixed(static_cast<std::uint64_t>(target), 16);
    } else {
      writer_.HexFixed(static_cast<std::uint64_t>(target), 8);
    }
  }

  void WriteMemory(const OPERAND_DATA& operand) {
    char* const start = writer_.Position();
    if (operand.ptrSize != 0) writer_.Append(SizeKeyword(operand.ptrSize));
    writer_.Append(SegmentText(operand.segment));
    const bool hasBase = (operand.flags & kOperandFlagBase) != 0;
    const bool hasIndex = (operand.flags & kOperandFlagIndex) != 0;
    if (hasBase) writer_.Append(AddressRegisterText(record_.addressSize, MemoryBase(operand)));
    if (hasIndex) writer_.Append(AddressRegisterText(record_.addressSize, MemoryIndex(operand)));
    writer_.Append(ScaleText(MemoryScale(operand)));
    if ((operand.flags & kOperandFlagDisplacement) == 0) return;

    const std::int64_t value = DisplacementValue(record_, operand);
    if (const char* name = Lookup(value)) {
      // A name alone is the whole operand: [name] without keyword or segment.
      if (!hasBase && !hasIndex) writer_.Rewind(start);
      writer_.Put('[');
      writer_.Append(name);
      writer_.Put(']');
      return;
    }
    const bool ripRelative = (operand.flags & kOperandFlagRipRelative) != 0;
    int width = record_.addressSize;
    if (operand.size == 1) {
      width = 1;
    } else if (record_.mode == 8 && !ripRelative) {
      width = 4;
    }
    writer_.Put('[');
    WriteNumber(value, width, (record_.options & kDecodeOptionSignedDisplacements) != 0,
                /*small=*/true, (operand.flags & kOperandFlagPlain) != 0);
    writer_.Put(']');
  }

  void WriteFarPointer(const OPERAND_DATA& operand) {
    const std::uint64_t value = static_cast<std::uint64_t>(operand.value);
    writer_.Put('0');
    writer_.HexMin(value & 0xFFFFFFFF, 4);
    writer_.Append(":0");
    writer_.HexMin(value >> 32, operand.ptrSize == 6 ? 8 : 4);
  }

  void WriteNumber(std::int64_t value, int width, bool showSigned, bool small, bool plain) {
    const bool negative = value < 0;
    if (negative && !plain && (showSigned || (small && value >= -9))) {
      writer_.Put('-');
      value = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(value));
    }
    if (small && value >= 0 && value <= 9) {
      writer_.Put(static_cast<char>('0' + value));
      return;
    }
    WriteHex(value, width);
  }

  // "0" before a negative value, then the digits of the width.
  void WriteHex(std::int64_t value, int width) {
    if (value < 0) writer_.Put('0');
    writer_.HexFixed(static_cast<std::uint64_t>(value), DigitsOfWidth(width));
  }

  const char* Lookup(Address referred) {
    return NameLookup(document_, record_.mode, record_.address, referred, name_);
  }

  const DECODE_DATA& record_;
  TextWriter writer_;
  const DecodeHost* document_;
  char name_[kNameTextBytes];
};

}  // namespace

const char* MakeInstructionText(const DECODE_DATA& record, char* out, int capacity,
                                const DecodeHost* document) {
  return LineText(record, out, capacity, document).Make();
}

const char16_t* MakeInstructionTextW(const DECODE_DATA& record, char16_t* out, int capacity,
                                     const DecodeHost* document) {
  char narrow[kInstructionTextSize];
  MakeInstructionText(record, narrow, kInstructionTextSize, document);
  WidenUtf8(narrow, out, capacity);
  return out;
}

}  // namespace kv
