// The decode steps, in order, each a small function over the shared state.
//
//  1 clear the record        6 escape (0F, 0F 38, 0F 3A)   11 split ModRM and SIB
//  2 legacy prefixes         7 operand and address sizes   12 operands, 3DNow! suffix
//  3 REX (64-bit mode)       8 opcode and table walk (with 13 xsave/xrstor prefixes
//                              the vector rows and VEX/EVEX/XOP, ia32_vector.cpp)
//  4 opcode address          9 ModRM position              14 lock prefix
//  5 prefixes too long      10 64-bit operand size         15 length limit
//
// A step that ends the decode early (5, 11) returns false. An error of step 8
// skips steps 11 to 14, so an entry that is not valid in the mode has no
// operands and ends after its opcode.
#include "decode/ia32_decode.h"

#include <array>
#include <cstring>

#include "decode/ia32_decode_state.h"
#include "decode/names_table.h"
#include "decode/opcode_groups.h"
#include "decode/opcode_maps.h"
#include "decode/opcode_selections.h"
#include "decode/simd_rows.h"
#include "decode/three_dnow_table.h"

namespace kv {
namespace ia32 {
namespace {

using namespace opcode;

// Lock and both repeat prefixes share the single repeatPrefix field, so among them the last one
// scanned wins.
constexpr std::uint8_t kLock = 0xF0;
constexpr std::uint8_t kRepne = 0xF2;
constexpr std::uint8_t kRep = 0xF3;

void ClearRecord(DECODE_DATA& record, int mode_bits, Address address, const std::uint8_t* bytes,
                 std::uint32_t options) {
  // A copy of a constant compiles to plain vector stores; a memset of the
  // record would become a slow string instruction on every decode.
  static constexpr DECODE_DATA kCleared{};
  std::memcpy(&record, &kCleared, sizeof(record));
  for (OPERAND_DATA& operand : record.operands) operand.owner = &record;
  record.options = options;
  // The mode is stored in bytes: 16, 32 or 64 bits become 2, 4 or 8, which are the values SetSizes
  // switches on.
  record.mode = static_cast<std::uint8_t>(mode_bits / 8);
  record.address = address;
  record.bytes = bytes;
}

// A 9B byte merges into the x87 instruction after it when that is one of the
// forms with a WAIT pair: fclex, finit, fstsw ax, and fstenv/fstcw/fsave/
// fstsw with a memory operand of mod 00.
bool WaitMerges(const DecodeState& s, int at) {
  // at is the position of the 9B byte, and the two bytes after it are the x87 opcode and its
  // ModRM.
  const std::uint8_t first = s.Byte(at + 1);
  const std::uint8_t second = s.Byte(at + 2);
  if (first == 0xDB) return second == 0xE2 || second == 0xE3;
  if (first == 0xDF) return second == 0xE0;
  if (first == 0xD9 || first == 0xDD) return second >= 0x30 && second <= 0x3F;
  return false;
}

// What a byte is to the prefix scan.
enum PrefixKind : std::uint8_t { kNotPrefix, kRepeatGroup, kOperandSizePrefix, kAddressSizePrefix, kSegment, kWait };

// Bytes not listed stay 0, which is kNotPrefix, and that ends the scan.
constexpr auto kPrefixKinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (int b : {0xF0, 0xF2, 0xF3}) kinds[b] = kRepeatGroup;
  for (int b : {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65}) kinds[b] = kSegment;
  kinds[0x66] = kOperandSizePrefix;
  kinds[0x67] = kAddressSizePrefix;
  kinds[0x9B] = kWait;
  return kinds;
}();

void ScanPrefixes(DecodeState& s) {
  DECODE_DATA& r = s.record;
  // The scan may run to position 15, which is past the instruction limit; CheckPrefixLength then
  // reports it as too long.
  while (s.position <= kMaxInstructionLength) {
    const std::uint8_t byte = s.Byte(s.position);
    switch (kPrefixKinds[byte]) {
      case kRepeatGroup:
        r.repeatPrefix = byte;
        break;
      case kOperandSizePrefix:
        r.prefixFlags |= kPrefixFlagOperandSize;
        break;
      case kAddressSizePrefix:
        r.prefixFlags |= kPrefixFlagAddressSize;
        break;
      case kSegment:
        r.segmentPrefix = byte;
        break;
      case kWait:
        // A 9B byte always ends the scan; it is consumed as a prefix only when it merges, and
        // otherwise it stays as the opcode.
        if (WaitMerges(s, s.position)) {
          r.prefixFlags |= kPrefixFlagWait;
          ++s.position;
        }
        return;
      default:
        return;
    }
    ++s.position;
  }
}

void TakeRex(DecodeState& s) {
  // REX is taken only in 64-bit mode and only immediately before the opcode, since the prefix scan
  // has already finished.
  if (!s.Is64() || s.position >= kMaxInstructionLength) return;
  const std::uint8_t byte = s.Byte(s.position);
  if (byte >= 0x40 && byte <= 0x4F) {
    s.record.rex = byte;
    ++s.position;
  }
}

void MarkOpcodeStart(DecodeState& s) {
  s.record.opcodeAddress = s.record.address + s.position;
  s.record.opcodeBytes = s.bytes + s.position;
}

// With 15 or more prefix bytes there is no room left for an opcode, so the length is fixed at 15
// and DecodeIa32 returns at once.
bool CheckPrefixLength(DecodeState& s) {
  if (s.position < kMaxInstructionLength) return true;
  s.record.error = kDecodeErrorTooLong;
  s.record.length = kMaxInstructionLength;
  return false;
}

// The mandatory-prefix selector of the 0F maps: F2, F3, 66, none.
std::uint8_t MandatoryPrefix(const DECODE_DATA& r) {
  // The result is added to the base map number: F2 gives 3, F3 gives 2, 66 alone gives 1, and no
  // prefix gives 0. F2 and F3 take precedence over 66.
  if (r.repeatPrefix == kRepne) return 3;
  if (r.repeatPrefix == kRep) return 2;
  return (r.prefixFlags & kPrefixFlagOperandSize) ? 1 : 0;
}

void ReadEscape(DecodeState& s) {
  DECODE_DATA& r = s.record;
  if (s.Byte(s.position) != 0x0F) {
    r.map = kMapOneByte;
    return;
  }
  const std::uint8_t next = s.Byte(s.position + 1);
  const std::uint8_t base = next == 0x38 ? kMap0F38 : next == 0x3A ? kMap0F3A : kMap0F;
  r.map = static_cast<std::uint8_t>(base + MandatoryPrefix(r));
  // Only the 0F byte is consumed; a following 38 or 3A is left to be read as the opcode in step 8.
  ++s.position;
}

// Inlined: the step runs on every decode (and again after a vector prefix).
[[gnu::always_inline]] inline void SetSizes(DecodeState& s) {
  DECODE_DATA& r = s.record;
  const bool operand_prefix = r.prefixFlags & kPrefixFlagOperandSize;
  const bool address_prefix = r.prefixFlags & kPrefixFlagAddressSize;
  // Example: in 64-bit mode with 66 and REX.W the operand size is 8; in 16-bit mode 66 gives 4.
  switch (r.mode) {
    case 2:
      r.operandSize = operand_prefix ? 4 : 2;
      r.addressSize = address_prefix ? 4 : 2;
      break;
    case 8:
      r.operandSize = s.RexW() ? 8 : operand_prefix ? 2 : 4;
      r.addressSize = address_prefix ? 4 : 8;
      break;
    default:
      r.operandSize = operand_prefix ? 2 : 4;
      r.addressSize = address_prefix ? 2 : 4;
      break;
  }
}

// The ModRM flag is set, but the position is not advanced; the byte at the position is the ModRM.
// A three-form group uses the next row for mod 11, and the reg field picks the column, so ModRM D8
// picks column 3.
std::uint32_t WalkGroup(DecodeState& s, std::uint32_t entry) {
  s.record.prefixFlags |= kPrefixFlagModrm;
  const std::uint8_t modrm = s.Byte(s.position);
  std::uint32_t row = EntryForm(entry);
  if (EntryCount(entry) == 3 && modrm >= 0xC0) ++row;
  if (row >= kGroupRowCount) return kUd;
  return kGroupTable[row][(modrm >> 3) & 7];
}

std::uint32_t WalkX87(DecodeState& s, std::uint32_t entry) {
  DECODE_DATA& r = s.record;
  r.prefixFlags |= kPrefixFlagModrm;
  r.map = kMapX87;
  const std::uint8_t modrm = s.Byte(s.position);
  // The register forms (mod 11) use the next row, and the modulo keeps the row inside the table.
  std::uint32_t row = EntryForm(entry) + (modrm >= 0xC0 ? 1 : 0);
  entry = kX87Table[row % kX87RowCount][(modrm >> 3) & 7];
  if (EntryMnemonic(entry) == kCodeX87) {
    row = EntryForm(entry);
    // A second-level entry is indexed by the rm field rather than reg.
    entry = kX87Table[row % kX87RowCount][modrm & 7];
  }
  if (EntryMnemonic(entry) == kCodeWaitPair) {
    // A wait pair takes its second selection when a merged 9B was seen.
    const std::uint32_t offset = EntryForm(entry) + ((r.prefixFlags & kPrefixFlagWait) ? 1 : 0);
    entry = offset < kSelectionCount ? kSelectionTable[offset] : kUd;
  }
  return entry;
}

// Offset of the result of a selection rule in the selection table.
int PickSelection(DecodeState& s, const SelectionRule& rule) {
  const DECODE_DATA& r = s.record;
  // A size of 2 maps to 0, 4 to 1 and any other size to 2.
  const auto by_size = [](int size) { return size == 2 ? 0 : size == 4 ? 1 : 2; };
  switch (rule.kind) {
    case kRuleOperandSize2:
      return rule.first + (r.operandSize == 2 ? 0 : 1);
    case kRuleOperandSize3:
      return rule.first + by_size(r.operandSize);
    case kRuleMode64:
      return rule.first + (s.Is64() ? 0 : 1);
    case kRuleNop:
      // With F3 the rule picks first, with REX it picks first plus 1, and otherwise first plus 2.
      return rule.first + (r.repeatPrefix == kRep ? 0 : r.rex != 0 ? 1 : 2);
    case kRulePushf: {
      const bool operand_prefix = r.prefixFlags & kPrefixFlagOperandSize;
      // In 16-bit code 66 picks 1, otherwise 0; in other modes 66 picks 0, 64-bit picks 2 and
      // 32-bit picks 1.
      const int pick = r.mode == 2 ? (operand_prefix ? 1 : 0)
                                   : operand_prefix ? 0 : (r.mode == 8 ? 2 : 1);
      return rule.first + pick;
    }
    case kRuleInterrupt: {
      if (!(r.options & kDecodeOptionVxdCalls) || s.Byte(s.position) != 0x20) return rule.first;
      const auto service = static_cast<std::uint16_t>(s.Read(s.position + 1, 2));
      const auto device = static_cast<std::uint16_t>(s.Read(s.position + 3, 2));
      // Example: device 1 and service 0x8001 give first plus 4. Without the option, or when the
      // next byte is not 0x20, the rule picks first.
      return rule.first + 1 + (device == 1 ? 2 : 0) + ((service & 0x8000) ? 1 : 0);
    }
    case kRuleAddressPrefix:
      return rule.first + ((r.prefixFlags & kPrefixFlagAddressSize) ? 1 : 0);
    case kRuleAddressSize3:
      return rule.first + by_size(r.addressSize);
    case kRuleRegisterList: {
      s.record.prefixFlags |= kPrefixFlagModrm;
      const RegisterListRecord* record = k0F01RegisterList;
      if (r.map == kMap0F) {
        const std::uint8_t modrm = s.Byte(s.position);
        const int reg = (modrm >> 3) & 7;
        const int rm = modrm & 7;
        while (record->opcode != 0xFF && (record->reg != reg || record->rm != rm)) ++record;
      } else {
        while (record->opcode != 0xFF) ++record;
      }
      return record->selection - kSelectionBase;
    }
  }
  return kSelUd;
}

std::uint32_t ApplySelection(DecodeState& s, std::uint32_t entry) {
  const std::uint32_t row = EntryForm(entry);
  if (row >= kSelectionRuleCount) return kSelectionTable[kSelUd];
  const SelectionRule& rule = kSelectionRules[row];
  const int offset = PickSelection(s, rule);
  std::uint32_t result = kSelectionTable[kSelUd];
  // Offsets past the main table index kSelectionExtra, and anything else yields the UD selection.
  if (offset >= 0 && offset < kSelectionCount) {
    result = kSelectionTable[offset];
  } else if (offset >= kSelectionCount && offset < kSelectionCount + kSelectionExtraCount) {
    result = kSelectionExtra[offset - kSelectionCount];
  }
  // With the option set, the plain NOP result swallows the 90 bytes that follow it, up to 15 bytes
  // in total, so a run decodes as one instruction.
  if (rule.kind == kRuleNop && offset == kSelNop + 2 && (s.record.options & kDecodeOptionAbsorbNops)) {
    while (s.position < kMaxInstructionLength && s.Byte(s.position) == 0x90) ++s.position;
  }
  return result;
}

void AbsorbInt3Run(DecodeState& s) {
  // The absorption applies only when CC is the first byte with no prefix, which means the position
  // is exactly 1.
  if (s.Byte(0) != 0xCC || s.position != 1 || !(s.record.options & kDecodeOptionAbsorbInt3)) return;
  while (s.position < kMaxInstructionLength && s.Byte(s.position) == 0xCC) ++s.position;
}

// This is only called for C6 and C7; on a match the ModRM byte is consumed as part of the opcode.
std::uint32_t TakeFixedModrm(DecodeState& s, std::uint32_t entry) {
  for (const FixedModrmOpcode& fixed : kFixedModrmOpcodes) {
    if (fixed.opcode == s.record.opcode && fixed.modrm == s.Byte(s.position)) {
      s.record.prefixFlags |= kPrefixFlagModrm;
      ++s.position;
      return fixed.entry;
    }
  }
  return entry;
}

void CheckValidity(DecodeState& s, std::uint32_t entry) {
  const std::uint32_t needed = s.Is64() ? kEntryValid64 : kEntryValid32;
  // An entry with mnemonic 0 skips the check. On a mode error record.entry keeps its cleared
  // value, so no operands are decoded.
  if (EntryMnemonic(entry) != 0 && !(entry & needed)) {
    s.record.error = kDecodeErrorMode;
    return;
  }
  s.record.entry = entry;
}

void LookupOpcode(DecodeState& s) {
  if (s.position >= kMaxInstructionLength) return;
  DECODE_DATA& r = s.record;
  r.opcode = s.Byte(s.position);
  ++s.position;
  std::uint32_t entry;
  if (r.map == kMapOneByte) {
    const std::uint8_t opcode = r.opcode;
    // The vector path returns early, so it skips the group, x87, selection and CC-run handling.
    if ((opcode == 0xC4 || opcode == 0xC5 || opcode == 0x62 || opcode == 0x8F) && IsVectorPrefix(s)) {
      entry = DecodeVectorPrefix(s);
      SetSizes(s);  // W of the prefix sets the operand size like REX.W
      CheckValidity(s, entry);
      return;
    }
    entry = kOneByteMap[r.opcode];
    if ((r.opcode & 0xFE) == 0xC6) entry = TakeFixedModrm(s, entry);
  } else {
    entry = kTwoByteMap[r.opcode];
    const std::uint32_t code = EntryMnemonic(entry);
    if (code >= kCodeSseMap && code <= kCodeMap0F3A) entry = LookupLegacyVectorRow(s, entry);
  }
  if (EntryMnemonic(entry) == kCodeGroup) entry = WalkGroup(s, entry);
  if (EntryMnemonic(entry) == kCodeX87) entry = WalkX87(s, entry);
  if (EntryMnemonic(entry) == kCodeSelection) entry = ApplySelection(s, entry);
  AbsorbInt3Run(s);
  CheckValidity(s, entry);
}

void ApplyDefault64(DecodeState& s) {
  DECODE_DATA& r = s.record;
  if (!s.Is64()) return;
  // Only the 32-bit size is promoted, so a 66 prefix keeps 16-bit; a forced entry becomes 8 even
  // with 66.
  if ((r.entry & kEntryDefault64) && r.operandSize == 4) {
    r.prefixFlags |= kPrefixFlagDefault64;
    r.operandSize = 8;
  }
  if (r.entry & kEntryForced64) {
    r.prefixFlags |= kPrefixFlagForced64;
    r.operandSize = 8;
  }
}

bool SplitModrm(DecodeState& s) {
  DECODE_DATA& r = s.record;
  // The byte after the ModRM is split as SIB unconditionally; the operand decode decides whether
  // it is used. Position 15 skips the split without an error.
  if (r.modrmPosition <= kMaxInstructionLength - 1) {
    const std::uint8_t modrm = s.Byte(r.modrmPosition);
    const std::uint8_t sib = s.Byte(r.modrmPosition + 1);
    r.mod = modrm >> 6;
    r.reg = (modrm >> 3) & 7;
    r.rm = modrm & 7;
    r.scale = sib >> 6;
    r.index = (sib >> 3) & 7;
    r.base = sib & 7;
  }
  if (r.modrmPosition > kMaxInstructionLength) {
    r.error = kDecodeErrorTooLong;
    r.length = kMaxInstructionLength;
    return false;
  }
  return true;
}

// A memory operand of a vector row shows its size unless a register operand
// of the same size implies it (movaps xmm0,[rax]; but addss xmm0,d,[rax]).
void ClearImpliedSizes(DECODE_DATA& r) {
  const int count = static_cast<int>(EntryCount(r.entry));
  for (int i = 0; i < count && i < 4; ++i) {
    OPERAND_DATA& memory = r.operands[i];
    // Broadcast operands keep their size, and mask registers do not imply a memory size.
    if (memory.operandType != kOperandMemory || (memory.flags & kOperandFlagBroadcast)) continue;
    for (int k = 0; k < count && k < 4; ++k) {
      const OPERAND_DATA& other = r.operands[k];
      if (other.operandType == kOperandRegister && other.size == memory.ptrSize &&
          RegisterClass(other) != kRegisterMask) {
        memory.ptrSize = 0;
        break;
      }
    }
  }
}

void DecodeOperands(DecodeState& s) {
  DECODE_DATA& r = s.record;
  int length = r.modrmPosition;
  if (EntryCount(r.entry) == 0) {
    // An entry with no operands still counts the ModRM byte that a group or x87 walk claimed.
    r.length = static_cast<std::uint8_t>(length + ((r.prefixFlags & kPrefixFlagModrm) ? 1 : 0));
    return;
  }
  for (int i = 0; i < 4 && i < static_cast<int>(EntryCount(r.entry)); ++i) {
    // DecodeOperand returns the bytes it consumed at offset length, such as displacement or
    // immediate bytes.
    length += DecodeOperand(s, i, length);
  }
  if (EntryIsSimdRow(r.entry) && !(r.entry & kEntryShowSize)) ClearImpliedSizes(r);
  if (EntryMnemonic(r.entry) == kMnemonic3DNow) {
    r.map = kMap3DNow;
    // A 3DNow! instruction is named by the suffix byte after its operands, and that byte is added
    // to the length.
    r.entry = (r.entry & ~kEntryMnemonicMask) | kThreeDNowTable[s.Byte(length)];
    ++length;
  }
  r.length = static_cast<std::uint8_t>(length);
}

void CheckXsavePrefixes(DecodeState& s) {
  DECODE_DATA& r = s.record;
  const std::uint32_t mnemonic = EntryMnemonic(r.entry);
  if ((mnemonic == kMnemonicXsave || mnemonic == kMnemonicXrstor) &&
      ((r.prefixFlags & kPrefixFlagOperandSize) || r.repeatPrefix != 0)) {
    r.error = kDecodeErrorPrefix;
  }
}

void CheckLock(DecodeState& s) {
  DECODE_DATA& r = s.record;
  if (r.repeatPrefix != kLock) return;
  // Lock needs a lockable entry with a memory operand; otherwise the length is cut back to the end
  // of the opcode.
  if (!(r.entry & kEntryLockable) || !(r.instructionFlags & kInstructionFlagMemory)) {
    r.error = kDecodeErrorLock;
    r.length = r.modrmPosition;
  }
}

void CheckLength(DecodeState& s) {
  // Operand bytes can push the length past 15 even after the prefix check passed.
  if (s.record.length > kMaxInstructionLength) {
    s.record.error = kDecodeErrorTooLong;
    s.record.length = kMaxInstructionLength;
  }
}

}  // namespace
}  // namespace ia32

int DecodeIa32(DECODE_DATA& record, int mode_bits, Address address, const std::uint8_t* bytes,
               std::uint32_t options) {
  using namespace ia32;
  // The same normalization as the engine, so that direct callers get 32-bit decoding for any other
  // mode value.
  if (mode_bits != 16 && mode_bits != 64) mode_bits = 32;
  DecodeState s{record, bytes};
  ClearRecord(record, mode_bits, address, bytes, options);  // 1
  ScanPrefixes(s);                                          // 2
  TakeRex(s);                                               // 3
  MarkOpcodeStart(s);                                       // 4
  if (!CheckPrefixLength(s)) return record.length;          // 5
  ReadEscape(s);                                            // 6
  SetSizes(s);                                              // 7
  LookupOpcode(s);                                          // 8
  record.modrmPosition = static_cast<std::uint8_t>(s.position);  // 9
  // The length starts at the end of the opcode, so a decode that errors in step 8 ends there.
  record.length = record.modrmPosition;
  ApplyDefault64(s);                                        // 10
  if (record.error == kDecodeErrorNone) {
    if (!SplitModrm(s)) return record.length;               // 11
    DecodeOperands(s);                                      // 12
    CheckXsavePrefixes(s);                                  // 13
    CheckLock(s);                                           // 14
    // A vector prefix error is reported only when no later step has already set one.
    if (s.vectorError != 0 && record.error == kDecodeErrorNone) record.error = s.vectorError;
  }
  CheckLength(s);                                           // 15
  return record.length;
}

}  // namespace kv
