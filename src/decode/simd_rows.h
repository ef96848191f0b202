// The vector and mandatory-prefix instruction tables: their rows and the
// lookup of a row by encoding, map, opcode, prefix, W, vector length and ModRM.
//
// One row is one instruction form: the encodings it exists in (legacy, VEX,
// EVEX, XOP), its map, opcode and mandatory prefixes, the conditions on W, the
// vector length and the ModRM fields, its mnemonic and its operand methods in
// text order. The legacy form of a row leaves out its VEX.vvvv operands and
// takes the mnemonic without the leading 'v'. The rows are compiled from the
// text table of simd_rows_source.h (simd_rows_build.h); the rows of one
// (encoding, map, opcode) key are tried in source order, the first match wins.
//
// An entry made from a row carries bit 31 (kEntrySimdRow) and the row number
// in its form field (bits 14-21) and bits 28-30, so the operand step reads the
// row's methods instead of the operand-form table.
#pragma once

#include <cstdint>
#include <string_view>

#include "decode/decode_data.h"
#include "decode/operand_tables.h"

namespace kv::opcode {

// Encoding families, the first part of a row key.
enum SimdFamily : std::uint8_t { kFamilyLegacy, kFamilyVex, kFamilyEvex, kFamilyXop, kFamilyCount };

// Maps of a row key: 1 0F, 2 0F 38, 3 0F 3A, 4-6 the XOP maps 8, 9 and A.
inline constexpr int kSimdMapCount = 8;

// Entry bits of a row entry (bits 28-31 are free in the map entries).
inline constexpr std::uint32_t kEntrySimdRow = 1u << 31;
inline constexpr int kEntryRowHighShift = 28;

// A method of the vector rows: the name used in the source text, the kind and
// the size code.
struct VectorMethod {
  std::string_view name;
  std::uint8_t kind;
  std::uint8_t sizeCode;
};

// Row flags.
inline constexpr std::uint16_t kRowShowSize = 0x01;
inline constexpr std::uint16_t kRowLockable = 0x02;
inline constexpr std::uint16_t kRowOnly64 = 0x04;
inline constexpr std::uint16_t kRowNot64 = 0x08;
inline constexpr std::uint16_t kRowNoModrm = 0x10;
inline constexpr std::uint16_t kRowRounding = 0x20;   // EVEX.b on a register form selects rounding
inline constexpr std::uint16_t kRowSae = 0x40;        // EVEX.b on a register form suppresses exceptions
inline constexpr std::uint16_t kRowUsesVvvv = 0x80;   // an operand comes from vvvv
// W picks a 32- or 64-bit general register (movd/movq, pinsrd/pinsrq...):
// outside 64-bit code W1 reads as W0.
inline constexpr std::uint16_t kRowWIsGprSize = 0x100;
// A string instruction: its repeat prefix is shown (PadLock's rep xsha1...).
inline constexpr std::uint16_t kRowString = 0x200;

// Broadcast element sizes (SimdRow::broadcast).
inline constexpr std::uint8_t kBroadcastByW = 0xFF;

struct SimdRow {
  std::uint8_t families;   // bit (1 << SimdFamily)
  std::uint8_t map;        // 1-6, see kSimdMapCount
  std::uint8_t opcode;
  std::uint8_t prefixes;   // bit p for the mandatory prefix p (0 none, 1 66, 2 F3, 3 F2)
  std::uint8_t w;          // 0 any, 1 W0, 2 W1
  std::uint8_t l;          // 0 any, else 1 + vector length field
  std::uint8_t mod;        // 0 any, 1 memory, 2 register
  std::uint8_t reg;        // 0 any, else 1 + ModRM.reg
  std::uint8_t rm;         // 0 any, else 1 + ModRM.rm
  std::uint16_t flags;     // kRow*
  std::uint8_t broadcast;  // 0 none, 4, 8 or kBroadcastByW
  std::uint8_t legacyCount;
  std::uint8_t vectorCount;
  std::uint8_t legacyMethods[4];  // rows of kVectorMethods
  std::uint8_t vectorMethods[4];
  std::uint16_t legacyMnemonic;
  std::uint16_t vectorMnemonic;
};

// OPERAND_DATA::method of an operand decoded by a vector row: this base plus
// the row of kVectorMethodTable (the operand-method table ends below 128).
inline constexpr int kVectorMethodCodeBase = 128;

// The vector methods, indexed by SimdRow::legacyMethods / vectorMethods.
extern const VectorMethod* const kVectorMethodTable;
extern const int kVectorMethodTableCount;

// Every row, by row number.
extern const SimdRow* const kSimdRowTable;
extern const int kSimdRowTableCount;

// The match conditions of a lookup.
struct SimdQuery {
  int family;          // SimdFamily
  int map;             // 1-6
  int opcode;
  int prefix;          // 0 none, 1 66, 2 F3, 3 F2
  int w;               // 0 or 1
  int length;          // vector length field (0 for legacy)
  bool is64;           // 64-bit code
  std::uint8_t modrm;  // the byte after the opcode
};

// The number of the first row that matches, or -1.
int FindSimdRow(const SimdQuery& query);

// The entry a row makes for an encoding family.
std::uint32_t SimdEntry(int row_number, int family);

constexpr bool EntryIsSimdRow(std::uint32_t entry) { return (entry & kEntrySimdRow) != 0; }
constexpr int EntrySimdRow(std::uint32_t entry) {
  return static_cast<int>(EntryForm(entry) | (((entry >> kEntryRowHighShift) & 7u) << 8));
}

}  // namespace kv::opcode
