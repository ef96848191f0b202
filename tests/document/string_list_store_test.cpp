// A history list stored in the ini text and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ini_file.h"
#include "config/ini_string_list.h"
#include "document/string_list.h"

namespace kv {
namespace {

// Index 0 is the most recent entry, so the vectors compare both order and texts.
std::vector<StringW> Entries(const BStringList& list) {
  std::vector<StringW> entries;
  for (std::int32_t i = 0; i < list.Count(); ++i) entries.push_back(list.At(i));
  return entries;
}

TEST(StringListStore, SaveAndLoadKeepOrderAndTexts) {
  BStringList recent(u"File", 8);
  // Spaces, '=', ';' and a trailing space must survive the trip through the ini text.
  for (const char16_t* name : {u"/old.exe", u"/x/with space.dll", u"=odd;name ", u"/new.exe"}) {
    recent.Add(name);
  }
  BInifile ini;
  ini.Reset();
  ASSERT_TRUE(recent.Save(ini, u"Recent"));

  BInifile reader;
  reader.LoadText(ini.Text());
  BStringList loaded(u"File", 8);
  // Load replaces what the list held: this entry is gone afterwards.
  loaded.Add(u"/dropped by the load");
  loaded.Load(reader, u"Recent");
  EXPECT_EQ(Entries(loaded), Entries(recent));
  EXPECT_EQ(loaded.At(0), u"/new.exe") << "most recent first";

  // Saving a shorter list leaves no entry of the longer one behind.
  recent.RemoveAt(0);
  recent.RemoveAt(0);
  ASSERT_TRUE(recent.Save(ini, u"Recent"));
  loaded.Load(ini, u"Recent");
  EXPECT_EQ(Entries(loaded), (std::vector<StringW>{u"/x/with space.dll", u"/old.exe"}));
  // With two entries left, no File.2 key from the four-entry save remains in the section.
  EXPECT_FALSE(ini.HasKey(u"Recent", u"File.2"));
}

TEST(StringListStore, LoadObeysTheCapacityAndTheListRules) {
  struct Row {
    const char* name;
    std::int32_t capacity;
    std::vector<StringW> stored;
    std::vector<StringW> loaded;
  };
  // Stored texts are read most recent first: past the capacity the first ones stay, and a repeated
  // text keeps its first place and takes no new one, so capacity 3 over a, b, a, c gives a, b, c;
  // empty texts are skipped.
  const std::vector<Row> rows = {
      {"below the capacity", 4, {u"a", u"b", u"c"}, {u"a", u"b", u"c"}},
      {"at the capacity", 3, {u"a", u"b", u"c"}, {u"a", u"b", u"c"}},
      {"above: the most recent stay", 2, {u"a", u"b", u"c", u"d"}, {u"a", u"b"}},
      {"capacity 0 keeps nothing", 0, {u"a"}, {}},
      {"a duplicate keeps its most recent place", 3, {u"a", u"b", u"a", u"c"}, {u"a", u"b", u"c"}},
      {"a duplicate does not use a place", 2, {u"a", u"b", u"c", u"a"}, {u"a", u"b"}},
      {"empty texts are skipped", 3, {u"", u"a", u""}, {u"a"}},
      {"nothing stored", 3, {}, {}},
  };
  for (const Row& row : rows) {
    BInifile ini;
    ini.Reset();
    // WriteIniList writes the texts under the list's key in the section Load reads.
    ASSERT_TRUE(WriteIniList(ini, u"History", u"MRUGlobalName", row.stored));
    BStringList names(u"MRUGlobalName", row.capacity);
    names.Load(ini, u"History");
    EXPECT_EQ(Entries(names), row.loaded) << row.name;
  }
}

}  // namespace
}  // namespace kv
