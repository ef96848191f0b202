// The building of the vector-instruction tables from the text of
// simd_rows_source.h at compile time (see simd_rows.h for the rows). Only
// simd_rows.cpp includes this header: it costs seconds of compile time, and
// everything else reads the compiled rows through simd_rows.h.
//
// One row is one instruction form: the encodings it exists in (legacy, VEX,
// EVEX, XOP), its map, opcode and mandatory prefixes, the conditions on W, the
// vector length and the ModRM fields, its mnemonic and its operand methods in
// text order. The legacy form of a row leaves out its VEX.vvvv operands and
// takes the mnemonic without the leading 'v'. The rows of one (encoding, map,
// opcode) key stand together in kSimdRowOrder, in source order; a decode
// tries them in that order and takes the first that matches.
//
// An entry made from a row carries bit 31 (kEntrySimdRow) and the row number
// in its form field (bits 14-21) and bits 28-30, so the operand step reads the
// row's methods instead of the operand-form table. Any error in the source
// text (an unknown method or mnemonic, a bad field) stops the compilation.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>

#include "decode/decode_data.h"
#include "decode/names_table.h"
#include "decode/operand_tables.h"
#include "decode/simd_rows.h"
#include "decode/simd_rows_source.h"

namespace kv::opcode {

// Maps each method name used in the source text to its operand kind and size code. A row stores a
// method as its index here, packed into a uint8_t, and index 0 ("-") is kKindNone. FindMethod
// takes the first entry whose name is equal, so a repeated name would never be reached. The vvvv
// kinds, kKindVexReg and kKindMaskVvvv (Hx, Ho, By, KH), are the ones ParseLine drops from a
// legacy form.
inline constexpr VectorMethod kVectorMethods[] = {
    {"-", kKindNone, kSizeNone},
    {"Vx", kKindSseReg, kSizeVector},   {"Hx", kKindVexReg, kSizeVector},   {"Wx", kKindSseRmMem, kSizeVector},
    {"Ux", kKindSseRm, kSizeVector},    {"Lx", kKindImmReg, kSizeVector},   {"Mx", kKindMem, kSizeVector},
    {"Vo", kKindSseReg, kSizeOword},    {"Ho", kKindVexReg, kSizeOword},    {"Wo", kKindSseRmMem, kSizeOword},
    {"Uo", kKindSseRm, kSizeOword},     {"Lo", kKindImmReg, kSizeOword},    {"Mo", kKindMem, kSizeOword},
    {"Vh", kKindSseReg, kSizeHalfVector}, {"Wh", kKindSseRmMem, kSizeHalfVector},
    {"Wf", kKindSseRmMem, kSizeQuarterVector}, {"We", kKindSseRmMem, kSizeEighthVector},
    {"Wdup", kKindSseRmMem, kSizeDupVector},
    {"Wss", kKindSseRmMem, kSizeSingle}, {"Wd", kKindSseRmMem, kSizeDword}, {"Wq", kKindSseRmMem, kSizeQword},
    {"Ww", kKindSseRmMem, kSizeWord},   {"Wb", kKindSseRmMem, kSizeByte},   {"Wsd", kKindSseRmMem, kSizeScalarByW},
    {"Wqq", kKindSseRmMem, kSizeYmm},   {"Mqq", kKindMem, kSizeYmm},        {"Uq", kKindSseRm, kSizeQword},
    {"Mvd", kKindVsib, kSizeVsibDword}, {"Mvq", kKindVsib, kSizeVsibQword},
    {"KG", kKindMaskReg, kSizeNone},    {"KH", kKindMaskVvvv, kSizeNone},   {"KU", kKindMaskRm, kSizeNone},
    {"KWw", kKindMaskRmMem, kSizeWord}, {"KWb", kKindMaskRmMem, kSizeByte},
    {"Ey", kKindRm, kSizeDwordOrQword}, {"Ed", kKindRm, kSizeDword},        {"Eb", kKindRm, kSizeByte},
    {"Ew", kKindRm, kSizeWord},         {"Ev", kKindRm, kSizeOperand},
    {"Edb", kKindRm, kSizeRegOrByte},   {"Edw", kKindRm, kSizeRegOrWord},
    {"Gy", kKindReg, kSizeDwordOrQword}, {"Gd", kKindReg, kSizeDword},      {"Gv", kKindReg, kSizeOperand},
    {"Gn", kKindReg, kSizeNative},      {"By", kKindVexReg, kSizeDwordOrQword},
    {"Ry", kKindRegRm, kSizeDwordOrQword}, {"Rd", kKindRegRm, kSizeDword},  {"Rv", kKindRegRm, kSizeOperand},
    {"Rn", kKindRegRm, kSizeNative},
    {"My", kKindMem, kSizeDwordOrQword}, {"Mv", kKindMem, kSizeOperand},    {"M", kKindMem, kSizeNone},
    {"Md", kKindMem, kSizeDword},       {"Mq", kKindMem, kSizeQword},       {"Mw", kKindMem, kSizeWord},
    {"Mb", kKindMem, kSizeByte},        {"Mcx", kKindMem, kSizeDoubleOperand},
    {"Pq", kKindMmxReg, kSizeQword},    {"Qq", kKindMmxRmMem, kSizeQword},  {"Qd", kKindMmxRmMem, kSizeDword},
    {"Nq", kKindMmxRm, kSizeQword},
    {"Ib", kKindImmPlain, kSizeByte},   {"Id", kKindImm, kSizeDword},
};
// FindMethod scans this many entries before it throws.
inline constexpr int kVectorMethodCount = static_cast<int>(std::size(kVectorMethods));

namespace simd_detail {

// A visitor gets this cursor by value. However far its copy reads, ForEachLine's own cursor stays
// at the line start, and NextLine then skips the whole line.
struct Cursor {
  std::string_view text;
  std::size_t at = 0;

  // Trailing blanks are not skipped first. A line that ends in spaces therefore gives one more,
  // empty, token, and ParseLine's mark loop stops on it.
  constexpr bool AtLineEnd() const { return at >= text.size() || text[at] == '\n'; }
  constexpr void SkipBlanks() {
    while (at < text.size() && text[at] == ' ') ++at;
  }
  // Runs of spaces count as one separator, so the aligned columns of the source (as in "L   0F")
  // parse like single spaces. At a line end this returns an empty view and does not step past
  // '\n'. A line that is cut short yields empty tokens, which ParseMap and ParseHexByte reject.
  constexpr std::string_view Token() {
    SkipBlanks();
    const std::size_t start = at;
    while (at < text.size() && text[at] != ' ' && text[at] != '\n') ++at;
    return text.substr(start, at - start);
  }
  constexpr void NextLine() {
    while (at < text.size() && text[at] != '\n') ++at;
    // Steps past the newline, if there is one. On an unterminated last line it stops at the end of
    // the text.
    if (at < text.size()) ++at;
  }
};

// Any line that is neither empty nor begins with '#' is a row, including one that starts with a
// space. Each source part opens with a newline, so its first line is empty and skipped.
constexpr bool IsRowLine(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] != '\n' && text[at] != '#';
}

// Accepts only upper-case hex digits, so 'a' throws. A throw reached in a constant evaluation
// makes that evaluation fail, and this is how every parse error here stops compilation.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw "bad hex digit in the vector table";
}

// Takes exactly two digits: "1E" gives 1 * 16 + 14 = 30. "E" or "01E" throws.
constexpr std::uint8_t ParseHexByte(std::string_view token) {
  if (token.size() != 2) throw "bad opcode in the vector table";
  return static_cast<std::uint8_t>(HexDigit(token[0]) * 16 + HexDigit(token[1]));
}

// Each letter sets the bit of its family: "LVE" gives 1 | 2 | 4 = 7. An empty token gives 0 and
// does not throw.
constexpr std::uint8_t ParseFamilies(std::string_view token) {
  std::uint8_t families = 0;
  for (char c : token) {
    switch (c) {
      case 'L': families |= 1u << kFamilyLegacy; break;
      case 'V': families |= 1u << kFamilyVex; break;
      case 'E': families |= 1u << kFamilyEvex; break;
      case 'X': families |= 1u << kFamilyXop; break;
      default: throw "bad encoding letter in the vector table";
    }
  }
  return families;
}

// Map numbers run from 1 to 6 and match SimdRow::map. The text "0F" is map 1, not zero.
constexpr std::uint8_t ParseMap(std::string_view token) {
  if (token == "0F") return 1;
  if (token == "38") return 2;
  if (token == "3A") return 3;
  if (token == "X8") return 4;
  if (token == "X9") return 5;
  if (token == "XA") return 6;
  throw "bad map in the vector table";
}

// Bit p of the mask stands for prefix p (NP 1, 66 2, F3 4, F2 8). "*" sets all four, 0xF, and
// "NP+66+F2" gives 1 | 2 | 8 = 11. An empty part, as in "66++F2", throws.
constexpr std::uint8_t ParsePrefixes(std::string_view token) {
  if (token == "*") return 0xF;
  std::uint8_t mask = 0;
  while (!token.empty()) {
    const std::size_t plus = token.find('+');
    const std::string_view part = token.substr(0, plus);
    if (part == "NP") mask |= 1;
    else if (part == "66") mask |= 2;
    else if (part == "F3") mask |= 4;
    else if (part == "F2") mask |= 8;
    else throw "bad prefix in the vector table";
    if (plus == std::string_view::npos) break;
    token.remove_prefix(plus + 1);
  }
  return mask;
}

constexpr std::uint8_t FindMethod(std::string_view name) {
  for (int i = 0; i < kVectorMethodCount; ++i) {
    if (kVectorMethods[i].name == name) return static_cast<std::uint8_t>(i);
  }
  throw "unknown method in the vector table";
}

constexpr bool IsVvvvKind(std::uint8_t kind) { return kind == kKindVexReg || kind == kKindMaskVvvv; }

// A mnemonic that is not in the names table stops compilation here, so the row table and the names
// table must be changed together.
constexpr std::uint16_t NameIndex(std::string_view name) {
  const int index = names_detail::FindMnemonic(name);
  if (index < 0) throw "mnemonic of the vector table missing from the names table";
  return static_cast<std::uint16_t>(index);
}

// Puts 'v' in front of the name in a 40-byte buffer: "addps" looks up "vaddps". Names of up to 39
// characters fit.
constexpr std::uint16_t VectorName(std::string_view name, bool add_v) {
  if (!add_v) return NameIndex(name);
  char text[40] = {'v'};
  if (name.size() + 1 > sizeof(text)) throw "name too long";
  for (std::size_t i = 0; i < name.size(); ++i) text[i + 1] = name[i];
  return NameIndex(std::string_view(text, name.size() + 1));
}

// Parses the row line at cursor; variant 0 or 1 picks the W0 or W1 name of a
// pair. Returns the number of rows the line makes (1, or 2 for a pair).
constexpr int ParseLine(Cursor cursor, int variant, SimdRow* row) {
  // Value-initialised, so every condition starts at 0 (any) and the counts, flags, broadcast and
  // both mnemonics start at 0.
  SimdRow r{};
  // The four leading fields come in fixed order: encodings, map, opcode, prefixes.
  r.families = ParseFamilies(cursor.Token());
  r.map = ParseMap(cursor.Token());
  r.opcode = ParseHexByte(cursor.Token());
  r.prefixes = ParsePrefixes(cursor.Token());
  const std::string_view names = cursor.Token();
  const std::size_t slash = names.find('/');
  // A slash in the name makes a W pair. For "movd/movq", variant 0 takes "movd" with w = 1 (W0)
  // and variant 1 takes "movq" with w = 2 (W1). A W0 or W1 mark parsed later overrides this w.
  const int rows = slash == std::string_view::npos ? 1 : 2;
  const std::string_view name = rows == 1 ? names : variant == 0 ? names.substr(0, slash) : names.substr(slash + 1);
  if (rows == 2) r.w = static_cast<std::uint8_t>(1 + variant);

  // "-" leaves vectorCount at 0, so the row has no operands in either form.
  std::string_view operands = cursor.Token();
  if (operands != "-") {
    int count = 0;
    while (!operands.empty()) {
      const std::size_t comma = operands.find(',');
      // The check runs before each write, so a fifth operand throws instead of writing past the
      // four slots.
      if (count == 4) throw "more than four operands in the vector table";
      const std::uint8_t method = FindMethod(operands.substr(0, comma));
      r.vectorMethods[count++] = method;
      if (comma == std::string_view::npos) break;
      operands.remove_prefix(comma + 1);
    }
    r.vectorCount = static_cast<std::uint8_t>(count);
  }
  // The legacy list is the vector list in the same order minus the vvvv kinds. "Vx,Hx,Wx" gives
  // vector {Vx,Hx,Wx}, legacy {Vx,Wx} and kRowUsesVvvv. This runs for every line, so a line
  // without L still gets a legacyCount.
  for (int i = 0; i < r.vectorCount; ++i) {
    const std::uint8_t method = r.vectorMethods[i];
    if (IsVvvvKind(kVectorMethods[method].kind)) {
      r.flags |= kRowUsesVvvv;
    } else {
      r.legacyMethods[r.legacyCount++] = method;
    }
  }

  // Marks may come in any order. A later mark of the same field (W, L, mod, reg, rm, broadcast)
  // overwrites an earlier one.
  while (!cursor.AtLineEnd()) {
    const std::string_view mark = cursor.Token();
    if (mark.empty()) break;
    if (mark == "W0") r.w = 1;
    else if (mark == "W1") r.w = 2;
    else if (mark == "L0") r.l = 1;
    else if (mark == "L1") r.l = 2;
    else if (mark == "L2") r.l = 3;
    else if (mark == "mem") r.mod = 1;
    else if (mark == "reg") r.mod = 2;
    else if (mark.size() == 2 && mark[0] == '/') r.reg = static_cast<std::uint8_t>(1 + HexDigit(mark[1]));
    else if (mark.size() == 3 && mark[0] == 'r' && mark[1] == 'm') r.rm = static_cast<std::uint8_t>(1 + HexDigit(mark[2]));
    else if (mark == "sz") r.flags |= kRowShowSize;
    else if (mark == "lk") r.flags |= kRowLockable;
    else if (mark == "o64") r.flags |= kRowOnly64;
    else if (mark == "i64") r.flags |= kRowNot64;
    else if (mark == "nm") r.flags |= kRowNoModrm;
    else if (mark == "str") r.flags |= kRowString;
    else if (mark == "er") r.flags |= kRowRounding;
    else if (mark == "sae") r.flags |= kRowSae;
    else if (mark == "b4") r.broadcast = 4;
    else if (mark == "b8") r.broadcast = 8;
    else if (mark == "bw") r.broadcast = kBroadcastByW;
    else throw "unknown mark in the vector table";
  }

  // Only W pairs get kRowWIsGprSize. The flag needs an operand of a general-register or memory
  // kind sized kSizeDwordOrQword (Ey, Gy, Ry, By, My), as in pinsrd/pinsrq Vo,Ho,Ey,Ib.
  if (rows == 2) {
    for (int i = 0; i < r.vectorCount; ++i) {
      const VectorMethod& method = kVectorMethods[r.vectorMethods[i]];
      const bool gpr = method.kind == kKindRm || method.kind == kKindReg || method.kind == kKindRegRm ||
                       method.kind == kKindVexReg || method.kind == kKindMem;
      if (gpr && method.sizeCode == kSizeDwordOrQword) r.flags |= kRowWIsGprSize;
    }
  }
  // A line with L takes its name for the legacy form and that name with 'v' for the vector forms
  // ("addps" becomes "vaddps"). A line without L leaves legacyMnemonic at 0 and takes its name
  // unchanged for the vector forms.
  const bool legacy = (r.families & (1u << kFamilyLegacy)) != 0;
  if (legacy) r.legacyMnemonic = NameIndex(name);
  if (r.families & ~(1u << kFamilyLegacy)) r.vectorMnemonic = VectorName(name, legacy);
  // With a null row pointer only the row count is returned.
  if (row != nullptr) *row = r;
  return rows;
}

template <typename Visit>
constexpr void ForEachLine(std::string_view text, Visit visit) {
  Cursor cursor{text};
  while (cursor.at < text.size()) {
    if (IsRowLine(text, cursor.at)) visit(cursor);
    cursor.NextLine();
  }
}

// Skips the four leading fields and counts the name token: 2 if it has a slash, else 1. kPartRows
// sizes its array by this count and writes next and next + 1, so the rule must agree with
// ParseLine's.
constexpr int CountRows(std::string_view text) {
  int count = 0;
  ForEachLine(text, [&](Cursor cursor) {
    for (int field = 0; field < 4; ++field) cursor.Token();
    count += cursor.Token().find('/') == std::string_view::npos ? 1 : 2;
  });
  return count;
}

}  // namespace simd_detail

namespace simd_detail {

inline constexpr int kSourceCount = static_cast<int>(std::size(kSimdSources));

// Each part has its own constant evaluation, for its count and for its rows.
template <int Part>
inline constexpr int kPartRowCount = CountRows(kSimdSources[Part]);

// A pair line is parsed twice, for variant 0 and then variant 1, so its W0 and W1 rows stand next
// to each other.
template <int Part>
inline constexpr auto kPartRows = [] {
  std::array<SimdRow, kPartRowCount<Part>> rows{};
  int next = 0;
  ForEachLine(kSimdSources[Part], [&](Cursor cursor) {
    const int made = ParseLine(cursor, 0, &rows[next]);
    if (made == 2) ParseLine(cursor, 1, &rows[next + 1]);
    next += made;
  });
  return rows;
}();

template <int... Parts>
constexpr int SumRowCounts(std::integer_sequence<int, Parts...>) {
  return (kPartRowCount<Parts> + ...);
}

// Appends the parts in index order, so row numbers follow the source text read from kSimdSource0
// to kSimdSource7.
template <std::size_t N, int... Parts>
constexpr std::array<SimdRow, N> JoinParts(std::integer_sequence<int, Parts...>) {
  std::array<SimdRow, N> rows{};
  std::size_t next = 0;
  const auto append = [&](const auto& part) {
    for (const SimdRow& row : part) rows[next++] = row;
  };
  (append(kPartRows<Parts>), ...);
  return rows;
}

}  // namespace simd_detail

inline constexpr int kSimdRowCount =
    simd_detail::SumRowCounts(std::make_integer_sequence<int, simd_detail::kSourceCount>{});
// A row number is split between the 8 low bits in the entry's form field and 3 high bits at
// kEntryRowHighShift. Row 300 (0x12C) stores 0x2C in the form field and 1 at bit 28.
static_assert(kSimdRowCount < (1 << 11), "row numbers exceed the entry's form bits");

inline constexpr auto kSimdRows = simd_detail::JoinParts<static_cast<std::size_t>(kSimdRowCount)>(
    std::make_integer_sequence<int, simd_detail::kSourceCount>{});

// Row keys: family, map and opcode.
constexpr int SimdKey(int family, int map, int opcode) { return (family * kSimdMapCount + map) * 256 + opcode; }
// 4 families * 8 maps * 256 opcodes = 8192 keys. VEX, map 2 (0F 38), opcode 18 gives (1 * 8 + 2) *
// 256 + 0x18 = 2584.
inline constexpr int kSimdKeyCount = kFamilyCount * kSimdMapCount * 256;

// One position per row and family: an "LVE" row takes three, one in each of its three keys.
inline constexpr int kSimdOrderCount = [] {
  int count = 0;
  for (const SimdRow& row : kSimdRows) count += std::popcount(static_cast<unsigned>(row.families));
  return count;
}();

// (key << 16 | row number) for every row and family, ordered by key and,
// within a key, by source order.
inline constexpr auto kSimdKeyedRows = [] {
  // A key is below 8192 and a row number below 2048, so both fit their 16-bit halves.
  std::array<std::uint32_t, kSimdOrderCount> keyed{};
  int next = 0;
  for (int i = 0; i < kSimdRowCount; ++i) {
    for (int family = 0; family < kFamilyCount; ++family) {
      if (kSimdRows[i].families & (1u << family)) {
        keyed[next++] = static_cast<std::uint32_t>(SimdKey(family, kSimdRows[i].map, kSimdRows[i].opcode)) << 16 |
                        static_cast<std::uint32_t>(i);
      }
    }
  }
  // Sorting the packed values orders them by key and, within one key, by row number, which is
  // source order. A key's rows may therefore be scattered through the text and split across parts.
  std::sort(keyed.begin(), keyed.end());
  return keyed;
}();

// The row numbers in key order.
inline constexpr auto kSimdRowOrder = [] {
  std::array<std::uint16_t, kSimdOrderCount> order{};
  // Keeps only the row number (the low 16 bits).
  for (int i = 0; i < kSimdOrderCount; ++i) order[i] = static_cast<std::uint16_t>(kSimdKeyedRows[i] & 0xFFFF);
  return order;
}();

// The first position in kSimdRowOrder of every key (and one past the last).
inline constexpr auto kSimdKeyStart = [] {
  // start[key] is the first position whose key is not below key, so the rows of key k are
  // positions start[k] up to start[k + 1]. A key with no rows has two equal bounds, and
  // start[kSimdKeyCount] equals kSimdOrderCount. Positions are stored as uint16_t.
  std::array<std::uint16_t, kSimdKeyCount + 1> start{};
  int position = 0;
  for (int key = 0; key <= kSimdKeyCount; ++key) {
    while (position < kSimdOrderCount && static_cast<int>(kSimdKeyedRows[position] >> 16) < key) ++position;
    start[key] = static_cast<std::uint16_t>(position);
  }
  return start;
}();

// The entry a row makes for an encoding family.
constexpr std::uint32_t MakeSimdEntry(int row_number, int family) {
  const SimdRow& row = kSimdRows[row_number];
  const bool legacy = family == kFamilyLegacy;
  const std::uint32_t mnemonic = legacy ? row.legacyMnemonic : row.vectorMnemonic;
  const std::uint32_t count = legacy ? row.legacyCount : row.vectorCount;
  // If a row has both flags, o64 wins over i64.
  const std::uint32_t valid = (row.flags & kRowOnly64) ? kEntryValid64 : (row.flags & kRowNot64) ? kEntryValid32 : kEntryValidAll;
  // The legacy family takes the legacy mnemonic and count, and every other family takes the vector
  // ones. EntrySimdRow rebuilds the row number from the form field and bits 28-30.
  return mnemonic | (count << kEntryCountShift) | ((static_cast<std::uint32_t>(row_number) & 0xFF) << kEntryFormShift) |
         valid | ((row.flags & kRowShowSize) ? kEntryShowSize : 0u) | ((row.flags & kRowLockable) ? kEntryLockable : 0u) |
         ((static_cast<std::uint32_t>(row_number) >> 8) << kEntryRowHighShift) | kEntrySimdRow;
}

}  // namespace kv::opcode
