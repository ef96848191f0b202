// Builders of opcode-table entries, used by the constant tables.
//
// Op("add", F::Eb_Gb, kLk) makes the entry of a mnemonic: its names-table
// index (found at compile time, so a misspelt name does not compile), the
// operand count and form, the validity bits and the marks. Without kI64 or
// kO64 an entry is valid in every mode. The control builders make the
// entries that lead to other tables; their row or offset goes in the form
// field. Rows of the group table, the x87 table and the selection rules are
// named here so that the maps and the tables agree on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decode/decode_data.h"
#include "decode/names_table.h"
#include "decode/operand_tables.h"

namespace kv::opcode {

// What the entry fields must hold.
static_assert(kMnemonicCount <= static_cast<int>(kCodeGroup), "names run into the control codes");
static_assert(kOperandFormCount <= static_cast<int>(kEntryFormMask) + 1, "forms exceed the form field");

// Marks of an entry.
inline constexpr std::uint32_t kLk = kEntryLockable;
inline constexpr std::uint32_t kSz = kEntryShowSize;
inline constexpr std::uint32_t kD64 = kEntryDefault64;
inline constexpr std::uint32_t kF64 = kEntryForced64;
// Validity marks, turned into bits 22/23 by Op and never stored themselves.
inline constexpr std::uint32_t kI64 = 1u << 30;  // not valid in 64-bit mode
inline constexpr std::uint32_t kO64 = 1u << 31;  // valid only in 64-bit mode

consteval std::uint32_t Op(std::string_view name, F form = F::None, std::uint32_t marks = 0) {
  const std::uint32_t valid = (marks & kI64) ? kEntryValid32 : (marks & kO64) ? kEntryValid64 : kEntryValidAll;
  const std::uint32_t kept = marks & (kLk | kSz | kD64 | kF64);
  return MnemonicIndex(name) | (FormOperandCount(form) << kEntryCountShift) |
         (static_cast<std::uint32_t>(form) << kEntryFormShift) | valid | kept;
}

// An invalid opcode ("#UD"), valid in every mode. Prefix and escape bytes
// also hold it: they are only looked up when they follow a REX byte.
inline constexpr std::uint32_t kUd = kEntryValidAll;

// The mandatory-prefix cells of the 0F map and the 0F 38 and 0F 3A maps lead
// to the vector rows (simd_rows.h), which give the entry; the cells themselves
// carry no validity bit.
inline constexpr std::uint32_t kSse = kCodeSseMap;
inline constexpr std::uint32_t k0F38 = kCodeMap0F38;
inline constexpr std::uint32_t k0F3A = kCodeMap0F3A;

// Group rows. A split group has its memory row first and its register row
// right after it; row 17 is empty.
enum GroupRow : std::uint8_t {
  kGroup80, kGroup81, kGroup82, kGroup83, kGroup8F, kGroupC0, kGroupC1, kGroupC6, kGroupC7,
  kGroupD0, kGroupD1, kGroupD2, kGroupD3, kGroupF6, kGroupF7, kGroupFE, kGroup0FBA,
  kGroupEmpty,
  kGroupFF, kGroupFFRegister,
  kGroup0F00, kGroup0F00Register,
  kGroup0F01, kGroup0F01Register,
  kGroup0F18, kGroup0F18Register,
  kGroup0FAE, kGroup0FAERegister,
  kGroupRowCount,
};
static_assert(kGroupRowCount == 28 && kGroupEmpty == 17);

// x87 rows: memory and register rows of D8-DF, then the register sub-rows
// chosen by ModRM.rm.
enum X87Row : std::uint8_t {
  kX87D8, kX87D8Register, kX87D9, kX87D9Register, kX87DA, kX87DARegister, kX87DB, kX87DBRegister,
  kX87DC, kX87DCRegister, kX87DD, kX87DDRegister, kX87DE, kX87DERegister, kX87DF, kX87DFRegister,
  kX87D9D0, kX87D9E0, kX87D9E8, kX87D9F0, kX87D9F8, kX87DAE8, kX87DBE0, kX87DED8, kX87DFE0,
  kX87RowCount,
};
static_assert(kX87RowCount == 25);

// Selection rules: how a selection entry picks among its results.
enum SelectionRuleKind : std::uint8_t {
  kRuleOperandSize2,   // opsize 2 / otherwise
  kRuleOperandSize3,   // opsize 2 / 4 / 8
  kRuleMode64,         // 64-bit mode / otherwise
  kRuleNop,            // F3 / any REX / otherwise
  kRulePushf,          // pushf / pushfd / pushfq by mode and 66
  kRuleInterrupt,      // int, or a VxD service call with option 0x1
  kRuleAddressPrefix,  // 67 not seen / seen
  kRuleAddressSize3,   // address size 2 / 4 / 8
  kRuleRegisterList,   // the 0F 01 register list by ModRM.reg and rm
};

// Rows of the selection-rule table that map entries lead to.
enum SelectionRuleRow : std::uint8_t {
  kSelectPusha, kSelectPopa, kSelectArpl, kSelectIns, kSelectOuts, kSelectNop, kSelectCbw,
  kSelectCwd, kSelectPushf, kSelectPopf, kSelectMovs, kSelectCmps, kSelectStos, kSelectLods,
  kSelectScas, kSelectInt, kSelectIret, kSelectXlat, kSelectJcxz, kSelect0F01,
  kSelectionRuleCount,
};

static_assert(kGroupRowCount <= static_cast<int>(kEntryFormMask) + 1);
static_assert(kX87RowCount <= static_cast<int>(kEntryFormMask) + 1);
static_assert(kSelectionRuleCount <= static_cast<int>(kEntryFormMask) + 1);

constexpr std::uint32_t Group(GroupRow row, bool register_row_follows = false) {
  return kCodeGroup | ((register_row_follows ? 3u : 0u) << kEntryCountShift) |
         (static_cast<std::uint32_t>(row) << kEntryFormShift);
}
constexpr std::uint32_t X87(X87Row row) {
  return kCodeX87 | (static_cast<std::uint32_t>(row) << kEntryFormShift);
}
constexpr std::uint32_t Select(SelectionRuleRow row) {
  return kCodeSelection | (static_cast<std::uint32_t>(row) << kEntryFormShift);
}
// offset: of the first entry of the pair in the selection table.
constexpr std::uint32_t WaitPair(std::uint8_t offset) {
  return kCodeWaitPair | (static_cast<std::uint32_t>(offset) << kEntryFormShift);
}

// True when every cell holds an entry: an invalid opcode has its validity
// bits, so a 0 cell is one the table's initializer left out.
template <std::size_t N>
constexpr bool AllCellsFilled(const std::uint32_t (&cells)[N]) {
  for (std::uint32_t cell : cells) {
    if (cell == 0) return false;
  }
  return true;
}

}  // namespace kv::opcode
