// The Find dialog from opening to OK over a real document: the command's
// defaults, the data file and selection rules, a history entry bringing back
// its flags, OK, a find started in the chosen slot, the slot texts and the
// slot's Cancel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scans/find_flags.h"
#include "session/find_dialog_model.h"
#include "session_document.h"

namespace kv::testing_session {
namespace {

// 0x40 NOPs with "90 90" pairs everywhere and one E8 call at 0x1010.
std::vector<std::uint8_t> Bytes() {
  std::vector<std::uint8_t> bytes(0x40, 0x90);
  const std::uint8_t call[] = {0xE8, 0x01, 0x02, 0x03, 0x04};
  std::copy(std::begin(call), std::end(call), bytes.begin() + 0x10);
  return bytes;
}

ListingCursor Selecting(Address start, std::int64_t length) {
  ListingCursor cursor;
  cursor.address = start;
  cursor.line = DIZA_POS{start, 0};
  cursor.selection = SelectionState::kFixed;
  cursor.selectionStart = start;
  cursor.selectionLength = length;
  return cursor;
}

TEST(FindDialogModelTest, ContextOfTheListingCursor) {
  ListingCursor cursor = Selecting(0x1004, 8);
  cursor.address = 0x1006;
  cursor.line.address = 0x1005;
  const FindContext context = FindContextOf(cursor, u"word");
  EXPECT_EQ(context.highlight, u"word");
  EXPECT_TRUE(context.hasByteSelection);
  EXPECT_EQ(context.selectionLow, 0x1004);
  EXPECT_EQ(context.selectionHigh, 0x100B);
  EXPECT_EQ(context.cursorAddress, 0x1006);
  EXPECT_EQ(context.cursorLineAddress, 0x1005);
  // A selection of no byte is none.
  EXPECT_FALSE(FindContextOf(Selecting(0x1004, 0), u"").hasByteSelection);
}

TEST(FindDialogModelTest, OpensWithTheCommandDefaults) {
  SessionDocument doc(Bytes());
  ASSERT_TRUE(doc.Started() && doc.Code(0x1000, 0, 0x40));
  // The highlight word makes a line find of it; without a selection the
  // Selection box is off and disabled.
  FindDialogModel model(doc.Doc(), FindContextOf(ListingCursor{}, u"nop"));
  ASSERT_TRUE(model.Valid());
  EXPECT_EQ(model.Controls().pattern, u"nop");
  EXPECT_EQ(model.Controls().mode, kFindModeLine);
  EXPECT_EQ(model.Slot(), 1);
  EXPECT_FALSE(model.Controls().selection);
  EXPECT_FALSE(model.Enabled().selection);
  model.SetBox(&FindControls::selection, true);
  EXPECT_FALSE(model.Controls().selection);
  // With a byte selection the box is on, and ticking it off enables Start at
  // current and the section boxes again.
  FindDialogModel selecting(doc.Doc(), FindContextOf(Selecting(0x1004, 4), u""));
  EXPECT_TRUE(selecting.Controls().selection);
  EXPECT_FALSE(selecting.Enabled().atCurrent || selecting.Enabled().codeSections || selecting.Enabled().dataSections);
  selecting.SetBox(&FindControls::atCurrent, true);
  EXPECT_FALSE(selecting.Controls().atCurrent);
  selecting.SetBox(&FindControls::selection, false);
  EXPECT_TRUE(selecting.Enabled().atCurrent && selecting.Enabled().codeSections && selecting.Enabled().dataSections);
}

TEST(FindDialogModelTest, DataFileSearchesDataOnly) {
  SessionDocument doc(Bytes(), 0);
  ASSERT_TRUE(doc.Started() && doc.Data(0x1000, 0, 0x40));
  FindDialogModel model(doc.Doc(), FindContext{});
  const FindControls& c = model.Controls();
  EXPECT_FALSE(c.codeSections || c.codeLines);
  EXPECT_TRUE(c.dataSections && c.dataLines);
  const FindControlsEnabled e = model.Enabled();
  EXPECT_FALSE(e.codeSections || e.dataSections || e.codeLines || e.dataLines);
  model.SetBox(&FindControls::dataLines, false);
  EXPECT_TRUE(c.dataLines);
  // Hex mode clears the line boxes; back in line mode Data is checked again.
  model.ChooseMode(kFindModeHex);
  EXPECT_FALSE(c.dataLines || c.comments);
  model.ChooseMode(kFindModeLine);
  EXPECT_TRUE(c.dataLines);
  EXPECT_FALSE(c.codeLines);
}

TEST(FindDialogModelTest, OkRulesAndAnEmptyPattern) {
  SessionDocument doc(Bytes());
  ASSERT_TRUE(doc.Started() && doc.Code(0x1000, 0, 0x40));
  FindDialogModel model(doc.Doc(), FindContext{});
  model.SetPattern(u"");
  std::uint32_t flags = 0;
  EXPECT_FALSE(model.Accept(&flags));
  // Every choice off: OK sets the three string choices, both sections and
  // the three line kinds, in Find2.
  model.SetPattern(u"mov");
  for (bool FindControls::* box : {&FindControls::ascii, &FindControls::unicodeOdd, &FindControls::unicodeEven,
                                   &FindControls::codeSections, &FindControls::dataSections, &FindControls::codeLines,
                                   &FindControls::dataLines, &FindControls::comments}) {
    model.SetBox(box, false);
  }
  model.SetBox(&FindControls::up, true);
  model.SetSlot(2);
  ASSERT_TRUE(model.Accept(&flags));
  EXPECT_EQ(flags, kFindModeLine | (2u << kFindSlotShift) | kFindUp | kFindStringChoices | kFindCodeSegments |
                       kFindDataSegments | kFindCodeLines | kFindDataLines | kFindComments);
  EXPECT_TRUE(model.Controls().codeLines && model.Controls().ascii);
}

TEST(FindDialogModelTest, HistoryEntryBringsBackItsFlags) {
  SessionDocument doc(Bytes());
  ASSERT_TRUE(doc.Started() && doc.Code(0x1000, 0, 0x40));
  FindState& finds = *FindState::Of(doc.Doc());
  const std::uint32_t lineFlags = kFindModeLine | (1u << kFindSlotShift) | kFindMatchCase | kFindComments |
                                  kFindDataSegments | kFindUp;
  const std::uint32_t hexFlags = kFindModeHex | (2u << kFindSlotShift) | kFindCodeSegments | kFindAtCurrent;
  finds.History().Add(u"MoV", lineFlags);
  finds.History().Add(u"90 90", hexFlags);
  FindDialogModel model(doc.Doc(), FindContext{});
  ASSERT_EQ(model.HistoryCount(), 2);
  EXPECT_EQ(model.HistoryText(0), u"90 90");
  ASSERT_TRUE(model.ChooseHistory(1));
  const FindControls& c = model.Controls();
  EXPECT_EQ(c.pattern, u"MoV");
  EXPECT_EQ(c.mode, kFindModeLine);
  EXPECT_TRUE(c.matchCase && c.comments && c.dataSections && c.up);
  EXPECT_FALSE(c.codeLines || c.dataLines || c.codeSections || c.atCurrent);
  EXPECT_EQ(model.Slot(), 1);
  ASSERT_TRUE(model.ChooseHistory(0));
  EXPECT_EQ(c.mode, kFindModeHex);
  EXPECT_TRUE(c.codeSections && c.atCurrent);
  EXPECT_FALSE(c.matchCase || c.comments || c.up);
  EXPECT_EQ(model.Slot(), 2);
  EXPECT_FALSE(model.ChooseHistory(2));
  // OK gives back the entry's flags, with what the OK rules add to them
  // (the string choices and the line kinds are set whatever the mode).
  std::uint32_t flags = 0;
  ASSERT_TRUE(model.Accept(&flags));
  EXPECT_EQ(flags, hexFlags | kFindStringChoices | kFindCodeLines | kFindDataLines | kFindComments);
}

TEST(FindDialogModelTest, FindsStartInTheChosenSlot) {
  SessionDocument doc(Bytes());
  ASSERT_TRUE(doc.Started() && doc.Code(0x1000, 0, 0x40));
  FindDialogModel model(doc.Doc(), FindContext{});
  EXPECT_EQ(model.SlotStateText(0), u"");
  model.ChooseMode(kFindModeHex);
  model.SetPattern(u"E8 ?? ?? ?? ??");
  model.SetSlot(2);
  std::uint32_t flags = 0;
  ASSERT_TRUE(model.Accept(&flags));
  ASSERT_TRUE(model.Start(flags));
  FindState::Of(doc.Doc())->Wait();
  EXPECT_EQ(doc.Results(1).Count(), 1);
  EXPECT_EQ(doc.Results(0).Count(), 0);
  EXPECT_EQ(model.SlotStateText(1), u"1 found");
  EXPECT_FALSE(model.SlotRunning(1));
  // The slot's Cancel sets that slot's flag only.
  model.CancelSlot(0);
  EXPECT_TRUE(doc.Results(0).Canceled());
  EXPECT_FALSE(doc.Results(1).Canceled());
}

}  // namespace
}  // namespace kv::testing_session
