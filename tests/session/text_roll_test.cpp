/*
 * Tests BTextRoll, a store of lines bounded by capacity. Each line costs its length plus a
 * terminator, and an empty store already uses 1, so capacity 20 leaves 19 for lines. Append drops
 * the oldest lines only when the new one would not fit, and refuses a line that cannot fit at all.
 * It can continue the last line, and backspaces delete backwards across line ends. DroppedCount
 * counts every line removed, including by SetCapacity and Clear. A random run checks that the roll
 * keeps exactly what DocumentLog keeps at the same capacity.
 */
#include "session/text_roll.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/document_log.h"

namespace kv {
namespace {

std::vector<std::u16string> Lines(const BTextRoll& roll) {
  std::vector<std::u16string> lines;
  for (std::int32_t i = 0; i < roll.LineCount(); ++i) lines.emplace_back(roll.Line(i));
  return lines;
}

// Capacity 20: 19 characters for lines, each costing its text and a
// terminator.
TEST(TextRoll, OldestLinesGoOnlyWhenTheNewOneDoesNotFit) {
  BTextRoll roll(20);
  ASSERT_TRUE(roll.Append(u"aaaa"));
  ASSERT_TRUE(roll.Append(u"bbbb"));
  ASSERT_TRUE(roll.Append(u"cccc"));
  // 1 + 3 lines × (4 + 1) = 16; "ddd" costs 4 more, which reaches 20.
  EXPECT_EQ(roll.Used(), 16);
  ASSERT_TRUE(roll.Append(u"ddd")) << "exactly the free space";
  EXPECT_EQ(roll.Used(), 20);
  EXPECT_EQ(roll.DroppedCount(), 0);
  EXPECT_EQ(Lines(roll), (std::vector<std::u16string>{u"aaaa", u"bbbb", u"cccc", u"ddd"}));
  // "e" costs 2 and only 0 is free, so "aaaa" (5) goes, leaving 17.
  ASSERT_TRUE(roll.Append(u"e"));
  EXPECT_EQ(roll.DroppedCount(), 1);
  EXPECT_EQ(Lines(roll), (std::vector<std::u16string>{u"bbbb", u"cccc", u"ddd", u"e"}));
  EXPECT_LE(roll.Used(), roll.Capacity());
}

TEST(TextRoll, ALineLongerThanTheStoreIsRefusedAndKeepsTheOthers) {
  BTextRoll roll(10);
  ASSERT_TRUE(roll.Append(u"ab"));
  // This line costs 10, and with the empty store's 1 that makes 11 > 10, so it is refused and "ab"
  // stays.
  EXPECT_FALSE(roll.Append(u"123456789"));
  EXPECT_EQ(Lines(roll), (std::vector<std::u16string>{u"ab"}));
  EXPECT_FALSE(roll.Append(u"1234567", true)) << "the extended line would not fit either";
  EXPECT_EQ(Lines(roll), (std::vector<std::u16string>{u"ab"}));
  EXPECT_EQ(roll.Used(), 4);
  // This line costs 9 and the base 1 makes 10, so it fits only once "ab" is dropped.
  ASSERT_TRUE(roll.Append(u"12345678"));
  EXPECT_EQ(Lines(roll), (std::vector<std::u16string>{u"12345678"}));
  EXPECT_EQ(roll.Used(), 10);
}

TEST(TextRoll, ContinuationAndBackspacesEditTheEnd) {
  struct Case {
    const char16_t* text;
    bool continueLine;
    std::vector<std::u16string> lines;
  };
  // With continuation, text joins the last line, and each \b removes one character back from the
  // end.
  const Case cases[] = {
      {u"abc", false, {u"abc"}},
      {u"def", true, {u"abcdef"}},
      {u"\bX", true, {u"abcdeX"}},
      {u"next", false, {u"abcdeX", u"next"}},
      {u"\b\b!", false, {u"abcdeX", u"nex!"}},  // the terminator, then the t
      {u"\b", false, {u"abcdeX", u"nex!"}},     // removes the terminator, which the empty rest restores
      {u"\b\b\b\b\b\b", true, {u"abcde"}},       // past the line's start: into the line before
  };
  BTextRoll roll(100);
  int step = 0;
  for (const Case& c : cases) {
    roll.Append(c.text, c.continueLine);
    EXPECT_EQ(Lines(roll), c.lines) << "step " << step++;
    // The expected use is the base 1 plus each line's length and terminator.
    std::int64_t used = 1;
    for (const std::u16string& line : Lines(roll)) used += static_cast<std::int64_t>(line.size()) + 1;
    EXPECT_EQ(roll.Used(), used);
  }
  // More backspaces than stored characters still succeed.
  EXPECT_TRUE(roll.Append(u"\b\b\b\b\b\b\b\b\b\b\b\b", false)) << "backspaces on an empty store";
}

TEST(TextRoll, ALowerCapacityAndClearDropLinesAsCounted) {
  BTextRoll roll(100);
  for (const char16_t* text : {u"one", u"two", u"three"}) roll.Append(text);
  roll.SetCapacity(12);  // 11 for lines: "two" and "three" cost 10
  EXPECT_EQ(Lines(roll), (std::vector<std::u16string>{u"two", u"three"}));
  EXPECT_EQ(roll.DroppedCount(), 1);
  roll.Clear();
  EXPECT_EQ(roll.LineCount(), 0);
  // Clear counts the two remaining lines as dropped, on top of the one dropped by SetCapacity, and
  // returns Used to the base 1.
  EXPECT_EQ(roll.DroppedCount(), 3);
  EXPECT_EQ(roll.Used(), 1);
}

// The pane mirrors the document's log: the same capacity must keep the same
// lines, whatever their lengths and styles.
TEST(TextRoll, KeepsWhatTheDocumentLogOfTheSameCapacityKeeps) {
  // A fixed seed makes the 400 lengths and styles the same on every run.
  std::mt19937 random(7);
  DocumentLog log;
  log.SetCapacity(300);
  BTextRoll roll(300);
  for (int i = 0; i < 400; ++i) {
    const int length = static_cast<int>(random() % 60);
    const std::u16string text(static_cast<std::size_t>(length), static_cast<char16_t>(u'a' + i % 26));
    const bool error = random() % 4 == 0;
    if (error) log.LogError(u"%s", text.c_str());
    else log.Log(u"%s", text.c_str());
    // Error lines get a leading \x01 in the roll, so an error line costs one more character, and
    // counts and Used must still match the log.
    roll.Append(error ? u"\x01" + text : text);
    // ASSERT stops at the first step where the two differ and reports i.
    ASSERT_EQ(roll.LineCount(), log.LineCount()) << i;
    ASSERT_EQ(roll.DroppedCount(), log.DroppedLineCount()) << i;
    ASSERT_EQ(roll.Used(), log.Used()) << i;
  }
}

}  // namespace
}  // namespace kv
