// The row set of the list panes: lower-cased filter matching, the filter
// rebuilt and narrowed over a collection, keeping the current row's place
// across rebuilds (a filter that matched nothing included), and the name
// rows in both orders of the name store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/idle_document.h"
#include "document/global_name.h"
#include "scans/scan_stringz_thread.h"
#include "session/found_string_text.h"
#include "session/list_rows.h"

namespace kv {
namespace {

struct MatchCase {
  std::u16string text;
  std::u16string typed;
  bool matches;
};

TEST(ListRows, FilterMatchesLowerCasedText) {
  const std::vector<MatchCase> cases = {
      {u"GetProcAddress", u"proc", true},
      {u"GetProcAddress", u"PROCADDRESS", true},
      {u"GetProcAddress", u"procs", false},
      {u"fn_401000", u"401000", true},
      {u"ab", u"abc", false},
      {u"aab", u"ab", true},  // the match starts after a false start
      {u"abab", u"bab", true},
      {u"xyz", u"", true},
      {u"", u"a", false},
      {u"Привет мир", u"ПРИВЕТ", true},  // the Cyrillic letters of UTF-16 strings
      {u"Ёлка", u"ёл", true},
      {u"straße", u"SS", false},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    const std::u16string lowered = LowerFilterText(c.typed);
    EXPECT_EQ(FilterMatches(std::u16string_view(c.text), lowered), c.matches);
    EXPECT_EQ(FilterMatches(c.text.c_str(), lowered), c.matches);
  }
}

class Collection {
 public:
  explicit Collection(std::vector<std::u16string> texts) : texts_(std::move(texts)) {}
  std::int32_t Count() const { return static_cast<std::int32_t>(texts_.size()); }
  std::u16string_view Text(std::int32_t i) const { return texts_[static_cast<std::size_t>(i)]; }
  std::int64_t Key(std::int32_t i) const { return i < 0 ? -1 : 0x1000 + i * 16; }
  void Rebuild(ListRows& rows) const {
    rows.Rebuild(Count(), [this](std::int32_t i) { return Text(i); });
  }
  std::vector<std::u16string>& Texts() { return texts_; }

 private:
  std::vector<std::u16string> texts_;
};

std::vector<std::u16string> Numbered(int n) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < n; ++i) {
    std::string s = (i % 3 == 0 ? "Alpha_" : "beta_") + std::to_string(i);
    texts.emplace_back(s.begin(), s.end());
  }
  return texts;
}

TEST(ListRows, NoMatchThenClearedRestoresTheRowsAndThePlace) {
  Collection collection(Numbered(5000));
  ListRows rows;
  ASSERT_EQ(rows.Count(collection.Count()), 5000);
  const std::int32_t current = 3210;  // the current row before filtering
  const std::int32_t record = rows.RecordOf(current, collection.Count());
  const std::int64_t key = collection.Key(record);

  ASSERT_TRUE(rows.SetFilter(u"NOTHING"));
  collection.Rebuild(rows);
  EXPECT_EQ(rows.Count(collection.Count()), 0);
  EXPECT_EQ(rows.RecordOf(0, collection.Count()), -1);
  auto keyOf = [&](std::int32_t r) { return collection.Key(r); };
  EXPECT_EQ(rows.FindPlace(collection.Count(), record, key, keyOf), -1);

  ASSERT_TRUE(rows.SetFilter(u""));
  collection.Rebuild(rows);
  EXPECT_EQ(rows.Count(collection.Count()), 5000);
  EXPECT_EQ(rows.FindPlace(collection.Count(), record, key, keyOf), current);
}

TEST(ListRows, SettingTheSameLowerCasedFilterAsksForNoRebuild) {
  ListRows rows;
  EXPECT_TRUE(rows.SetFilter(u"Alpha"));
  EXPECT_FALSE(rows.SetFilter(u"ALPHA"));
  EXPECT_EQ(rows.Filter(), u"alpha");
}

TEST(ListRows, TypingNarrowsToWhatAFullRebuildGives) {
  Collection collection(Numbered(3000));
  ListRows typed;
  for (std::u16string text : {u"a", u"al", u"alp", u"alpha_1", u"alpha_12"}) {
    typed.SetFilter(text);
    collection.Rebuild(typed);
    ListRows fresh;
    fresh.SetFilter(text);
    collection.Rebuild(fresh);
    EXPECT_EQ(typed.Matches(), fresh.Matches());
  }
  EXPECT_FALSE(typed.Matches().empty());
  // The collection changed: a narrowed list would miss the new record.
  collection.Texts().push_back(u"ALPHA_12x");
  typed.Invalidate();
  typed.SetFilter(u"alpha_12x");
  collection.Rebuild(typed);
  ASSERT_EQ(typed.Matches().size(), 1u);
  EXPECT_EQ(typed.Matches()[0], collection.Count() - 1);
}

// Typing, Backspace, clearing, pasting another text and records arriving in
// between: after every step the rows are those of a fresh rebuild, and a
// Backspace or a retyped text reads no record at all.
TEST(ListRows, KeptListsGiveWhatAFullRebuildGivesAndSpareTheReads) {
  Collection collection(Numbered(4000));
  ListRows rows;
  std::int64_t reads = 0;
  auto rebuild = [&] {
    rows.Rebuild(collection.Count(), [&](std::int32_t i) {
      ++reads;
      return collection.Text(i);
    });
  };
  struct Step {
    std::u16string filter;
    bool recordAdded;     // a record arrives before this step
    bool readsNothing;    // served from a kept list as it stands
  };
  const std::vector<Step> steps = {
      {u"a", false, false},     {u"al", false, false},     {u"alpha_1", false, false},
      {u"alpha_12", false, false}, {u"alpha_1", false, true}, {u"al", false, true},
      {u"alpha_", false, false}, {u"", false, true},        {u"a", false, true},
      {u"a_2", false, false},   {u"a", false, true},       {u"alpha_3", true, false},
      {u"alpha_", false, false}, {u"zzz", false, false},    {u"alpha_3", false, false},
      {u"", true, true},        {u"beta", false, false},   {u"bet", false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.filter.begin(), step.filter.end()));
    if (step.recordAdded) {
      collection.Texts().insert(collection.Texts().begin() + 7, u"ALPHA_3 arrived");
      rows.Invalidate();
    }
    rows.SetFilter(step.filter);
    reads = 0;
    rebuild();
    if (step.readsNothing) EXPECT_EQ(reads, 0);
    ListRows fresh;
    fresh.SetFilter(step.filter);
    collection.Rebuild(fresh);
    EXPECT_EQ(rows.Matches(), fresh.Matches());
    EXPECT_EQ(rows.Count(collection.Count()), fresh.Count(collection.Count()));
  }
  EXPECT_LE(rows.KeptLists(), ListRows::kKeptLists);
}

TEST(ListRows, ThePlaceIsFoundWithinReachOfTheOldRecordOnly) {
  Collection collection(Numbered(10000));
  ListRows rows;
  const std::int32_t count = collection.Count();
  // Records were inserted before the current one: its key moved down.
  for (const std::int32_t shift : {0, 1, 700, ListRows::kPlaceReach, ListRows::kPlaceReach + 1}) {
    SCOPED_TRACE(shift);
    const std::int32_t old = 5000;
    auto keyOf = [&](std::int32_t r) { return r < 0 ? -1 : collection.Key(r - shift); };
    const std::int32_t found = rows.FindPlace(count, old, collection.Key(old), keyOf);
    EXPECT_EQ(found, shift <= ListRows::kPlaceReach ? old + shift : -1);
  }
  // A filtered list: the old record's row is found through the matches.
  rows.SetFilter(u"alpha");
  collection.Rebuild(rows);
  const std::int32_t record = 2997;  // an "Alpha_" record (a multiple of 3)
  const std::int32_t row = rows.FindPlace(count, record, collection.Key(record), [&](std::int32_t r) { return collection.Key(r); });
  ASSERT_GE(row, 0);
  EXPECT_EQ(rows.RecordOf(row, count), record);
}

TEST(ListRows, NameRowsFollowTheChosenIndexAndShowTheKind) {
  GlobalName names;
  ASSERT_TRUE(names.AddName(0x3000, u"zeta"));
  ASSERT_TRUE(names.AddName(0x1000, u"fn_1000", kNameKindFunction));
  ASSERT_TRUE(names.AddName(0x2000, u"Alpha"));
  ASSERT_TRUE(names.AddName(0x4000, u"fn_4000", kNameKindFunction));
  ListRows rows;
  rows.SetFilter(u"FN_");
  ASSERT_EQ(RebuildNameRows(rows, names, NameOrder::kAddress), 4);
  ASSERT_EQ(rows.Count(4), 2);
  EXPECT_EQ(names.ByAddressAt(rows.RecordOf(0, 4)).address, 0x1000);
  EXPECT_EQ(names.ByAddressAt(rows.RecordOf(1, 4)).address, 0x4000);
  EXPECT_EQ(NameKindMark(names.ByAddressAt(rows.RecordOf(0, 4)).text), u'F');

  rows.SetFilter(u"");
  RebuildNameRows(rows, names, NameOrder::kText);
  std::vector<std::u16string> order;
  for (std::int32_t r = 0; r < rows.Count(4); ++r) order.emplace_back(names.ByTextAt(rows.RecordOf(r, 4)).text);
  // Ordinal order: upper case before lower case.
  EXPECT_EQ(order, (std::vector<std::u16string>{u"Alpha", u"fn_1000", u"fn_4000", u"zeta"}));
  EXPECT_EQ(NameKindMark(names.ByTextAt(0).text), u' ');
}

// A data segment at 0x1000 over the bytes: an ANSI string with a byte of the
// upper half, an OEM one, UTF-16 and UTF-8.
class StringsDocument final : public test_support::IdleDocument {
 public:
  static std::vector<std::uint8_t> Bytes() {
    std::vector<std::uint8_t> b(0x100, 0);
    const std::uint8_t ansi[] = {'C', 'a', 'f', 0xE9, ' ', 'n', 'o', 'i', 'r', 0};
    std::copy(std::begin(ansi), std::end(ansi), b.begin());
    const std::uint8_t oem[] = {'B', 0xB0, 'x', 0};
    std::copy(std::begin(oem), std::end(oem), b.begin() + 0x20);
    const char16_t wide[] = u"\u041F\u0440\u0438\u0432\u0435\u0442!";
    for (std::size_t i = 0; i < std::size(wide); ++i) {
      b[0x40 + 2 * i] = static_cast<std::uint8_t>(wide[i] & 0xFF);
      b[0x41 + 2 * i] = static_cast<std::uint8_t>(wide[i] >> 8);
    }
    const char utf8[] = "gr\xC3\xBC\xC3\x9F";
    std::copy(std::begin(utf8), std::end(utf8), b.begin() + 0x80);
    return b;
  }
  StringsDocument() : IdleDocument(::testing::TempDir() + "korvane-strings-XXXXXX", Bytes()) {
    Open(test_support::IdleServices(), 0);
    ok = Started() && Data(0x1000, 0, 0x100);
  }
  bool ok = false;
};

std::uint32_t LengthType(std::int32_t length, std::int32_t type) {
  return static_cast<std::uint32_t>(length) | (static_cast<std::uint32_t>(type) << 28);
}

TEST(FoundStringText, ReadsEachTypeWithoutItsTerminator) {
  StringsDocument doc;
  ASSERT_TRUE(doc.ok);
  struct Case {
    Address address;
    std::int32_t length;
    std::int32_t type;
    std::int32_t maxUnits;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {0x1000, 10, 1, 512, u"Caf\u00E9 noir"},
      {0x1000, 10, 1, 3, u"Caf"},
      {0x1020, 4, 3, 512, u"B\u2591x"},
      {0x1040, 8, 2, 512, u"\u041F\u0440\u0438\u0432\u0435\u0442!"},
      {0x1080, 7, 4, 512, u"gr\u00FC\u00DF"},
      {0x10F8, 16, 1, 512, u""},  // runs past the segment: what is there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const STRINGZ_DATA string{c.address, LengthType(c.length, c.type), 0};
    EXPECT_EQ(FoundStringText(doc.Doc(), string, c.maxUnits), c.text);
  }
}

}  // namespace
}  // namespace kv
