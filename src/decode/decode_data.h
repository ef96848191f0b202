// The decoded-instruction record, its operands, the opcode-entry layout and
// the process-wide decoder option word.
//
// DECODE_DATA is filled by one decode and read by the instruction text, the
// targets and every caller of the engine. Its fields keep a fixed order and
// fixed widths; the record is cleared to zeros at the start of every decode,
// so a field the decode did not reach reads 0 (the operand owner pointers are
// the one exception: they are set when the record is cleared).
//
// An opcode entry is one 32-bit word of the opcode tables:
//   bits 0-10  mnemonic index into the names table (0 = invalid opcode); the
//              values 0x4AD-0x4B3 are control codes that lead to other tables
//   bits 11-13 operand count (0-4); with the group code, 3 means the group has
//              a separate row for register forms (mod 11)
//   bits 14-21 operand form (row of the operand-form table), or for a control
//              code the row/offset it leads to
//   bit 22     valid in 16- and 32-bit mode      bit 23  valid in 64-bit mode
//   bit 24     default 64-bit operand size        bit 25  forced 64-bit size
//   bit 26     memory operand shows its size      bit 27  lockable
//   bits 28-31 free in the map tables; an entry made from a vector row
//              (simd_rows.h) sets bit 31 and keeps the row's high bits in 28-30
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/types.h"

namespace kv {

struct DECODE_DATA;

// One operand of an instruction. value holds, by operandType:
//   register:   byte 0 register number (0-15), byte 1 register class
//   memory:     low 32 bits displacement (sign-extended to 32), byte 4 base,
//               byte 5 index, byte 6 scale exponent (0-3)
//   immediate, relative: the value sign-extended from its size
//   direct offset: the offset zero-extended from the address size
//   far pointer: low 32 bits selector, high 32 bits offset
//   service pair: bits 0-15 service number, bits 16-31 device number
struct OPERAND_DATA {
  DECODE_DATA* owner;
  std::int64_t value;
  std::uint8_t method;       // row of the operand-method table
  std::uint8_t kind;         // addressing kind 0-34
  std::uint8_t sizeCode;     // size code of the method
  std::uint8_t operandType;  // kOperand*
  std::uint8_t ptrSize;      // memory: size unit of the size keyword (0 none); far pointer: 4, 6, 10
  std::uint8_t segment;      // memory, direct offset: segment prefix byte or 0
  std::uint8_t size;         // register/immediate: size unit; memory: displacement width; offset: address size
  std::uint8_t flags;        // kOperandFlag*
};

struct DECODE_DATA {
  Address address;           // first byte of the instruction (first prefix)
  Address opcodeAddress;     // address + legacy prefixes + REX
  std::uint32_t entry;       // accepted opcode entry, 0 until accepted
  std::uint32_t options;     // DecodeOptions at the start of the decode
  const std::uint8_t* bytes;        // the caller's buffer
  const std::uint8_t* opcodeBytes;  // bytes + prefix count
  OPERAND_DATA operands[4];  // in the order of the instruction text
  std::uint8_t error;        // kDecodeError*
  std::uint8_t mode;         // code size in bytes: 2, 4, 8
  std::uint8_t length;       // 1-15
  std::uint8_t operandSize;  // 2, 4, 8
  std::uint8_t addressSize;  // 2, 4, 8
  std::uint8_t prefixFlags;  // kPrefixFlag*
  std::uint8_t instructionFlags;  // kInstructionFlag*
  std::uint8_t repeatPrefix;   // last of F0, F2, F3, else 0
  std::uint8_t segmentPrefix;  // last of 26, 2E, 36, 3E, 64, 65, else 0
  std::uint8_t rex;            // REX byte in 64-bit mode, else 0
  std::uint8_t vex[2];         // VEX/EVEX/XOP fields (kVex*), else 0
  std::uint8_t opcode;         // the opcode byte looked up
  std::uint8_t map;            // kMap*; 16/32/48 + mandatory-prefix p
  std::uint8_t modrmPosition;  // offset of the byte after the opcode
  std::uint8_t mod, reg, rm;   // rm extended by REX.B for memory operands
  std::uint8_t scale, index, base;  // SIB; index/base extended by REX.X/B
};

// Error codes (DECODE_DATA::error). 5 and 8 are not used.
inline constexpr std::uint8_t kDecodeErrorNone = 0;
inline constexpr std::uint8_t kDecodeErrorPrefix = 1;          // forbidden prefix combination
inline constexpr std::uint8_t kDecodeErrorMode = 2;            // not valid in this mode
inline constexpr std::uint8_t kDecodeErrorRegisterForm = 3;    // register where memory is required
inline constexpr std::uint8_t kDecodeErrorSegmentRegister = 4; // invalid segment register operand
inline constexpr std::uint8_t kDecodeErrorVexPrefix = 6;       // VEX/EVEX/XOP after 66, F2, F3, F0 or REX
inline constexpr std::uint8_t kDecodeErrorVexOperand = 7;      // vvvv not 1111 where no operand uses it
inline constexpr std::uint8_t kDecodeErrorTooLong = 9;         // longer than 15 bytes
inline constexpr std::uint8_t kDecodeErrorLock = 10;           // lock on a non-lockable instruction

// Instruction limits: an instruction has at most 15 bytes, a decode may read
// up to 25 bytes of its buffer while it rejects an over-long one.
inline constexpr int kMaxInstructionLength = 15;
inline constexpr int kDecodeReadLimit = 25;

// OPERAND_DATA::operandType.
inline constexpr std::uint8_t kOperandNone = 0;
inline constexpr std::uint8_t kOperandMemory = 1;
inline constexpr std::uint8_t kOperandRegister = 2;
inline constexpr std::uint8_t kOperandImmediate = 3;
inline constexpr std::uint8_t kOperandRelative = 4;
inline constexpr std::uint8_t kOperandFarPointer = 5;
inline constexpr std::uint8_t kOperandDirectOffset = 6;
inline constexpr std::uint8_t kOperandServicePair = 7;

// OPERAND_DATA::flags.
inline constexpr std::uint8_t kOperandFlagDisplacement = 0x01;
inline constexpr std::uint8_t kOperandFlagBase = 0x02;
inline constexpr std::uint8_t kOperandFlagIndex = 0x04;
inline constexpr std::uint8_t kOperandFlagRipRelative = 0x08;
inline constexpr std::uint8_t kOperandFlagPlain = 0x10;  // never shown signed
// Memory operands of EVEX instructions: an embedded broadcast of one element
// (byte 7 of the value holds the element count of the vector, ptrSize the
// element size), and a vector index register (byte 7 holds its class).
inline constexpr std::uint8_t kOperandFlagBroadcast = 0x20;
inline constexpr std::uint8_t kOperandFlagVsib = 0x40;

// Register classes (byte 1 of a register operand's value).
inline constexpr std::uint8_t kRegisterSegment = 0;
inline constexpr std::uint8_t kRegisterGeneral = 1;
inline constexpr std::uint8_t kRegisterX87 = 4;
inline constexpr std::uint8_t kRegisterMmx = 6;
inline constexpr std::uint8_t kRegisterSse = 7;   // xmm
inline constexpr std::uint8_t kRegisterAvx = 8;   // ymm
inline constexpr std::uint8_t kRegisterControl = 9;
inline constexpr std::uint8_t kRegisterDebug = 10;
inline constexpr std::uint8_t kRegisterTest = 11;
inline constexpr std::uint8_t kRegisterZmm = 12;  // zmm0-zmm31
inline constexpr std::uint8_t kRegisterMask = 13; // opmask k0-k7

// Size units of OPERAND_DATA::size and ptrSize: byte counts for 1, 2, 4, 6,
// 8 and 10, and these two units for the wide vector sizes.
inline constexpr std::uint8_t kSizeUnit16Bytes = 11;
inline constexpr std::uint8_t kSizeUnit32Bytes = 12;
inline constexpr std::uint8_t kSizeUnit64Bytes = 13;

// DECODE_DATA::prefixFlags.
inline constexpr std::uint8_t kPrefixFlagOperandSize = 0x01;  // 66 seen
inline constexpr std::uint8_t kPrefixFlagAddressSize = 0x02;  // 67 seen
inline constexpr std::uint8_t kPrefixFlagDefault64 = 0x04;    // promoted to 8 by the default-64 rule
inline constexpr std::uint8_t kPrefixFlagForced64 = 0x08;     // forced to 8
inline constexpr std::uint8_t kPrefixFlagModrm = 0x10;        // a ModRM byte belongs to the instruction
inline constexpr std::uint8_t kPrefixFlagSib = 0x20;          // a SIB byte is present
inline constexpr std::uint8_t kPrefixFlagWait = 0x40;         // a 9B byte was merged

// DECODE_DATA::instructionFlags.
inline constexpr std::uint8_t kInstructionFlagString = 0x01;  // repeat prefixes are shown
inline constexpr std::uint8_t kInstructionFlagMemory = 0x02;  // a memory operand was decoded
inline constexpr std::uint8_t kInstructionFlagVex = 0x04;     // VEX or EVEX prefix
inline constexpr std::uint8_t kInstructionFlagXop = 0x08;     // XOP prefix
inline constexpr std::uint8_t kInstructionFlagEvex = 0x10;    // EVEX prefix (with kInstructionFlagVex)

// DECODE_DATA::vex of a VEX, EVEX or XOP instruction.
//   vex[0]: bits 0-4 vvvv (with EVEX.V'), bits 5-6 the vector length field
//           (VEX.L, EVEX.L'L; the rounding mode when rounding is shown), bit 7 W
//   vex[1]: bits 0-2 EVEX.aaa (opmask), bit 3 EVEX.z, bit 4 EVEX.b, bits 5-6
//           the decoration after the operands: 1 rounding, 2 {sae}
inline constexpr int kVexLengthShift = 5;
inline constexpr std::uint8_t kVexW = 0x80;
inline constexpr std::uint8_t kVexMaskBits = 0x07;
inline constexpr std::uint8_t kVexZeroing = 0x08;
inline constexpr std::uint8_t kVexBroadcast = 0x10;
inline constexpr int kVexDecorationShift = 5;
inline constexpr std::uint8_t kVexDecorationRounding = 1;
inline constexpr std::uint8_t kVexDecorationSae = 2;

// DECODE_DATA::map. The 0F maps add the mandatory-prefix selector p:
// 0 none, 1 with 66, 2 with F3, 3 with F2.
inline constexpr std::uint8_t kMapOneByte = 0;
inline constexpr std::uint8_t kMap0F = 16;
inline constexpr std::uint8_t kMap0F38 = 32;
inline constexpr std::uint8_t kMap0F3A = 48;
inline constexpr std::uint8_t kMapX87 = 128;
inline constexpr std::uint8_t kMap3DNow = 129;
// The XOP maps 8, 9 and A, plus the prefix selector p like the 0F maps.
inline constexpr std::uint8_t kMapXop8 = 64;
inline constexpr std::uint8_t kMapXop9 = 80;
inline constexpr std::uint8_t kMapXopA = 96;

// Opcode entry layout (see the file comment).
inline constexpr std::uint32_t kEntryMnemonicMask = 0x7FF;
inline constexpr int kEntryCountShift = 11;
inline constexpr std::uint32_t kEntryCountMask = 0x7;
inline constexpr int kEntryFormShift = 14;
inline constexpr std::uint32_t kEntryFormMask = 0xFF;
inline constexpr std::uint32_t kEntryValid32 = 1u << 22;
inline constexpr std::uint32_t kEntryValid64 = 1u << 23;
inline constexpr std::uint32_t kEntryValidAll = kEntryValid32 | kEntryValid64;
inline constexpr std::uint32_t kEntryDefault64 = 1u << 24;
inline constexpr std::uint32_t kEntryForced64 = 1u << 25;
inline constexpr std::uint32_t kEntryShowSize = 1u << 26;
inline constexpr std::uint32_t kEntryLockable = 1u << 27;

// Control codes in the mnemonic field.
inline constexpr std::uint32_t kCodeGroup = 0x4AD;      // group table by ModRM.reg
inline constexpr std::uint32_t kCodeSelection = 0x4AE;  // chosen by prefixes, sizes or mode
inline constexpr std::uint32_t kCodeX87 = 0x4AF;        // x87 table by ModRM
inline constexpr std::uint32_t kCodeWaitPair = 0x4B0;   // selection pair, second after WAIT
inline constexpr std::uint32_t kCodeSseMap = 0x4B1;     // mandatory-prefix rows of the 0F map
inline constexpr std::uint32_t kCodeMap0F38 = 0x4B2;    // the 0F 38 map
inline constexpr std::uint32_t kCodeMap0F3A = 0x4B3;    // the 0F 3A map

constexpr std::uint32_t EntryMnemonic(std::uint32_t entry) { return entry & kEntryMnemonicMask; }
constexpr std::uint32_t EntryCount(std::uint32_t entry) {
  return (entry >> kEntryCountShift) & kEntryCountMask;
}
constexpr std::uint32_t EntryForm(std::uint32_t entry) {
  return (entry >> kEntryFormShift) & kEntryFormMask;
}
constexpr bool EntryIsControl(std::uint32_t entry) {
  return EntryMnemonic(entry) >= kCodeGroup && EntryMnemonic(entry) <= kCodeMap0F3A;
}
// The entry with its operand count replaced (kinds 26 and 33 change it).
constexpr std::uint32_t EntryWithCount(std::uint32_t entry, std::uint32_t count) {
  return (entry & ~(kEntryCountMask << kEntryCountShift)) | (count << kEntryCountShift);
}

// Register operand fields.
constexpr int RegisterNumber(const OPERAND_DATA& op) { return static_cast<int>(op.value & 0xFF); }
constexpr int RegisterClass(const OPERAND_DATA& op) { return static_cast<int>((op.value >> 8) & 0xFF); }
// Memory operand fields.
constexpr std::int32_t MemoryDisplacement(const OPERAND_DATA& op) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(op.value & 0xFFFFFFFF));
}
constexpr int MemoryBase(const OPERAND_DATA& op) { return static_cast<int>((op.value >> 32) & 0xFF); }
constexpr int MemoryIndex(const OPERAND_DATA& op) { return static_cast<int>((op.value >> 40) & 0xFF); }
constexpr int MemoryScale(const OPERAND_DATA& op) { return static_cast<int>((op.value >> 48) & 0xFF); }

// The process-wide decoder option word. Written once at start-up before any
// document opens; every decode copies it into its record.
inline constexpr std::uint32_t kDecodeOptionVxdCalls = 0x1;                // int 20 as a VxD service call
inline constexpr std::uint32_t kDecodeOptionSignedImmediates = 0x100;
inline constexpr std::uint32_t kDecodeOptionSignedDisplacements = 0x200;
inline constexpr std::uint32_t kDecodeOptionSmallDecimal = 0x400;         // -9..9 as one digit
inline constexpr std::uint32_t kDecodeOptionAbsorbNops = 0x10000;         // 90 90 ... as one nop
inline constexpr std::uint32_t kDecodeOptionAbsorbInt3 = 0x20000;         // CC CC ... as one int3
inline constexpr std::uint32_t kStartupDecodeOptions = 0x30600;

inline std::atomic<std::uint32_t> DecodeOptions{0};

// Sets the word as the program does at start-up: bit 0x100 cleared, bits
// 0x200, 0x400, 0x10000 and 0x20000 set (0x30600 from a zero word).
inline void InitDecodeOptions() {
  std::uint32_t value = DecodeOptions.load(std::memory_order_relaxed);
  value = (value & ~kDecodeOptionSignedImmediates) | kDecodeOptionSignedDisplacements |
          kDecodeOptionSmallDecimal | kDecodeOptionAbsorbNops | kDecodeOptionAbsorbInt3;
  DecodeOptions.store(value, std::memory_order_relaxed);
}

}  // namespace kv
