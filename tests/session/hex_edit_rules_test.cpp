// The hexadecimal byte editor's rules: typing, the byte-wise deletes, the
// caret moves, paste and the caret's x position.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "scans/hex_pattern.h"
#include "session/hex_edit_rules.h"

namespace kv {
namespace {

// One action on a state: a typed character, a key, or (paste non-empty) a
// pasted text.
struct Row {
  // Label printed with each failing expectation.
  const char* what;
  std::u16string text;
  // Digit index of the caret, from 0 to the text size; an odd index sits inside a pair.
  int caret;
  char16_t typed;
  // Read only when typed is kKey; typing and paste rows carry kHome as filler.
  HexEditKey key;
  std::u16string paste;
  std::u16string wantText;
  int wantCaret;
  // Whether the call reported a change; a caret move counts as one.
  bool wantChanged;
};

constexpr char16_t kKey = 0;  // the row presses key instead of typing
constexpr int kMax = 512;

class HexEditRows : public ::testing::TestWithParam<Row> {};

// Paste wins over typing, and typing over the key.
TEST_P(HexEditRows, Action) {
  const Row& row = GetParam();
  HexEditState state{row.text, row.caret};
  bool changed = false;
  if (!row.paste.empty()) {
    changed = HexEditPaste(state, row.paste, kMax);
  } else if (row.typed != kKey) {
    changed = HexEditType(state, row.typed, kMax);
  } else {
    changed = HexEditPress(state, row.key);
  }
  EXPECT_EQ(state.text, row.wantText) << row.what;
  EXPECT_EQ(state.caret, row.wantCaret) << row.what;
  EXPECT_EQ(changed, row.wantChanged) << row.what;
}

using K = HexEditKey;
const Row kRows[] = {
    // Typing.
    {"digit into empty", u"", 0, u'a', K::kHome, u"", u"A0", 1, true},
    {"low digit replaced", u"A0", 1, u'7', K::kHome, u"", u"A7", 2, true},
    {"digit before a pair inserts", u"1234", 2, u'F', K::kHome, u"", u"12F034", 3, true},
    {"digit on the low digit of the middle", u"1234", 3, u'9', K::kHome, u"", u"1239", 4, true},
    {"? at a pair start inserts a wildcard", u"1234", 2, u'?', K::kHome, u"", u"12??34", 4, true},
    {"? inside a byte does nothing", u"1234", 1, u'?', K::kHome, u"", u"1234", 1, false},
    {"digit on the low half of a wildcard", u"??", 1, u'5', K::kHome, u"", u"??", 1, false},
    {"a letter that is no digit", u"12", 2, u'g', K::kHome, u"", u"12", 2, false},
    {"a space", u"12", 2, u' ', K::kHome, u"", u"12", 2, false},
    // Deleting by byte.
    {"backspace after the first digit removes the byte", u"12A0", 3, kKey, K::kBackspace, u"", u"12", 2, true},
    {"backspace before a pair removes the byte before", u"1234", 2, kKey, K::kBackspace, u"", u"34", 0, true},
    {"backspace at the start", u"1234", 0, kKey, K::kBackspace, u"", u"1234", 0, false},
    {"delete before a pair removes it", u"1234", 2, kKey, K::kDelete, u"", u"12", 2, true},
    {"delete inside a pair removes it", u"12??56", 3, kKey, K::kDelete, u"", u"1256", 2, true},
    {"delete at the end", u"1234", 4, kKey, K::kDelete, u"", u"1234", 4, false},
    // Moving by digit.
    {"left", u"1234", 2, kKey, K::kLeft, u"", u"1234", 1, true},
    {"left at the start", u"1234", 0, kKey, K::kLeft, u"", u"1234", 0, false},
    {"right", u"1234", 3, kKey, K::kRight, u"", u"1234", 4, true},
    {"right at the end", u"1234", 4, kKey, K::kRight, u"", u"1234", 4, false},
    {"home", u"1234", 3, kKey, K::kHome, u"", u"1234", 0, true},
    {"end", u"1234", 1, kKey, K::kEnd, u"", u"1234", 4, true},
    // Paste.
    {"paste with spaces and wildcards", u"", 0, kKey, K::kHome, u"e8 ?? ?? 90\n", u"E8????90", 8, true},
    {"paste before a pair", u"1234", 2, kKey, K::kHome, u"AABB", u"12AABB34", 6, true},
    {"paste inside a pair goes after it", u"1234", 1, kKey, K::kHome, u"FF", u"12FF34", 4, true},
    {"paste stops at the first item that is no byte", u"", 0, kKey, K::kHome, u"11 22 3 44", u"1122", 4, true},
    {"paste of a lone ? pair", u"", 0, kKey, K::kHome, u"?1", u"", 0, false},
    {"paste of plain text", u"12", 2, kKey, K::kHome, u"mov eax", u"12", 2, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, HexEditRows, ::testing::ValuesIn(kRows));

TEST(HexEditRules, MaximumLengthKeepsWholeBytes) {
  HexEditState state{u"1234", 4};
  // At the 4-digit maximum, a digit or ? at the end would add a pair, so both are refused and the
  // text stays.
  EXPECT_FALSE(HexEditType(state, u'5', 4));
  EXPECT_FALSE(HexEditType(state, u'?', 4));
  EXPECT_EQ(state.text, u"1234");
  // Replacing a low digit needs no room.
  state.caret = 1;
  EXPECT_TRUE(HexEditType(state, u'F', 4));
  EXPECT_EQ(state.text, u"1F34");
  // An odd maximum leaves room for whole bytes only.
  HexEditState odd{u"12", 2};
  // With a maximum of 3, a new byte would make 4 digits, so it is refused. Pasting 3456 with a
  // maximum of 7 fits 6 digits, since 8 would exceed it.
  EXPECT_FALSE(HexEditType(odd, u'3', 3));
  EXPECT_TRUE(HexEditPaste(odd, u"3456", 7));
  EXPECT_EQ(odd.text, u"123456");
  EXPECT_EQ(odd.caret, 6);
}

TEST(HexEditRules, TextOfAPattern) {
  // Spaces drop and digits are upper-cased. Text with an item that is not a byte gives empty, and
  // a maximum of 4 keeps the first two bytes.
  EXPECT_EQ(HexEditTextOf(u"90 90 ?? e8", kMax), u"9090??E8");
  EXPECT_EQ(HexEditTextOf(u"mov eax", kMax), u"");
  EXPECT_EQ(HexEditTextOf(u"11223344", 4), u"1122");
}

// Whatever the user types, presses or pastes, the editor holds whole bytes
// within its maximum that the hex find compiles, and the caret stays inside.
TEST(HexEditRules, EveryEditLeavesAPatternTheFindAccepts) {
  // A fixed seed makes each run identical, so a failing step number can be replayed.
  std::mt19937 random(20261214);
  const std::u16string typed = u"0123456789abcdefABCDEF? g!";
  const std::u16string pastes[] = {u"90 ?? e8", u"1", u"?? ??", u"zz", u"AB CD EF 01 23 45 67 89", u" 7f\n80"};
  const HexEditKey keys[] = {HexEditKey::kBackspace, HexEditKey::kDelete, HexEditKey::kHome,
                             HexEditKey::kEnd,       HexEditKey::kLeft,   HexEditKey::kRight};
  constexpr int kLimit = 24;
  HexEditState state;
  for (int step = 0; step < 20000; ++step) {
    // About six steps in ten type, three press keys and one pastes.
    const unsigned action = random() % 10;
    if (action < 6) {
      HexEditType(state, typed[random() % typed.size()], kLimit);
    } else if (action < 9) {
      HexEditPress(state, keys[random() % std::size(keys)]);
    } else {
      HexEditPaste(state, pastes[random() % std::size(pastes)], kLimit);
    }
    // After every step: even length, within the limit, caret inside the text.
    ASSERT_EQ(state.text.size() % 2, 0u) << step;
    ASSERT_LE(state.text.size(), static_cast<std::size_t>(kLimit)) << step;
    ASSERT_GE(state.caret, 0) << step;
    ASSERT_LE(state.caret, static_cast<int>(state.text.size())) << step;
    // Empty text is not compiled.
    if (state.text.empty()) continue;
    HexPattern pattern;
    const HexPatternStatus status = CompileHexPattern(state.text, &pattern);
    // A pattern of wildcards only is refused by the find, not malformed.
    const bool wildcardsOnly = state.text.find_first_not_of(u'?') == std::u16string::npos;
    ASSERT_EQ(status, wildcardsOnly ? HexPatternStatus::kOnlyWildcards : HexPatternStatus::kOk) << step;
  }
}

TEST(HexEditRules, CaretPositions) {
  // Character width 8: a pair is 20 pixels wide.
  struct {
    int caret;
    int x;
  } rows[] = {{0, 0}, {1, 7}, {2, 20}, {3, 27}, {4, 40}};
  // With width 8, each pair starts 20 pixels after the one before. A caret after a first digit
  // sits one pixel left of that digit: caret 3 is at 27, while digit 3 starts at 28.
  for (const auto& row : rows) EXPECT_EQ(HexEditCaretX(row.caret, 8), row.x) << row.caret;
  EXPECT_EQ(HexEditDigitX(3, 8), 28);
  const HexEditState state{u"123456", 0};
  // An x before the text gives caret 0, and an x far past it gives the end, 6. An x of 26 lies
  // nearest caret 3, drawn at 27.
  EXPECT_EQ(HexEditCaretAt(state, -5, 8), 0);
  EXPECT_EQ(HexEditCaretAt(state, 26, 8), 3);
  EXPECT_EQ(HexEditCaretAt(state, 1000, 8), 6);
}

}  // namespace
}  // namespace kv
