// The line formatter. One LineText object per line holds the record, the
// writer and the name buffer, so concurrent engines share nothing. It is a
// template over the unit type: the wide text is written directly as UTF-16
// (names as stored), the narrow text as ASCII with names in UTF-8.
//
// The common line (no prefix word, operands, a mnemonic of at most 15
// letters) starts with one fixed 16-unit copy of the mnemonic already padded
// with blanks; the cursor then moves to the operand column.
//
// Number rule (immediates and displacements): with the signed option a
// negative value prints as "-" and its magnitude; with the one-digit option
// values -9..9 print as an optional "-" and one decimal digit; otherwise a
// negative value prints as "0" and its two's complement in the width's digits
// ("0F0" for the byte F0). A plain operand (an unsigned immediate such as a
// port, a vector or a return count) is never shown with a minus sign.
#include "decode/instruction_text.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "decode/names_table.h"
#include "decode/targets.h"
#include "decode/text_name_lookup.h"
#include "decode/text_registers.h"
#include "decode/text_writer.h"

namespace kv {
namespace {

constexpr int kOperandColumn = 13;

// Every mnemonic padded with blanks to 16 characters, with its length.
struct PaddedMnemonic {
  char text[16];
  std::uint8_t length;
};
using PaddedMnemonicTable = std::array<PaddedMnemonic, kMnemonicEnd>;

// Indexes between the table and the appended names read "<n/a>".
constexpr PaddedMnemonicTable MakePaddedMnemonics() {
  PaddedMnemonicTable table{};
  for (int i = 0; i < kMnemonicEnd; ++i) {
    const std::string_view name = MnemonicName(static_cast<std::uint32_t>(i));
    for (std::size_t k = 0; k < 16; ++k) table[i].text[k] = k < name.size() ? name[k] : ' ';
    table[i].length = static_cast<std::uint8_t>(name.size());
  }
  return table;
}
constexpr PaddedMnemonicTable kPaddedMnemonics = MakePaddedMnemonics();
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

// The name buffer of a lookup in the writer's unit type.
template <typename C>
struct NameBuffer;
template <>
struct NameBuffer<char> {
  char text[kNameTextBytes];
  const char* Lookup(const DecodeHost* document, const DECODE_DATA& d, Address referred) {
    if (document == nullptr) return nullptr;
    return NameLookup(document, d.mode, d.address, referred, text);
  }
};
template <>
struct NameBuffer<char16_t> {
  char16_t text[kNameUnitsBuffer];
  const char16_t* Lookup(const DecodeHost* document, const DECODE_DATA& d, Address referred) {
    if (document == nullptr) return nullptr;
    return NameLookupW(document, d.mode, d.address, referred, text);
  }
};

template <typename C>
class LineText {
 public:
  LineText(const DECODE_DATA& record, C* out, int capacity, const DecodeHost* document)
      : record_(record), writer_(out, capacity), document_(document) {}

  const C* Make(int* length = nullptr) {
    const C* text = MakeText();
    if (length != nullptr) *length = writer_.Length();
    return text;
  }

 private:
  const C* MakeText() {
    std::uint32_t count = EntryCount(record_.entry);
    if (count > 4) count = 4;
    if (!WritePaddedMnemonic(count)) {
      WritePrefixWord();
      WriteMnemonic();
      if (record_.error != kDecodeErrorNone || count == 0) return writer_.Finish();
      const int used = writer_.Length();
      writer_.Spaces(kOperandColumn - (used < kOperandColumn - 1 ? used : kOperandColumn - 1));
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      if (i > 0) writer_.Put(',');
      WriteOperand(record_.operands[i]);
      if (i == 0 && (record_.instructionFlags & kInstructionFlagEvex) != 0) WriteMaskDecoration();
    }
    WriteRoundingDecoration();
    return writer_.Finish();
  }

  // The fast start of the common line: a valid instruction with operands and
  // no prefix word. False when the line needs the general path.
  bool WritePaddedMnemonic(std::uint32_t count) {
    const std::uint32_t mnemonic = EntryMnemonic(record_.entry);
    if (count == 0 || record_.error != kDecodeErrorNone || mnemonic >= kMnemonicEnd ||
        record_.repeatPrefix == 0xF0 ||
        (record_.repeatPrefix != 0 && (record_.instructionFlags & kInstructionFlagString) != 0) ||
        writer_.Room() < 16) {
      return false;
    }
    const PaddedMnemonic& padded = kPaddedMnemonics[mnemonic];
    if (padded.length >= 16) return false;
    C* const out = writer_.Position();
    for (int i = 0; i < 16; ++i) out[i] = static_cast<C>(padded.text[i]);
    writer_.Advance(padded.length < kOperandColumn - 1 ? kOperandColumn : padded.length + 1);
    return true;
  }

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
      case kDecodeErrorNone: {
        const std::uint32_t mnemonic = EntryMnemonic(record_.entry);
        writer_.Append(MnemonicName(mnemonic));
        break;
      }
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
      case kOperandMemory:
        WriteMemory(operand);
        if ((operand.flags & kOperandFlagBroadcast) != 0) WriteBroadcast(operand);
        break;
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

  // "{k1}" and "{z}" after the destination of an EVEX instruction.
  void WriteMaskDecoration() {
    const int mask = record_.vex[1] & kVexMaskBits;
    if (mask != 0) {
      writer_.Append("{k");
      writer_.Put(static_cast<char>('0' + mask));
      writer_.Put('}');
    }
    if ((record_.vex[1] & kVexZeroing) != 0) writer_.Append("{z}");
  }

  // ",{rn-sae}" .. ",{rz-sae}" or ",{sae}" after the operands.
  void WriteRoundingDecoration() {
    static constexpr std::string_view kRounding[] = {",{rn-sae}", ",{rd-sae}", ",{ru-sae}", ",{rz-sae}"};
    switch ((record_.vex[1] >> kVexDecorationShift) & 3) {
      case kVexDecorationRounding:
        writer_.Append(kRounding[(record_.vex[0] >> kVexLengthShift) & 3]);
        break;
      case kVexDecorationSae:
        writer_.Append(",{sae}");
        break;
      default:
        break;
    }
  }

  // "{1to16}" after a broadcast memory operand.
  void WriteBroadcast(const OPERAND_DATA& operand) {
    writer_.Append("{1to");
    writer_.Decimal(static_cast<int>((static_cast<std::uint64_t>(operand.value) >> 56) & 0xFF));
    writer_.Put('}');
  }

  void WriteRelative(const OPERAND_DATA& operand) {
    const Address target = RelativeTarget(record_, operand);
    if (record_.mode == 4 && (record_.prefixFlags & kPrefixFlagOperandSize) != 0) {
      writer_.HexFixed(static_cast<std::uint64_t>(target), 8);  // a 16-bit target, no name
      return;
    }
    if (const C* name = names_.Lookup(document_, record_, target)) {
      writer_.AppendUnits(name);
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
    C* const start = writer_.Position();
    if (operand.ptrSize != 0) writer_.Append(SizeKeyword(operand.ptrSize));
    writer_.Append(SegmentText(operand.segment));
    const bool hasBase = (operand.flags & kOperandFlagBase) != 0;
    const bool hasIndex = (operand.flags & kOperandFlagIndex) != 0;
    if (hasBase) writer_.Append(AddressRegisterText(record_.addressSize, MemoryBase(operand)));
    if (hasIndex) {
      if ((operand.flags & kOperandFlagVsib) != 0) {
        writer_.Put('[');
        writer_.Append(RegisterName(static_cast<int>((static_cast<std::uint64_t>(operand.value) >> 56) & 0xFF),
                                    MemoryIndex(operand), 0, false));
        writer_.Put(']');
      } else {
        writer_.Append(AddressRegisterText(record_.addressSize, MemoryIndex(operand)));
      }
    }
    writer_.Append(ScaleText(MemoryScale(operand)));
    if ((operand.flags & kOperandFlagDisplacement) == 0) return;

    const std::int64_t value = DisplacementValue(record_, operand);
    if (const C* name = names_.Lookup(document_, record_, value)) {
      // A name alone is the whole operand: [name] without keyword or segment.
      if (!hasBase && !hasIndex) writer_.Rewind(start);
      writer_.Put('[');
      writer_.AppendUnits(name);
      writer_.Put(']');
      return;
    }
    const bool ripRelative = (operand.flags & kOperandFlagRipRelative) != 0;
    int width = record_.addressSize;
    if (operand.size == 1 && value >= -128 && value <= 127) {
      width = 1;
    } else if (record_.mode == 8 && !ripRelative) {
      width = 4;
    } else if (operand.size == 1) {
      width = 4;  // an EVEX disp8 x N beyond a byte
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

  const DECODE_DATA& record_;
  TTextWriter<C> writer_;
  const DecodeHost* document_;
  NameBuffer<C> names_;
};

}  // namespace

const char* MakeInstructionText(const DECODE_DATA& record, char* out, int capacity,
                                const DecodeHost* document) {
  return LineText<char>(record, out, capacity, document).Make();
}

const char16_t* MakeInstructionTextW(const DECODE_DATA& record, char16_t* out, int capacity,
                                     const DecodeHost* document, int* length) {
  return LineText<char16_t>(record, out, capacity, document).Make(length);
}

}  // namespace kv
