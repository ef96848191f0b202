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
#include "decode/simd_rows.h"

namespace kv::ia32 {
namespace {

// Reads the low width bytes as a signed number of that width and widens it to 64 bits. For
// example, 0xFF is -1 with width 1 but 255 with width 2. Width 8, or any other width, returns the
// bits unchanged.
std::int64_t SignExtend(std::uint64_t value, int width) {
  switch (width) {
    case 1: return static_cast<std::int8_t>(value);
    case 2: return static_cast<std::int16_t>(value);
    case 4: return static_cast<std::int32_t>(value);
    default: return static_cast<std::int64_t>(value);
  }
}

// Packs the register into value: the number in bits 0-7 and the class in bits 8-15. For example,
// number 17 of class c gives 17 | c << 8.
void SetRegister(OPERAND_DATA& op, int number, std::uint8_t register_class, std::uint8_t size) {
  op.operandType = kOperandRegister;
  op.value = static_cast<std::int64_t>(number & 0xFF) | (static_cast<std::int64_t>(register_class) << 8);
  op.size = size;
}

// Only kSizeYmm selects the AVX class. Every other code gives the SSE class, including the 16-byte
// codes.
std::uint8_t SseClass(std::uint8_t size_code) {
  return size_code == kSizeYmm ? kRegisterAvx : kRegisterSse;
}

// Stores a register of a memory operand: the first one given is the base,
// a second one the index.
void AddAddressRegister(OPERAND_DATA& op, std::uint64_t& value, int number) {
  // The base flag records whether a register has already been stored. The first call fills bits
  // 32-39 (base) and any later call fills bits 40-47 (index), so callers add the base before the
  // index.
  if (!(op.flags & kOperandFlagBase)) {
    op.flags |= kOperandFlagBase;
    value |= static_cast<std::uint64_t>(number & 0xFF) << 32;
  } else {
    op.flags |= kOperandFlagIndex;
    value |= static_cast<std::uint64_t>(number & 0xFF) << 40;
  }
}

// The sign-extended displacement, scaled for disp8, is truncated to 32 bits and placed in bits
// 0-31 of value. op.size becomes the displacement's width in bytes. Example: byte 0xF0 with
// disp8Scale 32 gives -16 * 32 = -512, stored as 0xFFFFFE00.
void SetDisplacement(OPERAND_DATA& op, std::uint64_t& value, const DecodeState& s, int at, int width) {
  // An EVEX disp8 counts in units of the memory operand (disp8 x N).
  const std::int64_t scale = width == 1 ? s.disp8Scale : 1;
  const auto displacement = static_cast<std::int32_t>(SignExtend(s.Read(at, width), width) * scale);
  value |= static_cast<std::uint32_t>(displacement);
  op.flags |= kOperandFlagDisplacement;
  op.size = static_cast<std::uint8_t>(width);
}

// Returns the bytes this operand adds, counting the ModRM byte itself. In 16-bit addressing there
// is no SIB and no REX. The rm field, 0 to 7, is stored as given in the base slot.
int DecodeMemory16(DecodeState& s, OPERAND_DATA& op, std::uint64_t& value) {
  const DECODE_DATA& r = s.record;
  const int at = r.modrmPosition;
  // mod 0 with rm 6 is a bare 16-bit address with no register: the ModRM byte plus 2 displacement
  // bytes is 3.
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

// Writes the REX-extended index, base and rm back into the record. The unextended SIB base is
// saved first because base field 5 with mod 0 means "no base" whatever REX.B says.
int DecodeMemory32(DecodeState& s, OPERAND_DATA& op, std::uint64_t& value) {
  DECODE_DATA& r = s.record;
  const int at = r.modrmPosition;
  const bool has_sib = r.rm == 4;
  const int sib_base_field = r.base;  // before the REX extension
  // rm 4 means a SIB byte follows the ModRM byte, at ModRM + 1.
  if (has_sib) {
    r.prefixFlags |= kPrefixFlagSib;
    r.index = static_cast<std::uint8_t>(r.index + 8 * s.RexX());
    r.base = static_cast<std::uint8_t>(r.base + 8 * s.RexB());
  } else if (!(r.mod == 0 && r.rm == 5)) {
    r.rm = static_cast<std::uint8_t>(r.rm + 8 * s.RexB());
  }

  int consumed = 0;
  // mod 1 adds a disp8 and mod 2 a disp32 after the ModRM byte and any SIB byte. Example: mod 1
  // with a SIB byte consumes 1 + 1 + 1 = 3.
  if (r.mod == 1 || r.mod == 2) {
    const int width = r.mod == 1 ? 1 : 4;
    AddAddressRegister(op, value, has_sib ? r.base : r.rm);
    SetDisplacement(op, value, s, at + (has_sib ? 2 : 1), width);
    consumed = (has_sib ? 2 : 1) + width;
  } else if (has_sib) {
    // A SIB base field of 5 with mod 0 has no base register and a disp32 after the SIB byte: 1 + 1
    // + 4 = 6.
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

  // Index 4, after the REX.X extension, means no index register. Index 12 (4 + 8) is still stored.
  // The raw SIB scale field goes into bits 48 and up.
  if (has_sib && r.index != 4) {
    AddAddressRegister(op, value, r.index);
    value |= static_cast<std::uint64_t>(r.scale) << 48;
  }
  return consumed;
}

// Shared by every plain memory operand. It flags the instruction as one that uses memory and takes
// the segment prefix as the operand's segment. ptrSize is set only when the entry carries
// kEntryShowSize. An address size of 2 selects 16-bit addressing; any other address size selects
// the 32/64-bit form.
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
  // The ModRM flag is set on both paths. A register rm is extended by REX.B and counts as the one
  // ModRM byte.
  const DECODE_DATA& r = s.record;
  s.record.prefixFlags |= kPrefixFlagModrm;
  if (r.mod == 3) {
    SetRegister(op, r.rm + 8 * s.RexB(), register_class, size);
    return 1;
  }
  return DecodeMemory(s, op, size);
}

// Only sizes 1, 2, 4 and 8 are read. Any other size unit reads nothing, gives value 0 and returns
// 0. The value is sign-extended, so an 8-bit immediate of 0x80 is stored as -128.
int ReadImmediate(DecodeState& s, OPERAND_DATA& op, int at, std::uint8_t size, std::uint8_t type) {
  const int width = size == 1 || size == 2 || size == 4 || size == 8 ? size : 0;
  op.operandType = type;
  op.size = size;
  op.value = width ? SignExtend(s.Read(at, width), width) : 0;
  return width;
}

// The offset comes first and the 2-byte selector last. Size 6 reads a 4-byte offset at at and the
// selector at at + 4. Size 10 reads 4 offset bytes and the selector at at + 8. Any size below 6 is
// treated as a 4-byte 16:16 pointer. value holds the selector in the low bits and the offset from
// bit 32 up.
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

// Turns a size code into bytes, or into a unit code for 16-byte operands. A far pointer outside
// 64-bit code is 4 with a 16-bit operand size and 6 otherwise; in 64-bit code an 8-byte operand
// size gives 10. kSizeNative depends only on the mode. Codes not listed give 0.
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
// Built at compile time for each code below kSizeCodes. o = 0, 1, 2 stands for operand sizes 2 <<
// o = 2, 4, 8, and m stands for modes 4 and 8.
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

// operand_size must be 2, 4 or 8, so that >> 2 gives column 0, 1 or 2. Codes of kSizeCodes and
// above give 0. Any mode other than 8 uses the non-64-bit column.
inline std::uint8_t SizeOf(std::uint8_t size_code, int operand_size, int mode) {
  if (size_code >= kSizeCodes) return 0;
  return kSizes[size_code][operand_size >> 2][mode == 8 ? 1 : 0];
}

}  // namespace

std::uint8_t SizeFromCode(std::uint8_t size_code, int operand_size, int mode) {
  return SizeOf(size_code, operand_size, mode);
}

// Declared here because DecodeOperand hands vector rows to it; it is defined further down.
int DecodeVectorOperand(DecodeState& s, int index, int at);

namespace {

// Inlined into both operand steps: the plain one is the decoder's hot path.
[[gnu::always_inline]] inline int DecodeByKind(DecodeState& s, int index, int at, OperandMethod method,
                                               std::uint8_t size) {
  // Returns what the operand adds to the length. Kinds that use the reg field return 0 and kinds
  // that use the rm field return 1. An instruction with both kinds therefore counts its ModRM byte
  // once.
  DECODE_DATA& r = s.record;
  OPERAND_DATA& op = r.operands[index];
  switch (method.kind) {
    case kKindFarPointer:
      return DecodeFarPointer(s, op, at, size);
    // In 64-bit code REX.R extends the number. Elsewhere, an F0 held in repeatPrefix adds 8 and is
    // then cleared.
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
    // Debug, test, MMX and mask registers take the raw 3-bit field with no REX extension.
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
    // Both immediate kinds read a sign-extended immediate of the operand's size at the current
    // length.
    case kKindImm:
    case kKindImmFull:
      return ReadImmediate(s, op, at, size, kOperandImmediate);
    case kKindImmPlain: {
      const int consumed = ReadImmediate(s, op, at, size, kOperandImmediate);
      op.flags |= kOperandFlagPlain;
      return consumed;
    }
    // The stored value is the sign-extended displacement as encoded, not the target address.
    case kKindRelative: {
      const int consumed = ReadImmediate(s, op, at, size, kOperandRelative);
      op.flags |= kOperandFlagPlain;
      return consumed;
    }
    // The register number is the high nibble of the immediate byte, and that byte is consumed.
    // Example: byte 0x50 gives register 5.
    case kKindImmReg:
      SetRegister(op, s.Byte(at) >> 4, SseClass(method.sizeCode), size);
      return 1;
    case kKindMem:
      r.prefixFlags |= kPrefixFlagModrm;
      // A register form is an error here. The operand stays empty and adds nothing.
      if (r.mod == 3) {
        r.error = kDecodeErrorRegisterForm;
        return 0;
      }
      return DecodeMemory(s, op, size);
    case kKindMmxRm:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.rm, kRegisterMmx, size);
      return 1;
    // The offset is as wide as the address size (2, 4 or 8 bytes) and is not sign-extended.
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
      // reg 6 and 7 name no segment register. reg 1 is rejected as the first operand. The register
      // is still stored, so the length and the operand still come out.
      if (r.reg > 5 || (r.reg == 1 && index == 0)) r.error = kDecodeErrorSegmentRegister;
      SetRegister(op, r.reg, kRegisterSegment, size);
      return 0;
    case kKindTestReg:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.reg, kRegisterTest, size);
      return 0;
    case kKindSseRm:
      r.prefixFlags |= kPrefixFlagModrm;
      // rmHigh and regHigh add the EVEX high bit (16) and are 0 outside EVEX, so plain SSE forms
      // stay within 0-15.
      SetRegister(op, r.rm + 8 * s.RexB() + s.rmHigh, SseClass(method.sizeCode), size);
      return 1;
    case kKindSseReg:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.reg + 8 * s.RexR() + s.regHigh, SseClass(method.sizeCode), size);
      return 0;
    case kKindSseRmMem:
      return DecodeRm(s, op, SseClass(method.sizeCode), size);
    case kKindSt0:
      SetRegister(op, 0, kRegisterX87, size);
      return 0;
    case kKindSti:
      SetRegister(op, r.rm, kRegisterX87, size);
      return 1;
    // The method's size code is itself the constant, and the operand is a 1-byte immediate.
    case kKindConstant:
      op.operandType = kOperandImmediate;
      op.size = 1;
      op.value = method.sizeCode;
      return 0;
    case kKindString:
      r.instructionFlags |= kInstructionFlagString;
      // Setting the entry's operand count to 0 ends the operand loop, which reads the count again
      // after each operand.
      r.entry = EntryWithCount(r.entry, 0);
      return 0;
    case kKindAccumulator:
      SetRegister(op, 0, kRegisterGeneral, size);
      return 0;
    // This kind is always the 16-bit accumulator, yet it still accounts for one byte.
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
      // Bits 3-5 of the opcode pick the segment register. Example: opcode 0x1E gives (0x1E >> 3) &
      // 7 = 3.
      SetRegister(op, (r.opcode >> 3) & 7, kRegisterSegment, size);
      return 0;
    case kKindOpcodeReg:
      // Example: opcode 0x57 with REX.B gives 7 + 8 = 15.
      SetRegister(op, (r.opcode & 7) + 8 * s.RexB(), kRegisterGeneral, size);
      return 0;
    case kKindHideA0A:
      // Depends on operand 0 being decoded already. An immediate whose low byte is 0x0A drops the
      // count to 0, hiding it; anything else keeps one operand.
      r.entry = EntryWithCount(r.entry, (r.operands[0].value & 0xFF) == 0x0A ? 0 : 1);
      return 0;
    case kKindService:
      op.operandType = kOperandServicePair;
      op.size = 4;
      // Skips the byte at at, then packs the 16-bit word at at + 1 into bits 0-15 and the word at
      // at + 3 into bits 16-31. Five bytes in all.
      op.value = static_cast<std::int64_t>(s.Read(at + 1, 2) | (s.Read(at + 3, 2) << 16));
      return 5;
    default:  // kind 0; kind 6 is decoded by the vector rows only
      return 0;
  }
}

}  // namespace

int DecodeOperand(DecodeState& s, int index, int at) {
  DECODE_DATA& r = s.record;
  // Vector rows have their own method table. Everything else takes its method code from the
  // entry's form, reduced modulo kOperandFormCount, at column index.
  if (opcode::EntryIsSimdRow(r.entry)) return DecodeVectorOperand(s, index, at);
  OPERAND_DATA& op = r.operands[index];
  const std::uint8_t code =
      static_cast<std::uint8_t>(kOperandForms[EntryForm(r.entry) % kOperandFormCount][index]);
  const OperandMethod method = MethodOf(code);
  op.method = code;
  op.kind = method.kind;
  op.sizeCode = method.sizeCode;
  const std::uint8_t size = SizeOf(method.sizeCode, r.operandSize, r.mode);
  return DecodeByKind(s, index, at, method, size);
}

namespace {

using opcode::kFamilyEvex;
using opcode::kFamilyLegacy;

// Bytes of a vector size code at vector length vl (16, 32 or 64); 0 for the
// codes whose size does not depend on the vector length or W.
int VectorBytes(std::uint8_t code, int vl, int w, int operand_size) {
  switch (code) {
    case kSizeVector: return vl;
    case kSizeHalfVector: return vl / 2;
    case kSizeQuarterVector: return vl / 4;
    case kSizeEighthVector: return vl / 8;
    // A duplicated vector at length 16 is 8 bytes, and at 32 or 64 it is the full length.
    case kSizeDupVector: return vl == 16 ? 8 : vl;
    case kSizeScalarByW:
    case kSizeVsibDword:
    case kSizeVsibQword:
      return w ? 8 : 4;
    case kSizeDoubleOperand: return operand_size == 8 ? 16 : 8;
    default: return 0;
  }
}

// 16, 32 and 64 bytes become unit codes, and other byte counts pass through unchanged. BytesOfUnit
// reverses this, so a count of 32 round-trips.
std::uint8_t UnitOfBytes(int bytes) {
  switch (bytes) {
    case 16: return kSizeUnit16Bytes;
    case 32: return kSizeUnit32Bytes;
    case 64: return kSizeUnit64Bytes;
    default: return static_cast<std::uint8_t>(bytes);
  }
}

int BytesOfUnit(std::uint8_t unit) {
  switch (unit) {
    case kSizeUnit16Bytes: return 16;
    case kSizeUnit32Bytes: return 32;
    case kSizeUnit64Bytes: return 64;
    default: return unit;
  }
}

// xmm up to 16 bytes, ymm for 32, zmm for 64.
std::uint8_t VectorClass(std::uint8_t unit) {
  return unit == kSizeUnit32Bytes ? kRegisterAvx : unit == kSizeUnit64Bytes ? kRegisterZmm : kRegisterSse;
}

// A memory operand of a vector row. EVEX counts an 8-bit displacement in
// units of the memory operand, or of one element when EVEX.b broadcasts it.
int DecodeVectorMemory(DecodeState& s, OPERAND_DATA& op, int bytes, const opcode::SimdRow& row) {
  // element stays 0 unless an EVEX prefix sets b on a row that allows broadcast. kBroadcastByW
  // picks 4 or 8 bytes by W.
  int element = 0;
  if (s.family == kFamilyEvex) {
    if (s.evexB && row.broadcast != 0) {
      element = row.broadcast == opcode::kBroadcastByW ? (s.w ? 8 : 4) : row.broadcast;
    }
    // Example: a 64-byte operand with disp8 0x02 gives 2 * 64 = 128. Broadcasting 4-byte elements
    // gives 2 * 4 = 8 instead. The scale is reset to 1 afterwards so that no other displacement is
    // scaled.
    s.disp8Scale = element != 0 ? element : bytes > 0 ? bytes : 1;
  }
  const int consumed = DecodeMemory(s, op, UnitOfBytes(element != 0 ? element : bytes));
  s.disp8Scale = 1;
  if (element != 0) {
    op.flags |= kOperandFlagBroadcast;
    op.ptrSize = UnitOfBytes(element);
    // Bits 56 and up hold the element count, for example 64 / 4 = 16.
    op.value |= static_cast<std::int64_t>(static_cast<std::uint64_t>(bytes / element) << 56);
  }
  return consumed;
}

// A memory operand whose SIB index is a vector register (gathers, scatters).
int DecodeVsib(DecodeState& s, OPERAND_DATA& op, int element_bytes, std::uint8_t index_class) {
  DECODE_DATA& r = s.record;
  // Without a SIB byte, or in 16-bit addressing, there is no vector index, and the operand is
  // decoded as plain memory.
  if (r.addressSize == 2 || r.rm != 4) return DecodeMemory(s, op, UnitOfBytes(element_bytes));
  r.instructionFlags |= kInstructionFlagMemory;
  r.prefixFlags |= kPrefixFlagSib;
  op.operandType = kOperandMemory;
  op.segment = r.segmentPrefix;
  if (r.entry & kEntryShowSize) op.ptrSize = UnitOfBytes(element_bytes);
  if (s.family == kFamilyEvex) s.disp8Scale = element_bytes;
  const int at = r.modrmPosition;
  const int base_field = r.base;
  // The index gains REX.X and the EVEX V' bit (indexHigh), so it ranges up to 31. It is stored
  // even when it is 4, because vector register 4 is a valid index.
  r.index = static_cast<std::uint8_t>(r.index + 8 * s.RexX() + s.indexHigh);
  r.base = static_cast<std::uint8_t>(r.base + 8 * s.RexB());
  std::uint64_t value = 0;
  // mod 0 with a register base consumes the ModRM and SIB bytes only. The branches below add the
  // disp8 or disp32.
  int consumed = 2;
  if (r.mod == 0 && base_field == 5) {
    SetDisplacement(op, value, s, at + 2, 4);
    consumed = 6;
  } else {
    AddAddressRegister(op, value, r.base);
    if (r.mod == 1) {
      SetDisplacement(op, value, s, at + 2, 1);
      consumed = 3;
    } else if (r.mod == 2) {
      SetDisplacement(op, value, s, at + 2, 4);
      consumed = 6;
    }
  }
  s.disp8Scale = 1;
  op.flags |= kOperandFlagIndex | kOperandFlagVsib;
  // Unlike plain memory, the index always goes to bits 40-47, the scale to bits 48 and up, and the
  // index register class to bits 56 and up.
  value |= static_cast<std::uint64_t>(r.index & 0xFF) << 40 | static_cast<std::uint64_t>(r.scale) << 48 |
           static_cast<std::uint64_t>(index_class) << 56;
  op.value = static_cast<std::int64_t>(value);
  return consumed;
}

}  // namespace

int DecodeVectorOperandOf(DecodeState& s, int index, int at);

// A vector row's memory operand keeps its size as the size keyword; the
// operand step clears it where a register operand of the same size implies it.
int DecodeVectorOperand(DecodeState& s, int index, int at) {
  // Runs the row's decode, then gives a memory operand whose ptrSize is still 0 the size its
  // method implies. kSizeRegOrByte and kSizeRegOrWord give the element size, 1 or 2.
  const int consumed = DecodeVectorOperandOf(s, index, at);
  OPERAND_DATA& op = s.record.operands[index];
  if (op.operandType == kOperandMemory && op.ptrSize == 0) {
    const opcode::VectorMethod& method = opcode::kVectorMethodTable[op.method - opcode::kVectorMethodCodeBase];
    // vectorLength 0, 1 and 2 give 16, 32 and 64 bytes. Larger values are clamped to 64.
    const int vl = 16 << (s.vectorLength > 2 ? 2 : s.vectorLength);
    int bytes = VectorBytes(method.sizeCode, vl, s.w, s.record.operandSize);
    if (method.sizeCode == kSizeRegOrByte) bytes = 1;
    if (method.sizeCode == kSizeRegOrWord) bytes = 2;
    op.ptrSize = bytes != 0 ? UnitOfBytes(bytes) : SizeOf(method.sizeCode, s.record.operandSize, s.record.mode);
  }
  return consumed;
}

int DecodeVectorOperandOf(DecodeState& s, int index, int at) {
  DECODE_DATA& r = s.record;
  OPERAND_DATA& op = r.operands[index];
  const opcode::SimdRow& row = opcode::kSimdRowTable[opcode::EntrySimdRow(r.entry)];
  // Legacy-prefix rows use their own method column. op.method is offset by kVectorMethodCodeBase,
  // and DecodeVectorOperand subtracts the offset again.
  const std::uint8_t code = s.family == kFamilyLegacy ? row.legacyMethods[index] : row.vectorMethods[index];
  const opcode::VectorMethod& method = opcode::kVectorMethodTable[code];
  op.method = static_cast<std::uint8_t>(opcode::kVectorMethodCodeBase + code);
  op.kind = method.kind;
  op.sizeCode = method.sizeCode;
  const int vl = 16 << (s.vectorLength > 2 ? 2 : s.vectorLength);
  int bytes = VectorBytes(method.sizeCode, vl, s.w, r.operandSize);
  // bytes 0 means the size does not depend on the vector length or W. The unit then comes from the
  // general table, and bytes are derived back from it. Example: kSizeVector at vl 32 gives 32
  // bytes, unit kSizeUnit32Bytes and the AVX class.
  const std::uint8_t unit = bytes != 0 ? UnitOfBytes(bytes) : SizeOf(method.sizeCode, r.operandSize, r.mode);
  if (bytes == 0) bytes = BytesOfUnit(unit);

  switch (method.kind) {
    case kKindSseReg:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.reg + 8 * s.RexR() + s.regHigh, VectorClass(unit), unit);
      return 0;
    case kKindSseRm:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.rm + 8 * s.RexB() + s.rmHigh, VectorClass(unit), unit);
      return 1;
    case kKindSseRmMem:
      r.prefixFlags |= kPrefixFlagModrm;
      if (r.mod == 3) {
        SetRegister(op, r.rm + 8 * s.RexB() + s.rmHigh, VectorClass(unit), unit);
        return 1;
      }
      return DecodeVectorMemory(s, op, bytes, row);
    case kKindMem:
      r.prefixFlags |= kPrefixFlagModrm;
      if (r.mod == 3) {
        r.error = kDecodeErrorRegisterForm;
        return 0;
      }
      return DecodeVectorMemory(s, op, bytes, row);
    case kKindVsib: {
      r.prefixFlags |= kPrefixFlagModrm;
      if (r.mod == 3) {
        r.error = kDecodeErrorRegisterForm;
        return 0;
      }
      // Dword indexes of qword elements fill half a vector register.
      const int index_bytes = method.sizeCode == kSizeVsibDword && s.w ? vl / 2 : vl;
      // Example: kSizeVsibDword with W = 1 at vl 32 means 8-byte elements with a 16-byte index, so
      // the index class is SSE.
      return DecodeVsib(s, op, bytes, VectorClass(UnitOfBytes(index_bytes)));
    }
    case kKindVexReg:
      // A general register takes only vvvv's low 4 bits. A vector register takes the full vvvv,
      // which includes the EVEX high bit (up to 31).
      if (method.sizeCode == kSizeDwordOrQword) {
        SetRegister(op, s.vvvv & 15, kRegisterGeneral, unit);
      } else {
        SetRegister(op, s.vvvv, VectorClass(unit), unit);
      }
      return 0;
    case kKindImmReg: {
      int number = s.Byte(at) >> 4;
      // Outside 64-bit code the nibble's high bit is dropped, which leaves registers 0-7.
      if (!s.Is64()) number &= 7;
      SetRegister(op, number, VectorClass(unit), unit);
      return 1;
    }
    case kKindRm:
      // A register operand takes the width of the operand size (8 or 4 bytes). A memory operand
      // reads only a 1- or 2-byte element.
      if (method.sizeCode == kSizeRegOrByte || method.sizeCode == kSizeRegOrWord) {
        // A register operand is a whole 32/64-bit register, memory only the element.
        r.prefixFlags |= kPrefixFlagModrm;
        if (r.mod == 3) {
          SetRegister(op, r.rm + 8 * s.RexB(), kRegisterGeneral, r.operandSize == 8 ? 8 : 4);
          return 1;
        }
        return DecodeVectorMemory(s, op, method.sizeCode == kSizeRegOrByte ? 1 : 2, row);
      }
      return DecodeByKind(s, index, at, OperandMethod{method.kind, method.sizeCode}, unit);
    // Mask registers take the raw 3-bit field, and vvvv & 7 for the vvvv kind, always with size 8.
    case kKindMaskReg:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.reg, kRegisterMask, 8);
      return 0;
    case kKindMaskVvvv:
      SetRegister(op, s.vvvv & 7, kRegisterMask, 8);
      return 0;
    case kKindMaskRm:
      r.prefixFlags |= kPrefixFlagModrm;
      SetRegister(op, r.rm, kRegisterMask, 8);
      return 1;
    case kKindMaskRmMem:
      r.prefixFlags |= kPrefixFlagModrm;
      if (r.mod == 3) {
        SetRegister(op, r.rm, kRegisterMask, 8);
        return 1;
      }
      // This path goes through plain DecodeMemory, so disp8Scale stays at 1 and an 8-bit
      // displacement is not scaled.
      return DecodeMemory(s, op, unit);
    default:
      // The remaining kinds share the plain switch, using the vector unit as their size.
      return DecodeByKind(s, index, at, OperandMethod{method.kind, method.sizeCode}, unit);
  }
}

}  // namespace kv::ia32
