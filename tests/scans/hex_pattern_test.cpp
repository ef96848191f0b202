// Hex patterns and the byte matcher: compilation, every search loop against a
// plain reference, overlapping matches, both directions, case folding.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scans/find_byte_matcher.h"
#include "scans/hex_pattern.h"

namespace kv {
namespace {

using Strategy = FindByteMatcher::Strategy;

TEST(HexPattern, CompileTable) {
  struct Row {
    std::u16string text;
    HexPatternStatus status;
    std::vector<int> bytes;  // -1: wildcard
  };
  const Row rows[] = {
      {u"90 90", HexPatternStatus::kOk, {0x90, 0x90}},
      {u"9090", HexPatternStatus::kOk, {0x90, 0x90}},
      {u"e8 ?? ?? ?? ?? ", HexPatternStatus::kOk, {0xE8, -1, -1, -1, -1}},
      {u"aBcD??Ef", HexPatternStatus::kOk, {0xAB, 0xCD, -1, 0xEF}},
      {u"", HexPatternStatus::kEmpty, {}},
      {u"9", HexPatternStatus::kInvalid, {}},
      {u"9 0", HexPatternStatus::kInvalid, {}},
      {u"90 9", HexPatternStatus::kInvalid, {}},
      {u"90  90", HexPatternStatus::kInvalid, {}},
      {u" 90", HexPatternStatus::kInvalid, {}},
      {u"?", HexPatternStatus::kInvalid, {}},
      {u"?9", HexPatternStatus::kInvalid, {}},
      {u"9?", HexPatternStatus::kInvalid, {}},
      {u"0x90", HexPatternStatus::kInvalid, {}},
      {u"GG", HexPatternStatus::kInvalid, {}},
      {u"90,91", HexPatternStatus::kInvalid, {}},
      {u"90\t91", HexPatternStatus::kInvalid, {}},
      {u"?? ??", HexPatternStatus::kOnlyWildcards, {}},
      {u"\uFF10\uFF10", HexPatternStatus::kInvalid, {}},  // full-width digits are not hex digits
  };
  for (const Row& row : rows) {
    HexPattern pattern;
    // Each UTF-16 unit is cut down to a char for the failure message only, so the full-width row
    // prints garbled while the ASCII rows print as written.
    const std::string shown(row.text.begin(), row.text.end());
    EXPECT_EQ(CompileHexPattern(row.text, &pattern), row.status) << shown;
    // Every failing status, kOnlyWildcards and kEmpty included, must leave length at 0, so a
    // failed pattern never looks usable.
    if (row.status != HexPatternStatus::kOk) {
      EXPECT_EQ(pattern.length, 0) << shown;
      continue;
    }
    ASSERT_EQ(pattern.length, static_cast<int>(row.bytes.size())) << shown;
    for (std::size_t i = 0; i < row.bytes.size(); ++i) {
      // Only zero versus nonzero of wild is checked, and bytes under a wildcard are not compared
      // at all.
      EXPECT_EQ(pattern.wild[i] != 0, row.bytes[i] < 0) << shown << " item " << i;
      if (row.bytes[i] >= 0) {
        EXPECT_EQ(pattern.bytes[i], row.bytes[i]) << shown << " item " << i;
      }
    }
  }
}

// 600 copies of "4", doubled, give 1200 digits, that is 600 items of 0x44; compiling must succeed
// but keep only kMaxHexPattern items.
TEST(HexPattern, LongPatternIsCutAfter520Bytes) {
  std::u16string text;
  for (int i = 0; i < 600; ++i) text += u"4";
  text += text;  // 1200 digits: 600 bytes
  HexPattern pattern;
  ASSERT_EQ(CompileHexPattern(text, &pattern), HexPatternStatus::kOk);
  EXPECT_EQ(pattern.length, kMaxHexPattern);
  // Items after the cut are still checked.
  EXPECT_EQ(CompileHexPattern(text + u"4", &pattern), HexPatternStatus::kInvalid);
  // Wildcards in the first 520 bytes and a fixed byte only after them: nothing fixed is kept.
  std::u16string wild;
  // kMaxHexPattern wildcard items written with no spaces fill the kept part exactly.
  for (int i = 0; i < kMaxHexPattern; ++i) wild += u"??";
  EXPECT_EQ(CompileHexPattern(wild + u"90", &pattern), HexPatternStatus::kOnlyWildcards);
}

// Compiles and prepares in one step with EXPECT rather than ASSERT, so a failure is reported and
// the test goes on with whatever matcher results. The oem flag picks the code page used for case
// folding, as CaseFoldingByCodePage shows.
FindByteMatcher Prepared(const std::u16string& text, bool matchCase = true, bool oem = false) {
  HexPattern pattern;
  EXPECT_EQ(CompileHexPattern(text, &pattern), HexPatternStatus::kOk);
  FindByteMatcher matcher;
  EXPECT_TRUE(matcher.Prepare(pattern, matchCase, oem));
  return matcher;
}

// Each new search starts one past the last hit, so overlapping matches are all found. For "90 90"
// on 90 90 90: start 0 gives 0, start 1 gives 1, start 2 gives -1.
std::vector<std::int64_t> AllDown(const FindByteMatcher& matcher, const std::vector<std::uint8_t>& data) {
  std::vector<std::int64_t> found;
  const auto size = static_cast<std::int64_t>(data.size());
  for (std::int64_t p = matcher.FindDown(data.data(), size, 0); p >= 0; p = matcher.FindDown(data.data(), size, p + 1)) {
    found.push_back(p);
  }
  return found;
}

// The third argument of FindUp is an exclusive bound on the match start, so restarting from a hit
// p finds only earlier starts. For "90 90" on 90 90 90: bound 3 gives 1, bound 1 gives 0, bound 0
// gives -1.
std::vector<std::int64_t> AllUp(const FindByteMatcher& matcher, const std::vector<std::uint8_t>& data) {
  std::vector<std::int64_t> found;
  const auto size = static_cast<std::int64_t>(data.size());
  for (std::int64_t p = matcher.FindUp(data.data(), size, size); p >= 0; p = matcher.FindUp(data.data(), size, p)) {
    found.push_back(p);
  }
  return found;
}

// The loops that SetStrategy can force; every test below requires identical answers from all of
// them.
const Strategy kStrategies[] = {Strategy::kHorspool, Strategy::kVector16, Strategy::kVector32};

TEST(ByteMatcher, OverlappingMatchesInBothDirections) {
  FindByteMatcher matcher = Prepared(u"90 90");
  const std::vector<std::uint8_t> data = {0x90, 0x90, 0x90};
  for (Strategy s : kStrategies) {
    // The same prepared matcher is reused, so switching the loop must not need another Prepare.
    matcher.SetStrategy(s);
    EXPECT_EQ(AllDown(matcher, data), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(AllUp(matcher, data), (std::vector<std::int64_t>{1, 0}));
  }
}

TEST(ByteMatcher, CallWithFourWildcardsNeedsFourBytesAfter) {
  FindByteMatcher matcher = Prepared(u"E8 ?? ?? ?? ??");
  std::vector<std::uint8_t> data(64, 0x90);
  data[3] = 0xE8;
  data[10] = 0xE8;
  data[11] = 0xE8;  // inside the operand of the call at 10, still a match
  data[60] = 0xE8;  // 3 bytes after it: no match
  data[59] = 0xE8;  // exactly 4 bytes after it
  for (Strategy s : kStrategies) {
    matcher.SetStrategy(s);
    // A start p needs p + 5 <= 64, so 59 is the last possible start and 60 is absent from the
    // list.
    EXPECT_EQ(AllDown(matcher, data), (std::vector<std::int64_t>{3, 10, 11, 59}));
  }
}

TEST(ByteMatcher, SkipTablesFollowTheLongestRun) {
  // Runs: "11", then "22 33 22 44" (the longest), then "55".
  FindByteMatcher matcher = Prepared(u"11 ?? 22 33 22 44 ?? 55");
  // The run 22 33 22 44 sits at items 2 to 5. SkipDown is the distance from a byte's last place in
  // the run, excluding the final item, to that final item: 0x22 at run index 2 gives 3 - 2 = 1. A
  // byte absent from the run gets the run length, 4.
  EXPECT_EQ(matcher.RunStart(), 2);
  EXPECT_EQ(matcher.RunLength(), 4);
  EXPECT_EQ(matcher.SkipDown(0x22), 1);  // its last occurrence before the run's last byte
  EXPECT_EQ(matcher.SkipDown(0x33), 2);
  EXPECT_EQ(matcher.SkipDown(0x44), 4);  // only as the last byte: the run length
  EXPECT_EQ(matcher.SkipDown(0x11), 4);
  // SkipUp mirrors this from the run's first item: 0x44 at index 3 gives 3, 0x33 at index 1 gives
  // 1, and the 0x22 at index 0 is skipped in favour of the one at index 2.
  EXPECT_EQ(matcher.SkipUp(0x44), 3);
  EXPECT_EQ(matcher.SkipUp(0x33), 1);
  EXPECT_EQ(matcher.SkipUp(0x22), 2);  // its first occurrence after the run's first byte
  EXPECT_EQ(matcher.SkipUp(0x55), 4);
}

// Every loop against a plain scan, on data with few byte values so that
// partial matches and overlaps are common.
TEST(ByteMatcher, EveryStrategyAgreesWithPlainScan) {
  // A fixed seed keeps the rounds repeatable. Lengths of 0 to 299 include empty data and data
  // shorter than every pattern.
  std::mt19937 random(7);
  // The set mixes patterns that start or end with wildcards and patterns with repeated bytes. The
  // last pattern fixes only its first and last items, with a long wildcard gap between them.
  const std::u16string patterns[] = {u"01",          u"01 02",       u"01 ?? 01",   u"?? 02 ?? ??", u"01 01 01 01",
                                     u"02 ?? ?? 01 02 01 ?? 00", u"00 ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? 00"};
  for (const std::u16string& text : patterns) {
    HexPattern pattern;
    ASSERT_EQ(CompileHexPattern(text, &pattern), HexPatternStatus::kOk);
    FindByteMatcher matcher;
    ASSERT_TRUE(matcher.Prepare(pattern, true, false));
    for (int round = 0; round < 20; ++round) {
      std::vector<std::uint8_t> data(static_cast<std::size_t>(random() % 300));
      for (auto& b : data) b = static_cast<std::uint8_t>(random() % 3);
      std::vector<std::int64_t> expect;
      // The reference tries every start p with p + length <= size, and a wildcard item accepts any
      // byte.
      for (std::int64_t p = 0; p + pattern.length <= static_cast<std::int64_t>(data.size()); ++p) {
        bool ok = true;
        for (int i = 0; i < pattern.length && ok; ++i) ok = pattern.wild[i] != 0 || data[p + i] == pattern.bytes[i];
        if (ok) expect.push_back(p);
      }
      // FindUp must yield the same starts, in falling order.
      const std::vector<std::int64_t> expectUp(expect.rbegin(), expect.rend());
      for (Strategy s : kStrategies) {
        matcher.SetStrategy(s);
        ASSERT_EQ(AllDown(matcher, data), expect) << "strategy " << static_cast<int>(s);
        ASSERT_EQ(AllUp(matcher, data), expectUp) << "strategy " << static_cast<int>(s);
      }
    }
  }
}

TEST(ByteMatcher, SearchStaysInsideTheGivenBounds) {
  FindByteMatcher matcher = Prepared(u"AA ?? BB");
  std::vector<std::uint8_t> data(100, 0);
  data[0] = 0xAA;
  data[2] = 0xBB;
  data[97] = 0xAA;
  data[99] = 0xBB;
  for (Strategy s : kStrategies) {
    matcher.SetStrategy(s);
    // From start 1 the match at 0 is excluded, so the next one is at 97.
    EXPECT_EQ(matcher.FindDown(data.data(), 100, 1), 97);
    // A size of 99 still covers items 0 to 2, so the first match is kept.
    EXPECT_EQ(matcher.FindDown(data.data(), 99, 0), 0);
    EXPECT_EQ(matcher.FindDown(data.data(), 99, 1), -1);  // the match at 97 would end past 99
    // A bound of 97 excludes the match that starts at 97.
    EXPECT_EQ(matcher.FindUp(data.data(), 100, 97), 0);
    EXPECT_EQ(matcher.FindUp(data.data(), 100, 0), -1);
    EXPECT_EQ(matcher.FindDown(data.data(), 2, 0), -1);  // shorter than the pattern
  }
}

TEST(ByteMatcher, CaseFoldingByCodePage) {
  // "Ab" in ANSI, and a-umlaut (E4) which folds to C4 in Windows-1252 and to
  // 8E in CP437 (where 84 is a-umlaut).
  {
    FindByteMatcher matcher = Prepared(u"41 62 E4", false, false);
    // No strategy is set here, yet with case folding on the matcher must report Horspool as its
    // active loop.
    EXPECT_EQ(matcher.ActiveStrategy(), Strategy::kHorspool);
    const std::vector<std::uint8_t> data = {'a', 'B', 0xC4, 'A', 'b', 0xE4, 'a', 'b', 0x84};
    // At 0, 'a' 'B' C4 matches because C4 and E4 fold together; at 3, 'A' 'b' E4 matches. At 6,
    // 0x84 does not fold to E4 under the ANSI page.
    EXPECT_EQ(AllDown(matcher, data), (std::vector<std::int64_t>{0, 3}));
    EXPECT_EQ(AllUp(matcher, data), (std::vector<std::int64_t>{3, 0}));
  }
  {
    FindByteMatcher matcher = Prepared(u"41 62 84", false, true);
    // MapByte shows the fold target: under the OEM page 0x84 maps to 0x8E.
    EXPECT_EQ(matcher.MapByte(0x84), 0x8E);
    const std::vector<std::uint8_t> data = {'a', 'B', 0x8E, 'A', 'b', 0xE4};
    // Under the OEM page only the 8E at 2 matches; E4 is not the partner of 0x84 there.
    EXPECT_EQ(AllDown(matcher, data), (std::vector<std::int64_t>{0}));
  }
  {
    FindByteMatcher matcher = Prepared(u"41 62", true, false);
    const std::vector<std::uint8_t> data = {'a', 'b', 'A', 'b', 'A', 'B'};
    EXPECT_EQ(AllDown(matcher, data), (std::vector<std::int64_t>{2}));
  }
}

// The pattern is built by hand, bypassing CompileHexPattern, which would return kOnlyWildcards.
// Prepare must refuse it, and the unprepared matcher must still answer -1 in both directions.
TEST(ByteMatcher, WildcardsOnlyIsRefused) {
  HexPattern pattern;
  pattern.length = 3;
  pattern.wild[0] = pattern.wild[1] = pattern.wild[2] = 1;
  FindByteMatcher matcher;
  EXPECT_FALSE(matcher.Prepare(pattern, true, false));
  const std::uint8_t data[8] = {};
  EXPECT_EQ(matcher.FindDown(data, 8, 0), -1);
  EXPECT_EQ(matcher.FindUp(data, 8, 8), -1);
}

}  // namespace
}  // namespace kv
