// The Find dialog's rules as functions, and the pattern history with flags.
#include <gtest/gtest.h>

#include "scans/find_dialog_rules.h"
#include "scans/find_flags.h"
#include "scans/find_parameters_list.h"

namespace kv {
namespace {

TEST(FindDialogRules, OpeningTakesTheFlags) {
  const std::uint32_t flags = kFindModeLine | kFindUp | kFindAtCurrent | kFindCodeSegments | kFindComments |
                              kFindMatchCase | kFindUnicodeOdd | kFindOem;
  // The second argument tells whether the file has code and whether a byte-range selection exists.
  // The flags' boxes are ticked, and the boxes whose flags are absent stay clear.
  FindControls c = OpenFindControls(flags, u"mov", {true, false});
  EXPECT_EQ(c.pattern, u"mov");
  EXPECT_TRUE(c.up && c.atCurrent && c.codeSections && c.comments && c.matchCase && c.unicodeOdd && c.oem);
  EXPECT_FALSE(c.dataSections || c.codeLines || c.dataLines || c.ascii || c.selection);
  // In hex mode the line-only boxes stay clear whatever the flags say.
  c = OpenFindControls(flags | kFindModeHex | kFindCodeLines, u"90", {true, false});
  EXPECT_FALSE(c.codeLines || c.comments || c.matchCase);
  // The selection flag needs a byte-range selection.
  EXPECT_FALSE(OpenFindControls(kFindSelection, u"x", {true, false}).selection);
  EXPECT_TRUE(OpenFindControls(kFindSelection, u"x", {true, true}).selection);
  // A data file: no code, data checked.
  c = OpenFindControls(kFindCodeSegments | kFindCodeLines, u"x", {false, false});
  // Without code, the code boxes are cleared even though the flags asked for them, and the data
  // boxes are ticked instead.
  EXPECT_FALSE(c.codeSections || c.codeLines);
  EXPECT_TRUE(c.dataSections && c.dataLines);
}

TEST(FindDialogRules, EnabledControls) {
  FindControls c = OpenFindControls(kFindModeLine, u"x", {true, true});
  FindControlsEnabled e = EnabledFindControls(c, {true, true});
  EXPECT_TRUE(e.selection && e.atCurrent && e.codeSections && e.dataSections && e.codeLines && e.matchCase);
  // Ticking Selection turns off the boxes for the current position and the sections, since a
  // selection fixes the range.
  c.selection = true;  // ticking Selection
  e = EnabledFindControls(c, {true, true});
  EXPECT_FALSE(e.atCurrent || e.codeSections || e.dataSections);
  e = EnabledFindControls(c, {true, false});
  EXPECT_FALSE(e.selection);
  ChooseFindMode(c, kFindModeHex);
  c.codeLines = c.comments = c.matchCase = true;
  // Choosing hex mode again clears the line-only boxes ticked since the last choice, so each
  // choice of hex mode resets them.
  ChooseFindMode(c, kFindModeHex);
  EXPECT_FALSE(c.codeLines || c.comments || c.matchCase);
  e = EnabledFindControls(c, {true, true});
  EXPECT_FALSE(e.codeLines || e.dataLines || e.comments || e.matchCase);
  // For a data file, section and line kind boxes are disabled, but comments and case stay
  // available.
  c = OpenFindControls(kFindModeLine, u"x", {false, false});
  e = EnabledFindControls(c, {false, false});
  EXPECT_FALSE(e.codeSections || e.dataSections || e.codeLines || e.dataLines);
  EXPECT_TRUE(e.comments && e.matchCase);
}

TEST(FindDialogRules, OkRules) {
  struct Row {
    std::uint32_t flagsIn;
    bool hasSelection;
    int slot;
    std::uint32_t flagsOut;
  };
  constexpr std::uint32_t allStrings = kFindStringChoices;
  constexpr std::uint32_t allLines = kFindCodeLines | kFindDataLines | kFindComments;
  constexpr std::uint32_t allSections = kFindCodeSegments | kFindDataSegments;
  // The slot number is written into the flags, 0x10 for slot 1 and 0x20 for slot 2. A group with
  // no box ticked is filled with all its choices, while a group with ticks keeps them as they are.
  // A selection sets both sections.
  const Row rows[] = {
      // Nothing chosen: all string choices, both sections, all line kinds.
      {kFindModeLine, false, 1, 0x10 | allStrings | allSections | allLines},
      // Chosen boxes stay as they are.
      {kFindModeLine | kFindDataSegments | kFindComments | kFindAscii | kFindMatchCase, false, 2,
       0x20 | kFindDataSegments | kFindComments | kFindAscii | kFindMatchCase},
      // A selection searches both sections.
      {kFindModeHex | kFindSelection | kFindCodeSegments | kFindUp, true, 1,
       kFindModeHex | 0x10 | kFindSelection | allSections | kFindUp | allStrings | allLines},
      // The OEM flag is carried.
      {kFindModeHex | kFindOem | allSections, false, 2, kFindModeHex | 0x20 | kFindOem | allSections | allStrings | allLines},
  };
  for (const Row& row : rows) {
    FindControls c = OpenFindControls(row.flagsIn, u"p", {true, row.hasSelection});
    std::uint32_t flags = 0;
    ASSERT_TRUE(FindFlagsFromControls(c, row.slot, &flags));
    EXPECT_EQ(flags, row.flagsOut) << std::hex << row.flagsIn;
  }
  FindControls empty = OpenFindControls(kFindModeLine, u"", {true, false});
  // An empty pattern makes FindFlagsFromControls return false and leaves the output untouched.
  std::uint32_t flags = 12345;
  EXPECT_FALSE(FindFlagsFromControls(empty, 1, &flags));
  EXPECT_EQ(flags, 12345u);
}

TEST(FindParametersList, FlagsFollowTheirTexts) {
  FindParametersList history(u"MRUFind", 3);
  // Add returns the index of the added text, and the newest text is always at index 0.
  EXPECT_EQ(history.Add(u"a", 1), 0);
  history.Add(u"b", 2);
  history.Add(u"c", 3);
  history.Add(u"a", 11);  // moves to the front with its new flags
  ASSERT_EQ(history.Count(), 3);
  EXPECT_EQ(history.At(0), u"a");
  EXPECT_EQ(history.FlagsAt(0), 11u);
  // After "a" moves to the front, c and b keep their own flags, 3 and 2, now at indexes 1 and 2.
  EXPECT_EQ(history.FlagsAt(1), 3u);
  EXPECT_EQ(history.FlagsAt(2), 2u);
  history.Add(u"d", 4);  // cuts "b"
  EXPECT_EQ(history.IndexOf(u"b"), -1);
  EXPECT_EQ(history.FlagsAt(2), 3u);
  // Removing "d" at index 0 shifts "a" and its flags back to the front.
  history.RemoveAt(0);
  EXPECT_EQ(history.At(0), u"a");
  EXPECT_EQ(history.FlagsAt(0), 11u);
  // An index past the end gives flags 0.
  EXPECT_EQ(history.FlagsAt(5), 0u);
  // Lowering the capacity cuts the list to one entry.
  history.SetCapacity(1);
  EXPECT_EQ(history.Count(), 1);
  history.Add(u"e", 5);
  EXPECT_EQ(history.FlagsAt(0), 5u);
  // An empty text is refused with -1.
  EXPECT_EQ(history.Add(u"", 6), -1);
  // Changes through the base class keep text and flags together.
  BStringList& base = history;
  base.RemoveAt(0);
  EXPECT_EQ(history.Count(), 0);
  history.SetCapacity(4);
  // A text added through the base class gets flags 0, and the list stays aligned when the next
  // entry is added through the derived class.
  base.Add(u"f");
  history.Add(u"g", 7);
  EXPECT_EQ(history.FlagsAt(0), 7u);
  EXPECT_EQ(history.FlagsAt(1), 0u);
}

}  // namespace
}  // namespace kv
