/*
 * Checks the helpers behind the property grid: which properties become rows, how pipe-separated
 * item lists split, when a drop list counts as changed, and how choices, typed numbers, fonts,
 * strings and keys reach a property. Grid declares one property of each edited kind plus one
 * unlisted property, and each test that changes values builds its own Grid, so it starts from the
 * declared defaults. The setters under test report whether the value actually changed, so most
 * cases check both the return and the value afterwards.
 */
#include "config/property_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "config/options_sections.h"
#include "config/property_section.h"

namespace kv {
namespace {

constexpr std::int32_t kListed = BProperty::kListed;

// Hidden has neither kListed nor a name and sits between Show and Bytes, so the row test shows
// that listing both filters and keeps declaration order.
class Grid : public TPropertySection<Grid> {
 public:
  Grid() : TPropertySection(u"Grid", 0) {}

  PBool Show{*this, kListed, u"Show", true};
  PInt Hidden{*this, 0, u"", 3, 0, 7};
  PInt Bytes{*this, kListed, u"Bytes", 16, 4, 256};
  PList Side{*this, kListed, u"Side", u"Left|Right", 0};
  PString Title{*this, kListed, u"Title", u"old"};
  // Face, size in points, then two style flags that start cleared, so the font Text begins as
  // "Consolas,9" with no style field.
  PFont Font{*this, kListed, u"Font", u"Consolas", 9, false, false};
};

// Relies on StringW converting to std::u16string so results compare directly with u"" literals.
std::u16string Text(const StringW& text) { return text; }

TEST(PropertyEditTest, ListedPropertiesAreTheGridRowsInOrder) {
  Grid grid;
  const std::vector<BProperty*> rows = ListedProperties(grid);
  // Six members minus Hidden leaves five rows, so Side and Title fill rows 2 and 3.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], &grid.Show);
  EXPECT_EQ(rows[1], &grid.Bytes);
  EXPECT_EQ(rows[4], &grid.Font);
  // The real sections: "DataOrder" has a name but is no row.
  OptionsFile file;
  for (const BProperty* row : ListedProperties(file)) EXPECT_NE(Text(row->Name()), u"DataOrder");
  // The real options file lists five rows, while the general options list none at all.
  EXPECT_EQ(ListedProperties(file).size(), 5u);
  EXPECT_TRUE(ListedProperties(OptionsGeneral()).empty());
}

TEST(PropertyEditTest, SplitItemsKeepsEmptyItems) {
  struct Case {
    std::u16string_view items;
    std::vector<std::u16string> expected;
  };
  // An empty text still yields one empty item, and every separator starts a new item, so "a||b|"
  // with three separators gives four items.
  const Case cases[] = {
      {u"disable|enable", {u"disable", u"enable"}},
      {u"", {u""}},
      {u"a||b|", {u"a", u"", u"b", u""}},
      {u"single", {u"single"}},
  };
  for (const Case& c : cases) {
    const std::vector<StringW> items = SplitItems(c.items);
    // Narrowing each char16_t to char is enough for the ASCII inputs used here.
    ASSERT_EQ(items.size(), c.expected.size()) << std::string(c.items.begin(), c.items.end());
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(Text(items[i]), c.expected[i]);
  }
}

// The arguments are the text before, the text at close, and whether Escape closed the list; only
// the first call counts as a change.
TEST(PropertyEditTest, DropListChangesOnlyWithoutEscapeAndOnAnotherText) {
  EXPECT_TRUE(DropListChanged(u"LE", u"BE", false));
  EXPECT_FALSE(DropListChanged(u"LE", u"BE", true));  // another item highlighted, then Escape
  EXPECT_FALSE(DropListChanged(u"LE", u"LE", false));
}

TEST(PropertyEditTest, ChoicesFromListsSetOnlyKnownItems) {
  Grid grid;
  EXPECT_TRUE(ChooseBool(grid.Show, u"disable"));
  EXPECT_FALSE(grid.Show.Value());
  // Choosing the value the property already has reports no change.
  EXPECT_FALSE(ChooseBool(grid.Show, u"disable"));
  EXPECT_TRUE(ChooseBool(grid.Show, u"enable"));
  EXPECT_TRUE(grid.Show.Value());

  EXPECT_TRUE(ChooseItem(grid.Side, u"Right"));
  EXPECT_EQ(grid.Side.Index(), 1);
  EXPECT_FALSE(ChooseItem(grid.Side, u"Right"));
  EXPECT_FALSE(ChooseItem(grid.Side, u"right"));  // items compare exactly
  // An unknown item is refused and leaves index 1 from the earlier choice.
  EXPECT_FALSE(ChooseItem(grid.Side, u"Up"));
  EXPECT_EQ(grid.Side.Index(), 1);
}

TEST(PropertyEditTest, IntListWhenTheNumbersFitTheScreen) {
  Grid grid;
  // 0..7: 4 < 1080 / 16; 4..256: 249 is not below 67.
  EXPECT_TRUE(IntUsesList(grid.Hidden, 1080, 16));
  // 1080 / 16 is 67 in integer division, so the larger range falls back to typed entry.
  EXPECT_FALSE(IntUsesList(grid.Bytes, 1080, 16));
  EXPECT_TRUE(IntUsesList(grid.Bytes, 4000, 16));  // 249 < 250
  EXPECT_FALSE(IntUsesList(grid.Bytes, 3984, 16));  // 249 < 249 fails
  // A row height of 0 gives no list.
  EXPECT_FALSE(IntUsesList(grid.Hidden, 1080, 0));
  EXPECT_EQ(Text(IntItems(grid.Hidden)), u"0|1|2|3|4|5|6|7");
  const std::vector<StringW> items = SplitItems(IntItems(grid.Bytes));
  // Every integer from 4 to 256 inclusive: 256 - 4 + 1 = 253 items.
  ASSERT_EQ(items.size(), 253u);
  EXPECT_EQ(Text(items.front()), u"4");
  EXPECT_EQ(Text(items.back()), u"256");
}

TEST(PropertyEditTest, TypedNumbersOutsideTheRangeKeepTheValue) {
  struct Case {
    std::u16string_view text;
    IntEntry entry;
    std::int32_t value;  // afterwards (starting at 16)
    bool changed;
  };
  // Surrounding spaces and a leading plus are accepted, while empty text, trailing letters, a hex
  // prefix and a lone sign are reported as out of range just like numbers outside [4,256]; the
  // value stays 16 in each refused case.
  const Case cases[] = {
      {u"32", IntEntry::kTaken, 32, true},      {u" 4 ", IntEntry::kTaken, 4, true},
      {u"+256", IntEntry::kTaken, 256, true},   {u"16", IntEntry::kTaken, 16, false},
      {u"257", IntEntry::kOutOfRange, 16, false}, {u"3", IntEntry::kOutOfRange, 16, false},
      {u"-8", IntEntry::kOutOfRange, 16, false},  {u"", IntEntry::kOutOfRange, 16, false},
      {u"12a", IntEntry::kOutOfRange, 16, false}, {u"0x10", IntEntry::kOutOfRange, 16, false},
      {u"-", IntEntry::kOutOfRange, 16, false},
      // Numbers that do not fit 32 bits must not wrap into the range.
      {u"4294967312", IntEntry::kOutOfRange, 16, false},
      {u"99999999999999999999", IntEntry::kOutOfRange, 16, false},
  };
  for (const Case& c : cases) {
    Grid grid;
    // Starting changed at the opposite of the expected result proves EnterInt writes the flag on
    // taken and refused paths alike; "16" is taken yet no change, and 4294967312 is 2^32 + 16,
    // which a 32-bit wrap would turn into the current 16.
    bool changed = !c.changed;
    EXPECT_EQ(EnterInt(grid.Bytes, c.text, &changed), c.entry) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(grid.Bytes.Value(), c.value);
    EXPECT_EQ(changed, c.changed);
  }
  Grid grid;
  // The message names the property's minimum and maximum.
  EXPECT_EQ(Text(IntRangeMessage(grid.Bytes)), u"The number out range [4,256]");
}

TEST(PropertyEditTest, FontChoiceTakesTenthsAndOnlyWeight700AsBold) {
  struct Case {
    int tenths;
    bool italic;
    int weight;
    bool taken;
    const char16_t* text;  // afterwards, from "Consolas,9"
  };
  // Tenths of a point are truncated, so 115 becomes 11 points and 9 becomes 0, which is refused
  // and keeps "Consolas,9"; a style field appears only when a flag is set, italic with weight 700
  // giving 3.
  const Case cases[] = {
      {100, false, 400, true, u"Arial,10"},
      {115, true, 700, true, u"Arial,11,3"},  // tenths are cut
      {90, false, 600, true, u"Arial,9"},    // demibold is not bold
      {9, false, 700, false, u"Consolas,9"},  // under one point
  };
  for (const Case& c : cases) {
    Grid grid;
    bool changed = false;
    EXPECT_EQ(ChooseFont(grid.Font, u"Arial", c.tenths, c.italic, c.weight, &changed), c.taken);
    EXPECT_EQ(changed, c.taken);
    EXPECT_EQ(Text(grid.Font.Text()), c.text);
  }
  Grid grid;
  // changed starts true so the call must clear it: choosing the current face and size is taken but
  // counts as no change.
  bool changed = true;
  EXPECT_TRUE(ChooseFont(grid.Font, u"Consolas", 90, false, 400, &changed));
  EXPECT_FALSE(changed);
}

TEST(PropertyEditTest, StringsAndKeys) {
  Grid grid;
  EXPECT_FALSE(EnterString(grid.Title, u"old"));
  // An empty title is accepted and changes the value, while re-entering "old" does not.
  EXPECT_TRUE(EnterString(grid.Title, u""));
  EXPECT_EQ(Text(grid.Title.Value()), u"");

  // Hex digits of either case and backspace are accepted.
  for (const char16_t key : std::u16string_view(u"0123456789abcdefABCDEF\b")) EXPECT_TRUE(AcceptsHexKey(key)) << int(key);
  // Letters past f, x, space, signs, carriage return, Escape, DEL and a non-ASCII letter are all
  // refused.
  for (const char16_t key : std::u16string_view(u"gGxX -+?\r\x1b\x7f\u00e4")) EXPECT_FALSE(AcceptsHexKey(key)) << int(key);

  // A 100-pixel cell: its button is x 88..99.
  EXPECT_FALSE(OnDirButton(100, 87));
  // The button covers the last 12 pixels of the cell; x equal to the width lies outside it.
  EXPECT_TRUE(OnDirButton(100, 88));
  EXPECT_TRUE(OnDirButton(100, 99));
  EXPECT_FALSE(OnDirButton(100, 100));
}

}  // namespace
}  // namespace kv
