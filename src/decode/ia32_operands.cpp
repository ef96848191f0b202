// Operand decoding: one addressing kind per case, and the memory forms of the
// r/m kinds in 16-bit and 32/64-bit addressing.
//
// Each kind fills one OPERAND_DATA and returns what it adds to the length.
// Kinds that read the ModRM byte take its fields from the record (split in
// step 11); displacements are read relative to the ModRM position, all other
// bytes at the current length. Kinds 26 and 33 change the entry's operand
// count, which the operand loop reads again after every operand.
#include <array>
#include <cstdint>

#include "decode/ia32_decode_state.h"
#include "decode/operand_tables.h"

namespace kv::ia32 {
namespace {

std::int64_t SignExtend(std::uint64_t value, int width) {
  switch (width) {
    case 1: return static_cast<std::int8_t>(value);
    case 2: return static_cast<std::int16_t>(value);
    case 4: return static_cast<std::int32_t>(value);
    default: return static_cast<std::int64_t>(value);
  }
}

void SetRegister(OPERAND_DATA& op, int number, std::uint8_t register_class, std::uint8_t size) {
  op.operandType = kOperandRegister;
  op.value = static_cast<std::int64_t>(number & 0xFF) | (static_cast<std::int64_t>(register_class) << 8);
  op.size = size;
}

std::uint8_t SseClass(std::uint8_t size_code) {
  return size_code == kSizeYmm ? kRegisterAvx : kRegisterSse;
}

// Stores a register of a memory operand: the first one given is the base,
// a second one the index.
void AddAddressRegister(OPERAND_DATA& op, std::uint64_t& value, int number) {
  if (!(op.flags & kOperandFlagBase)) {
    op.flags |= kOperandFlagBase;
    value |= static_cast<std::uint64_t>(number & 0xFF) << 32;
  } else {
    op.flags |= kOperandFlagIndex;
    value |= static_cast<std::uint64_t>(number & 0xFF) << 40;
  }
}

void SetDisplacement(OPERAND_DATA& op, std::uint64_t& value, const DecodeState& s, int at, int width) {
  const auto displacement = static_cast<std::int32_t>(SignExtend(s.Read(at, width), width));
  value |= static_cast<std::uint32_t>(displacement);
  op.flags |= kOperandFlagDisplacement;
  op.size = static_cast<std::uint8_t>(width);
}

int DecodeMemory16(DecodeState& s, OPERAND_DATA& op, std::uint64_t& value) {
  const DECODE_DATA& r = s.record;
  const int at = r.modrmPosition;
  if (r.mod == 0 && r.rm == 6) {
    SetDisplacement(op, value, s, at + 1, 2);
    return 3;
  }
  AddAddressRegister(op, value, r.rm);
  if (r.mod == 1) {
    SetDisplacement(op, value, s, at + 1, 1);
    return 2;
  }
  if (r.mod == 2) {
    SetDisplacement(op, value, s, at + 1, 2);
    return 3;
  }
  return 1;
}

int DecodeMemory32(DecodeState& s, OPERAND_DATA& op, std::uint64_t& value) {
  DECODE_DATA& r = s.record;
  const int at = r.modrmPosition;
  const bool has_sib = r.rm == 4;
  const int sib_base_field = r.base;  // before the REX extension
  if (has_sib) {
    r.prefixFlags |= kPrefixFlagSib;
    r.index = static_cast<std::uint8_t>(r.index + 8 * s.RexX());
    r.base = static_cast<std::uint8_t>(r.base + 8 * s.RexB());
  } else if (!(r.mod == 0 && r.rm == 5)) {
    r.rm = static_cast<std::uint8_t>(r.rm + 8 * s.RexB());
  }

  int consumed = 0;
  if (r.mod == 1 || r.mod == 2) {
    const int width = r.mod == 1 ? 1 : 4;
    AddAddressRegister(op, value, has_sib ? r.base : r.rm);
    SetDisplacement(op, value, s, at + (has_sib ? 2 : 1), width);
    consumed = (has_sib ? 2 : 1) + width;
  } else if (has_sib) {
    if (sib_base_field == 5) {
      SetDisplacement(op, value, s, at + 2, 4);
      consumed = 6;
    } else {
      AddAddressRegister(op, value, r.base);
      consumed = 2;
    }
  } else if (r.rm == 5) {
    SetDisplacement(op, value, s, at + 1, 4);
    if (s.Is64()) op.flags |= kOperandFlagRipRelative;
    return 5;
  } else {
    AddAddressRegister(op, value, r.rm);
    return 1;
  }

  if (has_sib && r.index != 4) {
    AddAddressRegister(op, value, r.index);
    value |= static_cast<std::uint64_t>(r.scale) << 48;
  }
  return consumed;
}

int DecodeMemory(DecodeState& s, OPERAND_DATA& op, std::uint8_t size) {
  DECODE_DATA& r = s.record;
  r.instructionFlags |= kInstructionFlagMemory;
  op.operandType = kOperandMemory;
  op.segment = r.segmentPrefix;
  if (r.entry & kEntryShowSize) op.ptrSize = size;
  std::uint64_t value = 0;
  const int consumed =
      r.addressSize == 2 ? DecodeMemory16(s, op, value) : DecodeMemory32(s, op, value);
  op.value = static_cast<std::int64_t>(value);
  return consumed;
}

// The r/m kinds: a register of the given class with mod 11, else memory.
int DecodeRm(DecodeState& s, OPERAND_DATA& op, std::uint8_t register_class, std::uint8_t size) {
  const DECODE_DATA& r = s.record;
  s.record.prefixFlags |= kPrefixFlagModrm;
  if (r.mod == 3) {
    SetRegister(op, r.rm + 8 * s.RexB(), register_class, size);
    return 1;
  }
  return DecodeMemory(s, op, size);
}

int ReadImmediate(DecodeState& s, OPERAND_DATA& op, int at, std::uint8_t size, std::uint8_t type) {
  const int width = size == 1 || size == 2 || size == 4 || size == 8 ? size : 0;
  op.operandType = type;
  op.size = size;
  op.value = width ? SignExtend(s.Read(at, width), width) : 0;
  return width;
}

int DecodeFarPointer(DecodeState& s, OPERAND_DATA& op, int at, std::uint8_t size) {
  const int offset_width = size >= 6 ? 4 : 2;
  const int total = size >= 6 ? size : 4;
  const std::uint64_t offset = s.Read(at, offset_width);
  const std::uint64_t selector = s.Read(at + total - 2, 2);
  op.operandType = kOperandFarPointer;
  op.ptrSize = static_cast<std::uint8_t>(total);
  op.size = static_cast<std::uint8_t>(total);
  op.value = static_cast<std::int64_t>(selector | (offset << 32));
  return total;
}

}  // namespace

namespace {

constexpr std::uint8_t ComputeSize(std::uint8_t size_code, int operand_size, int mode) {
  switch (size_code) {
    case kSizeByte: return 1;
    case kSizeDword: case kSizeSingle: return 4;
    case kSizeOword: case kSizeOwordPs: case kSizeOwordPd: case kSizeOwordDq: case kSizeOwordX:
    case kSizeOwordU:
      return kSizeUnit16Bytes;
    case kSizeFarPointer:
      if (mode != 8) return operand_size == 2 ? 4 : 6;
      return operand_size == 2 ? 4 : operand_size == 4 ? 6 : 10;
    case kSizeQword: return 8;
    case kSizeYmm: return kSizeUnit32Bytes;
    case kSizeOperand: return static_cast<std::uint8_t>(operand_size);
    case kSizeWord: return 2;
    case kSizeWordOrDword: return operand_size == 2 ? 2 : 4;
    case kSizeTbyte: return 10;
    case kSizeNative: return mode == 8 ? 8 : 4;
    case kSizeDwordOrQword: return operand_size == 8 ? 8 : 4;
    default: return 0;
  }
}

// Sizes by size code, operand size (2, 4, 8 as 0, 1, 2) and 64-bit mode.
constexpr int kSizeCodes = 24;
constexpr auto kSizes = [] {
  std::array<std::array<std::array<std::uint8_t, 2>, 3>, kSizeCodes> sizes{};
  for (int code = 0; code < kSizeCodes; ++code) {
    for (int o = 0; o < 3; ++o) {
      for (int m = 0; m < 2; ++m) {
        sizes[code][o][m] = ComputeSize(static_cast<std::uint8_t>(code), 2 << o, m ? 8 : 4);
      }
    }
  }
  return sizes;
}();

inline std::uint8_t SizeOf(std::uint8_t size_code, int operand_size, int mode) {
  if (size_code >= kSizeCodes) return 0;
  return kSizes[size_code][operand_size >> 2][mode == 8 ? 1 : 0];
}

}  // namespace

std::uint8_t SizeFromCode(std::uint8_t size_code, int operand_size, int mode) {
  return SizeOf(size_code, operand_size, mode);
}

int DecodeOperand(DecodeState& s, int index, int at) {
  DECODE_DATA& r = s.record;
  OPERAND_DATA& op = r.operands[index];
  const std::uint8_t code =
      static_cast<std::uint8_t>(kOperandForms[EntryForm(r.entry) % kOperandFormCount][index]);
  const OperandMethod method = MethodOf(code);
  op.method = code;
  op.kind = method.kind;
  op.sizeCode = method.sizeCode;
  const std::uint8_t size = SizeOf(method.sizeCode, r.operandSize, r.mode);

  switch (method.kind) {
    case kKindFarPointer:
      return DecodeFarPointer(s, op, at, size);
    case kKindControl: {
      int number = r.reg;
      if (s.Is64()) {
        number += 8 * s.RexR();
      } else if (r.repeatPrefix == 0xF0) {
        number += 8;  // the lock prefix is the AMD way to reach cr8 outside 64-bit code
        r.repeatPrefix = 0;
      }
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, number, kRegisterControl, size);
      return 0;
    }
    case kKindDebug:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.reg, kRegisterDebug, size);
      return 0;
    case kKindRm:
      return DecodeRm(s, op, kRegisterGeneral, size);
    case kKindReg:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.reg + 8 * s.RexR(), kRegisterGeneral, size);
      return 0;
    case kKindImm:
    case kKindImmFull:
      return ReadImmediate(s, op, at, size, kOperandImmediate);
    case kKindImmPlain: {
      const int consumed = ReadImmediate(s, op, at, size, kOperandImmediate);
      op.flags |= kOperandFlagPlain;
      return consumed;
    }
    case kKindRelative: {
      const int consumed = ReadImmediate(s, op, at, size, kOperandRelative);
      op.flags |= kOperandFlagPlain;
      return consumed;
    }
    case kKindImmReg:
      SetRegister(op, s.Byte(at) >> 4, SseClass(method.sizeCode), size);
      return 1;
    case kKindMem:
      r.prefixFlags |= kPrefixFlagModrm;
      if (r.mod == 3) {
        r.error = kDecodeErrorRegisterForm;
        return 0;
      }
      return DecodeMemory(s, op, size);
    case kKindMmxRm:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.rm, kRegisterMmx, size);
      return 1;
    case kKindOffset:
      op.operandType = kOperandDirectOffset;
      op.segment = r.segmentPrefix;
      op.size = r.addressSize;
      op.value = static_cast<std::int64_t>(s.Read(at, r.addressSize));
      return r.addressSize;
    case kKindMmxReg:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.reg, kRegisterMmx, size);
      return 0;
    case kKindMmxRmMem:
      return DecodeRm(s, op, kRegisterMmx, size);
    case kKindRegRm:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.rm + 8 * s.RexB(), kRegisterGeneral, size);
      return 1;
    case kKindSegReg:
      r.prefixFlags |= kPrefixFlagModrm;
      if (r.reg > 5 || (r.reg == 1 && index == 0)) r.error = kDecodeErrorSegmentRegister;
      SetRegister(op, r.reg, kRegisterSegment, size);
      return 0;
    case kKindTestReg:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.reg, kRegisterTest, size);
      return 0;
    case kKindSseRm:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.rm + 8 * s.RexB(), SseClass(method.sizeCode), size);
      return 1;
    case kKindSseReg:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.reg + 8 * s.RexR(), SseClass(method.sizeCode), size);
      return 0;
    case kKindSseRmMem:
      return DecodeRm(s, op, SseClass(method.sizeCode), size);
    case kKindSt0:
      SetRegister(op, 0, kRegisterX87, size);
      return 0;
    case kKindSti:
      SetRegister(op, r.rm, kRegisterX87, size);
      return 1;
    case kKindConstant:
      op.operandType = kOperandImmediate;
      op.size = 1;
      op.value = method.sizeCode;
      return 0;
    case kKindString:
      r.instructionFlags |= kInstructionFlagString;
      r.entry = EntryWithCount(r.entry, 0);
      return 0;
    case kKindAccumulator:
      SetRegister(op, 0, kRegisterGeneral, size);
      return 0;
    case kKindAxModrm:
      SetRegister(op, 0, kRegisterGeneral, 2);
      return 1;
    case kKindCl:
      SetRegister(op, 1, kRegisterGeneral, size);
      return 0;
    case kKindDx:
      SetRegister(op, 2, kRegisterGeneral, size);
      return 0;
    case kKindOpcodeSeg:
      SetRegister(op, (r.opcode >> 3) & 7, kRegisterSegment, size);
      return 0;
    case kKindOpcodeReg:
      SetRegister(op, (r.opcode & 7) + 8 * s.RexB(), kRegisterGeneral, size);
      return 0;
    case kKindHideA0A:
      r.entry = EntryWithCount(r.entry, (r.operands[0].value & 0xFF) == 0x0A ? 0 : 1);
      return 0;
    case kKindService:
      op.operandType = kOperandServicePair;
      op.size = 4;
      op.value = static_cast<std::int64_t>(s.Read(at + 1, 2) | (s.Read(at + 3, 2) << 16));
      return 5;
    default:  // kind 0, and the VEX register kind that no map reaches yet
      return 0;
  }
}

}  // namespace kv::ia32
