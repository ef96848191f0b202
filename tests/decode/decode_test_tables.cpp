// The constant tables: the names table's size and order, the operand methods
// and forms, and the entries of every opcode table (each a known mnemonic
// with a form whose operand count it carries, or a control code leading to a
// row that exists).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decode/names_table.h"
#include "decode/opcode_groups.h"
#include "decode/opcode_maps.h"
#include "decode/opcode_selections.h"
#include "decode/operand_tables.h"
#include "decode/simd_rows.h"
#include "decode/three_dnow_table.h"

namespace kv {
namespace {

using namespace opcode;

TEST(NamesTable, HoldsItsNamesInTheirOrder) {
  ASSERT_EQ(kMnemonicCount, 1196);
  EXPECT_STREQ(MnemonicName(0), "#UD");
  EXPECT_STREQ(MnemonicName(1), "#3D");
  EXPECT_STREQ(MnemonicName(2), "#ICE1");

  // From index 3: ASCII order, except wrfsbase and wrgsbase just before wbinvd.
  std::vector<std::string_view> ordered;
  int wrfsbase = -1;
  int wrgsbase = -1;
  int wbinvd = -1;
  for (int i = 3; i < kMnemonicCount; ++i) {
    const std::string_view name = kMnemonicNames[i];
    if (name == "wrfsbase") wrfsbase = i;
    else if (name == "wrgsbase") wrgsbase = i;
    else ordered.push_back(name);
    if (name == "wbinvd") wbinvd = i;
  }
  EXPECT_EQ(wrfsbase, wbinvd - 2);
  EXPECT_EQ(wrgsbase, wbinvd - 1);
  for (std::size_t i = 1; i < ordered.size(); ++i) {
    EXPECT_LT(ordered[i - 1], ordered[i]) << "at " << ordered[i];  // strictly: no duplicates
  }
  for (int i = 0; i < kMnemonicCount; ++i) {
    const std::string_view name = kMnemonicNames[i];
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 16u) << name;  // the text reserves 16 characters for a mnemonic
  }
}

TEST(NamesTable, IndexesPastTheEndReadNotAvailable) {
  EXPECT_STREQ(MnemonicName(1195), "xsetbv");
  EXPECT_STREQ(MnemonicName(1196), "<n/a>");
  EXPECT_STREQ(MnemonicName(0x7FF), "<n/a>");
  EXPECT_STREQ(MnemonicName(0xFFFFFFFFu), "<n/a>");
  EXPECT_STREQ(MnemonicName(MnemonicIndex("wrfsbase")), "wrfsbase");
  EXPECT_STREQ(MnemonicName(MnemonicIndex("#ICE1")), "#ICE1");
  EXPECT_EQ(kMnemonicCall, MnemonicIndex("call"));
  EXPECT_STREQ(MnemonicName(kMnemonicPush), "push");
}

TEST(OperandTables, MethodsCoverEveryKindAndFormsAreDistinct) {
  std::set<int> kinds;
  std::set<std::pair<int, int>> methods;
  for (const OperandMethod& method : kOperandMethods) {
    EXPECT_LT(method.kind, kKindCount);
    kinds.insert(method.kind);
    EXPECT_TRUE(methods.insert({method.kind, method.sizeCode}).second)
        << "method repeated: kind " << int(method.kind) << " size " << int(method.sizeCode);
  }
  EXPECT_EQ(kinds.size(), static_cast<std::size_t>(kKindCount));
  EXPECT_EQ(MethodOf(101).kind, kKindNone);
  EXPECT_EQ(MethodOf(255).kind, kKindNone);

  std::set<std::vector<int>> forms;
  for (int form = 0; form < kOperandFormCount; ++form) {
    std::vector<int> row;
    bool ended = false;
    for (M method : kOperandForms[form]) {
      if (method == M::None) ended = true;
      else EXPECT_FALSE(ended) << "form " << form << " has a gap";
      row.push_back(static_cast<int>(method));
    }
    EXPECT_EQ(FormOperandCount(static_cast<F>(form)) == 0, form == 0) << "form " << form;
    EXPECT_TRUE(forms.insert(row).second) << "form " << form << " repeats another";
  }
}

// Checks one entry; where says which table cell it is.
void ExpectWellFormed(std::uint32_t entry, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(entry >> 28, 0u) << "bits 28-31 are not used";
  const std::uint32_t mnemonic = EntryMnemonic(entry);
  if (EntryIsControl(entry)) {
    switch (mnemonic) {
      case kCodeGroup:
        EXPECT_LT(EntryForm(entry) + (EntryCount(entry) == 3 ? 1 : 0), static_cast<std::uint32_t>(kGroupRowCount));
        EXPECT_NE(EntryForm(entry), static_cast<std::uint32_t>(kGroupEmpty));
        EXPECT_TRUE(EntryCount(entry) == 0 || EntryCount(entry) == 3);
        break;
      case kCodeX87:
        EXPECT_LT(EntryForm(entry), static_cast<std::uint32_t>(kX87RowCount));
        break;
      case kCodeSelection:
        EXPECT_LT(EntryForm(entry), static_cast<std::uint32_t>(kSelectionRuleCount));
        break;
      case kCodeWaitPair:
        EXPECT_LT(EntryForm(entry) + 1, static_cast<std::uint32_t>(kSelectionCount));
        break;
      default:  // the cells leading to the vector rows carry no validity bit
        EXPECT_EQ(entry & kEntryValidAll, 0u);
    }
    return;
  }
  EXPECT_STRNE(MnemonicName(mnemonic), "<n/a>");  // the table or the appended names
  EXPECT_NE(entry & kEntryValidAll, 0u);
  EXPECT_LT(EntryForm(entry), static_cast<std::uint32_t>(kOperandFormCount));
  EXPECT_EQ(EntryCount(entry), FormOperandCount(static_cast<F>(EntryForm(entry))));
  if (mnemonic == 0) {
    EXPECT_EQ(EntryCount(entry), 0u);
  }
}

TEST(OpcodeTables, EveryEntryIsWellFormed) {
  for (int i = 0; i < 256; ++i) {
    ExpectWellFormed(kOneByteMap[i], "one-byte " + std::to_string(i));
    ExpectWellFormed(kTwoByteMap[i], "two-byte " + std::to_string(i));
  }
  for (int row = 0; row < kGroupRowCount; ++row) {
    for (int i = 0; i < 8 && row != kGroupEmpty; ++i) {
      ExpectWellFormed(kGroupTable[row][i], "group " + std::to_string(row) + "/" + std::to_string(i));
      EXPECT_NE(EntryMnemonic(kGroupTable[row][i]), kCodeGroup);
    }
  }
  for (int row = 0; row < kX87RowCount; ++row) {
    for (int i = 0; i < 8; ++i) {
      const std::uint32_t entry = kX87Table[row][i];
      ExpectWellFormed(entry, "x87 " + std::to_string(row) + "/" + std::to_string(i));
      // Sub-rows are reached from register rows only and lead nowhere further.
      if (EntryMnemonic(entry) == kCodeX87) {
        EXPECT_EQ(row % 2, 1);
        EXPECT_GE(EntryForm(entry), static_cast<std::uint32_t>(kX87D9D0));
      }
      if (row >= kX87D9D0) {
        EXPECT_NE(EntryMnemonic(entry), kCodeX87);
      }
    }
  }
  for (int i = 0; i < kSelectionCount; ++i) {
    ExpectWellFormed(kSelectionTable[i], "selection " + std::to_string(kSelectionBase + i));
    EXPECT_FALSE(EntryIsControl(kSelectionTable[i]));
  }
  // The escape rows of the x87 table: D8 + k leads to rows 2k and 2k + 1.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(EntryForm(kOneByteMap[0xD8 + k]), static_cast<std::uint32_t>(2 * k));
}

TEST(OpcodeTables, RegisterListAndSelectionRules) {
  std::set<std::pair<int, int>> seen;
  int records = 0;
  for (const RegisterListRecord& record : k0F01RegisterList) {
    if (record.opcode == 0xFF) break;
    ++records;
    EXPECT_EQ(record.opcode, 0x01);
    // The records of the table come first, then those of the added entries.
    if (records <= 18) {
      EXPECT_EQ(record.selection, kSelectionBase + kSel0F01 + records - 1);
    } else {
      EXPECT_EQ(record.selection, kSelectionExtraBase + records - 19);
      EXPECT_NE(EntryMnemonic(kSelectionExtra[record.selection - kSelectionExtraBase]), 0u);
    }
    EXPECT_TRUE(seen.insert({record.reg, record.rm}).second);
  }
  EXPECT_EQ(records, 18 + kSelectionExtraCount);
  const RegisterListRecord& end = k0F01RegisterList[records];
  EXPECT_EQ(end.opcode, 0xFF);
  EXPECT_EQ(EntryMnemonic(kSelectionTable[end.selection - kSelectionBase]), 0u);

  const std::vector<std::pair<SelectionRuleRow, std::vector<std::string>>> results = {
      {kSelectPusha, {"pusha", "pushad"}},   {kSelectArpl, {"movsxd", "arpl"}},
      {kSelectNop, {"pause", "xchg", "nop"}}, {kSelectPushf, {"pushf", "pushfd", "pushfq"}},
      {kSelectScas, {"scasw", "scasd", "scasq"}},
      {kSelectInt, {"int", "vxdcall", "vxdjmp", "vmmcall", "vmmjmp"}},
      {kSelectJcxz, {"jcxz", "jecxz", "jrcxz"}}, {kSelect0F01, {"vmcall", "vmlaunch"}},
  };
  for (const auto& [row, names] : results) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_STREQ(MnemonicName(EntryMnemonic(kSelectionTable[kSelectionRules[row].first + i])),
                   names[i].c_str());
    }
  }
  EXPECT_STREQ(MnemonicName(EntryMnemonic(kSelectionTable[kSelFnstswAx + 1])), "fstsw");
  EXPECT_STREQ(MnemonicName(EntryMnemonic(kSelectionTable[kSelPinsrd + 1])), "pinsrq");
}

TEST(OpcodeTables, ThreeDNowSuffixes) {
  int defined = 0;
  for (int suffix = 0; suffix < 256; ++suffix) {
    if (kThreeDNowTable[suffix] != kMnemonic3DNow) {
      ++defined;
      EXPECT_EQ(std::string_view(MnemonicName(kThreeDNowTable[suffix])).substr(0, 1), "p");
    }
  }
  EXPECT_EQ(defined, 24);
  EXPECT_STREQ(MnemonicName(kThreeDNowTable[0xB4]), "pfmul");
  EXPECT_STREQ(MnemonicName(kThreeDNowTable[0x00]), "#3D");
}

// The vector rows: every row names real mnemonics and methods, its legacy
// form has no vvvv operand, and the appended names stay in order.
TEST(VectorRows, RowsAreWellFormed) {
  ASSERT_GT(kSimdRowTableCount, 900);
  for (int i = 0; i < kSimdRowTableCount; ++i) {
    const SimdRow& row = kSimdRowTable[i];
    SCOPED_TRACE("row " + std::to_string(i) + " opcode " + std::to_string(row.opcode));
    EXPECT_NE(row.families, 0);
    EXPECT_NE(row.prefixes, 0);
    EXPECT_LE(row.vectorCount, 4);
    EXPECT_LE(row.legacyCount, row.vectorCount);
    if (row.families & (1u << kFamilyLegacy)) {
      EXPECT_STRNE(MnemonicName(row.legacyMnemonic), "<n/a>");
      for (int k = 0; k < row.legacyCount; ++k) {
        ASSERT_LT(row.legacyMethods[k], kVectorMethodTableCount);
        EXPECT_NE(kVectorMethodTable[row.legacyMethods[k]].kind, kKindVexReg);
      }
    }
    if (row.families & ~(1u << kFamilyLegacy)) {
      EXPECT_STRNE(MnemonicName(row.vectorMnemonic), "<n/a>");
    }
    for (int k = 0; k < row.vectorCount; ++k) ASSERT_LT(row.vectorMethods[k], kVectorMethodTableCount);
    const std::uint32_t entry = SimdEntry(i, (row.families & 1) ? kFamilyLegacy : kFamilyVex);
    EXPECT_EQ(EntrySimdRow(entry), i);
    EXPECT_TRUE(EntryIsSimdRow(entry));
    EXPECT_FALSE(EntryIsControl(entry));
  }
  for (int i = 1; i < kExtraMnemonicCount; ++i) {
    EXPECT_LT(std::string_view(kExtraMnemonicNames[i - 1]), std::string_view(kExtraMnemonicNames[i]));
  }
}

// Rows of one key are tried in order: a row whose conditions are all met
// whenever a later row's are would hide that row for good (an EVEX-only form
// behind a row of legacy, VEX and EVEX, say). No row may be hidden so.
TEST(VectorRows, NoRowIsHiddenByAnEarlierOne) {
  const auto covers = [](std::uint8_t earlier, std::uint8_t later) { return earlier == 0 || earlier == later; };
  for (int j = 0; j < kSimdRowTableCount; ++j) {
    const SimdRow& later = kSimdRowTable[j];
    for (int i = 0; i < j; ++i) {
      const SimdRow& earlier = kSimdRowTable[i];
      if (earlier.map != later.map || earlier.opcode != later.opcode) continue;
      const unsigned shared = earlier.families & later.families;
      if (shared == 0) continue;
      const bool hidden = (earlier.prefixes & later.prefixes) == later.prefixes && covers(earlier.w, later.w) &&
                          covers(earlier.l, later.l) && covers(earlier.mod, later.mod) &&
                          covers(earlier.reg, later.reg) && covers(earlier.rm, later.rm);
      // A row of several families is hidden only where it loses every family.
      EXPECT_FALSE(hidden && shared == later.families)
          << "row " << j << " (" << MnemonicName(later.vectorMnemonic ? later.vectorMnemonic : later.legacyMnemonic)
          << ") is hidden by row " << i << " ("
          << MnemonicName(earlier.vectorMnemonic ? earlier.vectorMnemonic : earlier.legacyMnemonic) << ")";
    }
  }
}

}  // namespace
}  // namespace kv
