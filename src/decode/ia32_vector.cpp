// The table walk of the vector encodings: the mandatory-prefix, 0F 38 and
// 0F 3A cells of the two-byte map, and the VEX (C4, C5), EVEX (62) and XOP (8F)
// prefixes.
//
// Every form is a row of simd_rows.h, found by encoding, map, opcode, the
// mandatory prefix (66/F3/F2 before a legacy opcode, pp inside a prefix), W
// and the vector length, and the ModRM byte. A prefix fills the record's vex
// fields and, in 64-bit mode, the REX bits it carries (so the operand step
// extends registers the same way for every encoding); the EVEX register bits
// beyond REX go into the decode state. Errors of the prefix (6: it follows
// 66, F2, F3, F0 or REX; 7: vvvv is not 1111 where no operand uses it) are
// kept in the state and set after the operands, so the length stays right.
#include <cstdint>

#include "decode/ia32_decode_state.h"
#include "decode/opcode_entry.h"
#include "decode/simd_rows.h"

namespace kv::ia32 {
namespace {

using namespace opcode;

std::uint8_t MapBase(int map) {
  switch (map) {
    case 1: return kMap0F;
    case 2: return kMap0F38;
    case 3: return kMap0F3A;
    case 4: return kMapXop8;
    case 5: return kMapXop9;
    case 6: return kMapXopA;
    default: return kMap0F;
  }
}

std::uint32_t EntryOfRow(DecodeState& s, const SimdQuery& query) {
  DECODE_DATA& r = s.record;
  const int row_number = FindSimdRow(query);
  if (row_number < 0) {
    r.prefixFlags |= kPrefixFlagModrm;
    return kUd;
  }
  const SimdRow& row = kSimdRowTable[row_number];
  if (!(row.flags & kRowNoModrm)) r.prefixFlags |= kPrefixFlagModrm;
  if (row.flags & kRowString) r.instructionFlags |= kInstructionFlagString;
  if (s.family != kFamilyLegacy) {
    if (!(row.flags & kRowUsesVvvv) && (s.vvvv & 15) != 0 && s.vectorError == 0) {
      s.vectorError = kDecodeErrorVexOperand;
    }
    // EVEX.b on a register form: rounding or suppressed exceptions at the full
    // vector length instead of a broadcast.
    if (s.family == kFamilyEvex && s.evexB && (query.modrm >> 6) == 3) {
      if (row.flags & (kRowRounding | kRowSae)) {
        const std::uint8_t decoration = (row.flags & kRowRounding) ? kVexDecorationRounding : kVexDecorationSae;
        r.vex[1] = static_cast<std::uint8_t>(r.vex[1] | (decoration << kVexDecorationShift));
        s.vectorLength = 2;
      }
    }
  }
  return SimdEntry(row_number, s.family);
}

}  // namespace

std::uint32_t LookupLegacyVectorRow(DecodeState& s, std::uint32_t entry) {
  DECODE_DATA& r = s.record;
  const std::uint32_t code = EntryMnemonic(entry);
  const int map = code == kCodeSseMap ? 1 : code == kCodeMap0F38 ? 2 : 3;
  if (map != 1) {
    if (s.position >= kMaxInstructionLength) return kUd;
    r.opcode = s.Byte(s.position);
    ++s.position;
  }
  s.family = kFamilyLegacy;
  s.w = s.RexW();
  const SimdQuery query{kFamilyLegacy, map, r.opcode, r.map & 3, s.w, 0, s.Is64(), s.Byte(s.position)};
  return EntryOfRow(s, query);
}

bool IsVectorPrefix(const DecodeState& s) {
  const std::uint8_t next = s.Byte(s.position);
  switch (s.record.opcode) {
    case 0xC4:
    case 0xC5:
    case 0x62:
      return s.Is64() || next >= 0xC0;
    case 0x8F:
      return (next & 0x1F) >= 8;
    default:
      return false;
  }
}

std::uint32_t DecodeVectorPrefix(DecodeState& s) {
  DECODE_DATA& r = s.record;
  if ((r.rex != 0 || (r.prefixFlags & kPrefixFlagOperandSize) || r.repeatPrefix != 0)) {
    s.vectorError = kDecodeErrorVexPrefix;
  }
  int map = 0, pp = 0, w = 0, length = 0, vvvv = 0;
  int rex_r = 0, rex_x = 0, rex_b = 0, high_r = 0, high_v = 0;
  std::uint8_t evex = 0;
  const int at = s.position;
  switch (r.opcode) {
    case 0xC5: {
      const std::uint8_t b1 = s.Byte(at);
      s.position += 1;
      s.family = kFamilyVex;
      rex_r = !(b1 & 0x80);
      vvvv = (~b1 >> 3) & 15;
      length = (b1 >> 2) & 1;
      pp = b1 & 3;
      map = 1;
      break;
    }
    case 0x62: {
      const std::uint8_t p0 = s.Byte(at);
      const std::uint8_t p1 = s.Byte(at + 1);
      const std::uint8_t p2 = s.Byte(at + 2);
      s.position += 3;
      s.family = kFamilyEvex;
      rex_r = !(p0 & 0x80);
      rex_x = !(p0 & 0x40);
      rex_b = !(p0 & 0x20);
      high_r = !(p0 & 0x10);
      map = (p0 & 0x08) ? 0 : p0 & 7;
      if (map > 3) map = 0;
      w = p1 >> 7;
      vvvv = (~p1 >> 3) & 15;
      pp = p1 & 3;
      if (!(p1 & 0x04)) map = 0;
      length = (p2 >> 5) & 3;
      high_v = !(p2 & 0x08);
      s.evexB = (p2 & 0x10) != 0;
      evex = static_cast<std::uint8_t>((p2 & 7) | ((p2 & 0x80) ? kVexZeroing : 0) | (s.evexB ? kVexBroadcast : 0));
      break;
    }
    default: {  // C4 (VEX) and 8F (XOP) share the layout
      const std::uint8_t b1 = s.Byte(at);
      const std::uint8_t b2 = s.Byte(at + 1);
      s.position += 2;
      s.family = r.opcode == 0x8F ? kFamilyXop : kFamilyVex;
      rex_r = !(b1 & 0x80);
      rex_x = !(b1 & 0x40);
      rex_b = !(b1 & 0x20);
      const int select = b1 & 0x1F;
      if (s.family == kFamilyVex) map = select >= 1 && select <= 3 ? select : 0;
      else map = select >= 8 && select <= 10 ? select - 4 : 0;
      w = b2 >> 7;
      vvvv = (~b2 >> 3) & 15;
      length = (b2 >> 2) & 1;
      pp = b2 & 3;
      break;
    }
  }
  if (!s.Is64()) {
    // Outside 64-bit code the inverted register bits are ignored.
    rex_r = rex_x = rex_b = high_r = high_v = 0;
    vvvv &= 7;
  }
  r.instructionFlags |= s.family == kFamilyXop ? kInstructionFlagXop : kInstructionFlagVex;
  if (s.family == kFamilyEvex) r.instructionFlags |= kInstructionFlagEvex;
  if (s.Is64()) r.rex = static_cast<std::uint8_t>(0x40 | (w << 3) | (rex_r << 2) | (rex_x << 1) | rex_b);
  s.w = w;
  s.vectorLength = length;
  s.regHigh = 16 * high_r;
  s.rmHigh = s.family == kFamilyEvex ? 16 * rex_x : 0;
  s.indexHigh = 16 * high_v;
  s.vvvv = vvvv + 16 * high_v;
  r.vex[0] = static_cast<std::uint8_t>((s.vvvv & 31) | (length << kVexLengthShift) | (w ? kVexW : 0));
  r.vex[1] = evex;
  r.map = static_cast<std::uint8_t>(MapBase(map) + pp);

  if (s.position >= kMaxInstructionLength) {
    // Too long already: the invalid entry with its ModRM ends past 15 bytes.
    s.position = kMaxInstructionLength;
    r.prefixFlags |= kPrefixFlagModrm;
    return kUd;
  }
  r.opcode = s.Byte(s.position);
  ++s.position;
  if (map == 0) {
    r.prefixFlags |= kPrefixFlagModrm;
    return kUd;
  }
  const SimdQuery query{s.family, map, r.opcode, pp, w, length, s.Is64(), s.Byte(s.position)};
  return EntryOfRow(s, query);
}

}  // namespace kv::ia32
