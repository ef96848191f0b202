// The find history stored in the ini text: patterns keep their flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ini_file.h"
#include "config/ini_string_list.h"
#include "scans/find_flags.h"
#include "scans/find_parameters_list.h"

namespace kv {
namespace {

// One history entry as text and flags, compared as a pair so a flag that moves to another text is
// caught.
struct Entry {
  StringW text;
  std::uint32_t flags;
  bool operator==(const Entry&) const = default;
};

// Copies the list in index order, newest first.
std::vector<Entry> Entries(const FindParametersList& list) {
  std::vector<Entry> entries;
  for (std::int32_t i = 0; i < list.Count(); ++i) entries.push_back({list.At(i), list.FlagsAt(i)});
  return entries;
}

TEST(FindHistoryStore, PatternsAndFlagsRoundTripTogether) {
  FindParametersList history(u"MRUFind", 8);
  history.Add(u"mov e?x, *", kFindModeLine | kFindMatchCase | kFindCodeLines);
  history.Add(u"90 90 ?? CC", kFindModeHex | (2u << kFindSlotShift) | kFindUp);
  history.Add(u"1F,not flags", 0);
  // A pattern with spaces, a semicolon, an equals sign, quotes and a line break, with all flag
  // bits set, checks that the stored form round-trips whatever the text holds.
  history.Add(u" ; spaced = \"text\"\n", 0xFFFFFFFFu);
  BInifile ini;
  ini.Reset();
  ASSERT_TRUE(history.Save(ini, u"History"));
  EXPECT_EQ(ReadIniList(ini, u"History", u"MRUFind")[1], u"0,1F,not flags")
      << "the flags come first, so a pattern may look like flags";

  BInifile reader;
  reader.LoadText(ini.Text());
  FindParametersList loaded(u"MRUFind", 8);
  // The entry added before Load must vanish, so Load replaces the list rather than adding to it.
  loaded.Add(u"replaced", 1);
  loaded.Load(reader, u"History");
  EXPECT_EQ(Entries(loaded), Entries(history));
  ASSERT_EQ(loaded.Count(), 4);
  EXPECT_EQ(loaded.At(0), u" ; spaced = \"text\"\n");
  EXPECT_EQ(loaded.FlagsAt(0), 0xFFFFFFFFu);
}

TEST(FindHistoryStore, LoadCutsAtTheCapacityAndReadsPlainTexts) {
  struct Row {
    const char* name;
    std::int32_t capacity;
    std::vector<StringW> stored;
    std::vector<Entry> loaded;
  };
  // Stored texts are "flags,pattern" with hexadecimal flags, so "11,a" gives flags 0x11. Entries
  // are read newest first: with capacity 2, "c" is cut, and the later duplicate "1,a" gives way to
  // "11,a". A text with no hex prefix before the comma, such as ",x" or "G1,y", is kept whole with
  // flags 0.
  const std::vector<Row> rows = {
      {"the most recent stay", 2, {u"1,a", u"2,b", u"3,c"}, {{u"a", 1}, {u"b", 2}}},
      {"a duplicate keeps its most recent flags", 3, {u"11,a", u"2,b", u"1,a"}, {{u"a", 0x11}, {u"b", 2}}},
      {"no flags prefix: flags 0", 3, {u"plain", u",x", u"G1,y"}, {{u"plain", 0}, {u",x", 0}, {u"G1,y", 0}}},
      {"an empty pattern is skipped", 3, {u"5,", u"6,z"}, {{u"z", 6}}},
      {"capacity 0 keeps nothing", 0, {u"1,a"}, {}},
  };
  for (const Row& row : rows) {
    BInifile ini;
    ini.Reset();
    ASSERT_TRUE(WriteIniList(ini, u"History", u"MRUFind", row.stored));
    FindParametersList history(u"MRUFind", row.capacity);
    history.Load(ini, u"History");
    EXPECT_EQ(Entries(history), row.loaded) << row.name;
  }
}

}  // namespace
}  // namespace kv
