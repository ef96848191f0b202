// Result lists: key order, uniqueness, range drops, copies.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "scans/b_result_diza.h"

namespace kv {
namespace {

// Packs the group into the top four bits and the rest into the low 28; for example, Line(12,
// 0x123) gives 0xC0000123.
constexpr std::uint32_t Line(std::uint32_t group, std::uint32_t rest) { return (group << 28) | rest; }

// Collects the addresses by index, so the result shows the order the list keeps.
std::vector<Address> Addresses(const BResultDiza& list) {
  std::vector<Address> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.At(i).position.address);
  return out;
}

TEST(ResultDiza, DuplicateKeyKeepsFirstTextAndMatch) {
  BResultDiza list;
  const DIZA_POS code{0x401000, Line(12, 0x123)};
  EXPECT_EQ(list.AddResult(code, u"mov eax, ebx", 0, 3), 0);
  // The same body line found again through its on-line comment text.
  const DIZA_POS sameBody{0x401000, Line(12, 0x456)};
  // Body lines of one address share a key whatever their low bits, so this add returns the
  // existing index 0 and the first text and match stay.
  EXPECT_EQ(list.AddResult(sameBody, u"comment mov", 8, 3), 0);
  ASSERT_EQ(list.Count(), 1);
  ResultLine line;
  ASSERT_TRUE(list.CopyLine(0, &line));
  EXPECT_EQ(line.text, u"mov eax, ebx");
  EXPECT_EQ(line.matchStart, 0);
  EXPECT_EQ(line.matchLength, 3);
  EXPECT_EQ(line.position.line, Line(12, 0x123));
}

TEST(ResultDiza, KeyOrderTable) {
  struct Row {
    DIZA_POS a, b;
    bool same;
  };
  const Row rows[] = {
      {{0x10, Line(1, 0)}, {0x10, Line(1, 1)}, false},     // two line comments
      {{0x10, Line(2, 0)}, {0x10, Line(2, 0x100)}, true},  // index is bits 0-7 only
      {{0x10, Line(12, 1)}, {0x10, Line(12, 2)}, true},    // body lines: one key
      {{0x10, Line(6, 1)}, {0x10, Line(14, 2)}, false},    // different body groups
      {{0x10, Line(15, 0)}, {0x10, Line(15, 3)}, false},   // on-line comment lines
      {{0x10, Line(12, 0)}, {0x11, Line(12, 0)}, false},
  };
  // A fresh list for each row: a count of 1 means the second add was taken as the same key and
  // refused.
  for (const Row& row : rows) {
    BResultDiza list;
    list.AddResult(row.a, u"a", -1, -1);
    list.AddResult(row.b, u"b", -1, -1);
    EXPECT_EQ(list.Count(), row.same ? 1 : 2) << std::hex << row.a.line << " " << row.b.line;
  }
}

TEST(ResultDiza, ListedInKeyOrderWhateverTheAddOrder) {
  BResultDiza list;
  // An upward find adds from the highest address down; groups mixed.
  list.AddResult({0x3000, Line(12, 0)}, u"c", -1, -1);
  list.AddResult({0x2000, Line(15, 0)}, u"b2", -1, -1);
  list.AddResult({0x2000, Line(12, 0)}, u"b1", -1, -1);
  list.AddResult({0x2000, Line(1, 1)}, u"b0", -1, -1);
  list.AddResult({0x2000, Line(1, 0)}, u"a9", -1, -1);
  // Address -1 sorts ahead of every real address, so "none" comes first; within 0x2000 the order
  // is group 1 index 0, group 1 index 1, group 12, then group 15.
  list.AddResult({-1, 0}, u"none", -1, -1);
  list.AddResult({0x1000, Line(12, 0)}, u"a", -1, -1);
  const std::vector<std::u16string> expect = {u"none", u"a", u"a9", u"b0", u"b1", u"b2", u"c"};
  ASSERT_EQ(list.Count(), static_cast<int>(expect.size()));
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(std::u16string(list.At(i).text), expect[i]);
}

TEST(ResultDiza, AddBytesMarksLengthOnly) {
  BResultDiza list;
  EXPECT_EQ(list.AddBytes(0x20, 4, u"E8 00 00 00 "), 0);
  // The same address again is refused, so the entry keeps the length 4 and the text of the first
  // add.
  EXPECT_EQ(list.AddBytes(0x20, 2, u"other"), 0);
  const _RESULT_DIZA& line = list.At(0);
  EXPECT_EQ(line.position, (DIZA_POS{0x20, 0}));
  EXPECT_EQ(line.matchStart, -1);
  EXPECT_EQ(line.matchLength, 4);
}

TEST(ResultDiza, DropResultsErasesHalfOpenRangeOnly) {
  BResultDiza list;
  for (Address a : {0x0F, 0x10, 0x10, 0x18, 0x1F, 0x20, 0x30}) list.AddResult({a, Line(1, static_cast<std::uint32_t>(a & 7))}, u"x", -1, -1);
  list.AddResult({0x10, Line(12, 0)}, u"y", -1, -1);
  // The seven entries are 0x0F, 0x10 in group 1, 0x10 in group 12, 0x18, 0x1F, 0x20 and 0x30.
  // [0x10, 0x20) covers four of them, and 0x20 stays because the end is excluded.
  ASSERT_EQ(list.Count(), 7);  // 0x10 twice with the same key counts once
  EXPECT_EQ(list.DropResults(0x10, 0x20), 4);
  EXPECT_EQ(Addresses(list), (std::vector<Address>{0x0F, 0x20, 0x30}));
  EXPECT_EQ(list.DropResults(0x20, 0x20), 0);
  EXPECT_EQ(list.DropResults(0x31, 0x100), 0);
  // A range starting at -1 reaches the lowest keys, so it takes all three that are left.
  EXPECT_EQ(list.DropResults(-1, 0x1000), 3);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ResultDiza, ClearResultsEmptiesListAndPool) {
  BResultDiza list;
  for (int i = 0; i < 10000; ++i) list.AddResult({i, Line(12, 0)}, u"some text of a line", -1, -1);
  EXPECT_GT(list.PoolBytes(), 10000u * 20u);
  // Clearing must also release the text pool, not just the index: PoolBytes returns to 0 and the
  // next add lands at index 0.
  list.ClearResults();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.PoolBytes(), 0u);
  EXPECT_EQ(list.AddResult({5, Line(12, 0)}, u"again", -1, -1), 0);
  EXPECT_EQ(std::u16string(list.At(0).text), u"again");
}

TEST(ResultDiza, LargeListsAcrossChunksStaySorted) {
  BResultDiza list;
  // Descending adds insert at the front every time and cross chunk borders.
  for (Address a = 9999; a >= 0; --a) list.AddResult({a * 2, Line(12, 0)}, u"t", -1, -1);
  // Evens added downward and odds added upward fill addresses 0 to 19999, so each index equals its
  // address.
  for (Address a = 0; a < 10000; ++a) list.AddResult({a * 2 + 1, Line(12, 0)}, u"t", -1, -1);
  ASSERT_EQ(list.Count(), 20000);
  for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(list.At(i).position.address, i);
  // The low bits of a body line are ignored by the key, so Line(12, 7) still finds the entry at
  // 4097.
  EXPECT_EQ(list.FindLine({4097, Line(12, 7)}), 4097);
  EXPECT_EQ(list.FindLine({20000, Line(12, 0)}), -1);
  EXPECT_EQ(list.DropResults(100, 19900), 19800);
  EXPECT_EQ(list.Count(), 200);
  EXPECT_EQ(list.At(100).position.address, 19900);
}

TEST(ResultDiza, ConcurrentAddersAndReaderKeepOrder) {
  BResultDiza list;
  auto adder = [&list](Address base) {
    for (Address a = 0; a < 5000; ++a) list.AddResult({base + a * 4, Line(12, 0)}, u"line", 0, 1);
  };
  // t1 and t3 add the same multiples of 4 and t2 adds addresses one above them, so the duplicates
  // are refused and 10000 entries remain.
  std::thread t1(adder, 0), t2(adder, 1), t3(adder, 0);
  for (int k = 0; k < 200; ++k) {
    // The reader holds the list's lock so that Count and At describe one state while the adders
    // run; strictly rising addresses also show that no duplicate ever shows up.
    LockGuard guard(list.Lock());
    for (int i = 1; i < list.Count(); ++i) ASSERT_LT(list.At(i - 1).position.address, list.At(i).position.address);
  }
  t1.join();
  t2.join();
  t3.join();
  EXPECT_EQ(list.Count(), 10000);
}

}  // namespace
}  // namespace kv
