// The enabled and pushed states of the listing's buttons over one document:
// bookmarks and find results around the cursor, makers on a cursor line or a
// selection, the byte-line length, the collapse context, and the options
// behind the two push buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "config/command_ids.h"
#include "listing/diza.h"
#include "listing/diza_line_set.h"
#include "listing/walk_page.h"
#include "session/command_states.h"
#include "session_document.h"

namespace kv::testing_session {
namespace {

// Line words for the cursor's line. kBody marks a code line. kComment, in the cases below, is a
// line that shows no bytes, so neither Code nor the data makers are enabled on it without a
// selection.
constexpr std::uint32_t kBody = DizaCodeRecord(32);
constexpr std::uint32_t kComment = DizaLineWord(1, 0);

// The commands whose state follows the document (the push buttons apart).
constexpr std::uint32_t kStateful[] = {kCmdBookmarkPrev, kCmdBookmarkNext, kCmdFindPrev, kCmdFindNext,
                                       kCmdCode,         kCmdByte,         kCmdWord,     kCmdDword,
                                       kCmdQword,        kCmdDump,         kCmdByteline, kCmdAsciiz,
                                       kCmdUnicode,      kCmdCollapse};

// Lists the enabled commands in kStateful order, so two results compare as sets in one fixed
// order.
std::vector<std::uint32_t> EnabledOf(const ListingCommandStates& states) {
  std::vector<std::uint32_t> enabled;
  for (std::uint32_t id : kStateful) {
    if (states.IsEnabled(id)) enabled.push_back(id);
  }
  return enabled;
}

// The makers that need a byte range or a line that shows bytes.
const std::vector<std::uint32_t> kData = {kCmdByte, kCmdWord, kCmdDword, kCmdQword, kCmdDump, kCmdAsciiz,
                                          kCmdUnicode};

// Joins both lists and rebuilds the result in kStateful order. An id outside kStateful is dropped,
// and each kStateful id appears at most once, whatever duplicates are given.
std::vector<std::uint32_t> Ids(std::vector<std::uint32_t> first, const std::vector<std::uint32_t>& more = {}) {
  first.insert(first.end(), more.begin(), more.end());
  std::vector<std::uint32_t> ordered;
  for (std::uint32_t id : kStateful) {
    for (std::uint32_t wanted : first) {
      if (wanted == id) {
        ordered.push_back(id);
        break;
      }
    }
  }
  return ordered;
}

struct StateCase {
  const char* name;
  ListingCursor cursor;
  std::vector<std::uint32_t> enabled;
};

// Builds a cursor whose address and line both sit at address. With the default findSlot of -1, no
// find step is enabled in any case below. Slot 0 holds the results and slot 1 holds none.
ListingCursor At(Address address, std::uint32_t line = kBody, std::int32_t findSlot = -1) {
  ListingCursor cursor;
  cursor.address = address;
  cursor.line = DIZA_POS{address, line};
  cursor.activeFindSlot = findSlot;
  return cursor;
}

// Copies the cursor and sets the selection state, its start and its length in bytes.
ListingCursor Selecting(ListingCursor cursor, SelectionState state, Address start, std::int64_t length) {
  cursor.selection = state;
  cursor.selectionStart = start;
  cursor.selectionLength = length;
  return cursor;
}

// Thirty-two nops at 1000; bookmarks at 1004 and 100C; find results of slot
// 0 at 1002 and 1010 (slot 1 empty); collapses [1002, 1010) and, nested,
// [1005, 1008).
class StatesTest : public ::testing::Test {
 protected:
  StatesTest() : doc_(std::vector<std::uint8_t>(0x20, 0x90)) {}
  void SetUp() override {
    ASSERT_TRUE(doc_.Started());
    // Makes all 0x20 bytes at 0x1000 code, so every At line in the cases is a code line.
    ASSERT_TRUE(doc_.Code(0x1000, 0, 0x20));
    FileDocument& d = doc_.Doc();
    d.Bookmarks().SetBookmark(0x1004, u"", 0);
    d.Bookmarks().SetBookmark(0x100C, u"", 1);
    doc_.Results(0).AddResult(DIZA_POS{0x1002, kBody}, u"nop", 0, 3);
    doc_.Results(0).AddResult(DIZA_POS{0x1010, kComment}, u"; nop", 2, 3);
    ASSERT_TRUE(d.AddCollapse(0x1002, 0xE, false));
    ASSERT_TRUE(d.AddCollapse(0x1005, 3, false));
  }
  SessionDocument doc_;
};

// A bookmark or find result at the cursor's own address counts for neither step: at 0x1004 only
// the next bookmark is enabled, and at 0x1002 only the next result at 0x1010. Without a selection,
// Collapse needs a collapse starting at the cursor, as at 0x1005 or 0x1002. At 0x1008, inside
// [1002,1010), it stays disabled.
TEST_F(StatesTest, EnabledCommandsFollowTheCursorAndTheSelection) {
  using S = SelectionState;
  // With a selection, Collapse follows the range. [1006,1008) inside [1005,1008), [1001,1011)
  // holding [1002,1010) and [1010,1020) enable it; [1004,1008), which crosses 0x1005, and
  // [1005,1007) do not. Byteline needs three bytes or more, so only the four-byte, three-byte and
  // both 0x10-byte selections enable it. An extending selection on a comment line enables the data
  // makers and Byteline but not Code. A zero-length selection there enables only the bookmark
  // step.
  const std::vector<StateCase> cases = {
      {"between two bookmarks on a code line", At(0x1008),
       Ids({kCmdBookmarkPrev, kCmdBookmarkNext, kCmdCode}, kData)},
      {"on the first bookmark", At(0x1004), Ids({kCmdBookmarkNext, kCmdCode}, kData)},
      {"after the last bookmark", At(0x100C), Ids({kCmdBookmarkPrev, kCmdCode}, kData)},
      {"find results on both sides", At(0x1008, kBody, 0),
       Ids({kCmdBookmarkPrev, kCmdBookmarkNext, kCmdFindPrev, kCmdFindNext, kCmdCode}, kData)},
      {"a result at the cursor counts for neither side", At(0x1002, kBody, 0),
       Ids({kCmdBookmarkNext, kCmdFindNext, kCmdCode, kCmdCollapse}, kData)},
      {"after the last result", At(0x1011, kBody, 0), Ids({kCmdBookmarkPrev, kCmdFindPrev, kCmdCode}, kData)},
      {"the active find pane's list is empty", At(0x1008, kBody, 1),
       Ids({kCmdBookmarkPrev, kCmdBookmarkNext, kCmdCode}, kData)},
      {"a comment line shows no bytes", At(0x1008, kComment), Ids({kCmdBookmarkPrev, kCmdBookmarkNext})},
      {"a collapse starts at the cursor", At(0x1005),
       Ids({kCmdBookmarkPrev, kCmdBookmarkNext, kCmdCode, kCmdCollapse}, kData)},
      {"a selection of two bytes in one collapse", Selecting(At(0x1006), S::kFixed, 0x1006, 2),
       Ids({kCmdBookmarkPrev, kCmdBookmarkNext, kCmdCode, kCmdCollapse}, kData)},
      {"a selection across a collapse boundary", Selecting(At(0x1007), S::kFixed, 0x1004, 4),
       Ids({kCmdBookmarkPrev, kCmdBookmarkNext, kCmdCode, kCmdByteline}, kData)},
      {"a selection from a collapse's start", Selecting(At(0x1006), S::kFixed, 0x1005, 2),
       Ids({kCmdBookmarkPrev, kCmdBookmarkNext, kCmdCode}, kData)},
      {"a selection outside every collapse", Selecting(At(0x1011), S::kFixed, 0x1010, 0x10),
       Ids({kCmdBookmarkPrev, kCmdCode, kCmdByteline, kCmdCollapse}, kData)},
      {"a selection that holds a whole collapse", Selecting(At(0x1001), S::kFixed, 0x1001, 0x10),
       Ids({kCmdBookmarkNext, kCmdCode, kCmdByteline, kCmdCollapse}, kData)},
      {"an extending selection on a comment line", Selecting(At(0x1000, kComment), S::kExtending, 0x1000, 3),
       Ids({kCmdBookmarkNext, kCmdByteline}, kData)},
      {"an extending selection on a code line", Selecting(At(0x1000), S::kExtending, 0x1000, 2),
       Ids({kCmdBookmarkNext, kCmdCode, kCmdCollapse}, kData)},
      {"a selection without bytes", Selecting(At(0x1000, kComment), S::kFixed, 0x1000, 0),
       Ids({kCmdBookmarkNext})},
      {"no cursor", ListingCursor{}, Ids({})},
  };
  // SCOPED_TRACE names the case in any failure inside the loop.
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EnabledOf(ListingCommandStates::Compute(doc_.Doc(), c.cursor)), c.enabled);
  }
}

// Both bounds are inclusive: 3 and 65535 enable Byteline, while 2 and 65536 do not.
TEST_F(StatesTest, BytelineNeedsThreeToSixtyFiveThousandFiveHundredThirtyFiveBytes) {
  const std::vector<std::pair<std::int64_t, bool>> lengths = {
      {1, false}, {2, false}, {3, true}, {4, true}, {65535, true}, {65536, false}};
  for (const auto& [length, enabled] : lengths) {
    SCOPED_TRACE(length);
    const ListingCursor cursor = Selecting(At(0x1000), SelectionState::kFixed, 0x1000, length);
    EXPECT_EQ(ListingCommandStates::Compute(doc_.Doc(), cursor).IsEnabled(kCmdByteline), enabled);
  }
  // Without a selection a byte line has no length.
  EXPECT_FALSE(ListingCommandStates::Compute(doc_.Doc(), At(0x1000)).IsEnabled(kCmdByteline));
}

// The dump bytes button follows the document's option; the on-line comments
// button follows the pane beside the listing, not the option that adds the
// comments' further lines to the listing.
TEST_F(StatesTest, PushButtonsFollowTheDumpOptionAndTheCommentPaneAndOtherCommandsStayEnabled) {
  Options& options = doc_.Doc().GetOptions();
  // Both options get the same value while the pane flag gets the opposite one, so each push state
  // matches only if it follows its own source. The dump button follows FileShowDumpBytes; the
  // online comments button follows onlinePaneShown.
  for (const bool shown : {true, false}) {
    options.File.FileShowDumpBytes.Set(shown);
    options.File.FileShowCommentOnline.Set(shown);
    ListingCursor cursor = At(0x1000);
    cursor.onlinePaneShown = !shown;
    const ListingCommandStates states = ListingCommandStates::Compute(doc_.Doc(), cursor);
    EXPECT_EQ(states.IsPushed(kCmdShowDumpBytes), shown);
    EXPECT_EQ(states.IsPushed(kCmdShowOnlineComments), !shown);
    EXPECT_TRUE(states.IsEnabled(kCmdShowDumpBytes));
    EXPECT_TRUE(states.IsEnabled(kCmdShowOnlineComments));
  }
  // With no cursor at all, these commands stay enabled and none of them is pushed.
  const ListingCommandStates states = ListingCommandStates::Compute(doc_.Doc(), ListingCursor{});
  for (std::uint32_t id : {kCmdGoTo, kCmdGoBack, kCmdFind, kCmdName, kCmdCommentLine, kCmdBookmarkToggle}) {
    EXPECT_TRUE(states.IsEnabled(id)) << id;
    EXPECT_FALSE(states.IsPushed(id)) << id;
  }
}

// The three-row page starts with the mov at 0x1000 to 0x1004, then the nop at 0x1005. A click
// address is taken only if it lies within the cursor row's bytes; otherwise, or with kNoAddress,
// the row's address is used. So row 0 turns 0x1005 and 0x0FFF into 0x1000, and row 1 turns 0x1003
// into 0x1005. Row -1 is no row and gives kNoAddress.
TEST(CommandStatesTest, TheClickAddressCountsOnlyInsideTheCursorLine) {
  // mov eax, 12345678 (five bytes) at 1000, then nops.
  std::vector<std::uint8_t> bytes(0x10, 0x90);
  const std::uint8_t mov[] = {0xB8, 0x78, 0x56, 0x34, 0x12};
  std::copy(std::begin(mov), std::end(mov), bytes.begin());
  SessionDocument doc(bytes);
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 0x10));
  WalkPage page;
  page.SetTop(DIZA_POS{0x1000, kBody});
  page.Fill(doc.Doc(), 3);
  struct ClickCase {
    std::int32_t cursorRow;
    Address click;
    Address address;
  };
  const std::vector<ClickCase> cases = {
      {0, kNoAddress, 0x1000}, {0, 0x1003, 0x1003}, {0, 0x1004, 0x1004}, {0, 0x1005, 0x1000},
      {0, 0x0FFF, 0x1000},     {1, 0x1003, 0x1005}, {1, 0x1005, 0x1005}, {-1, 0x1003, kNoAddress},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.click);
    page.SetCursor(c.cursorRow);
    const ListingCursor cursor = CursorOfPage(doc.Doc(), page, c.click);
    EXPECT_EQ(cursor.address, c.address);
    // In every case the cursor's line is the cursor row's position, whatever the click address.
    EXPECT_EQ(cursor.line, page.Row(c.cursorRow));
    EXPECT_FALSE(cursor.HasSelection());
  }
  // The painted row's bytes stand for a line the region table has no record
  // of (a segment's default dump).
  page.SetCursor(0);
  // With 16 as the last argument the row is taken to span 16 bytes from 0x1000. So 0x1007 is kept,
  // while 0x1010, one past the end, falls back to the row's address.
  EXPECT_EQ(CursorOfPage(doc.Doc(), page, 0x1007, nullptr, 16).address, 0x1007);
  EXPECT_EQ(CursorOfPage(doc.Doc(), page, 0x1010, nullptr, 16).address, 0x1000);
  // A selection from the mov to the nop after it, as the commands see it.
  PageSelection selection;
  selection.StartAt(DIZA_POS{0x1000, kBody});
  selection.AfterMove(DIZA_POS{0x1005, kBody});
  selection.ShiftReleased();
  page.SetCursor(1);
  const ListingCursor cursor = CursorOfPage(doc.Doc(), page, kNoAddress, &selection);
  EXPECT_EQ(cursor.selection, SelectionState::kFixed);
  EXPECT_EQ(cursor.selectionStart, 0x1000);
  EXPECT_EQ(cursor.selectionLength, 6);
  EXPECT_EQ(cursor.address, 0x1005);
}

TEST(CommandStatesTest, ADataDocumentHasNoCodeAndNoBookmarkSteps) {
  // A data-only document with no bookmarks: at a dump line exactly the data makers are enabled.
  // kData's order is also kStateful's order, so the vectors compare directly.
  SessionDocument doc(std::vector<std::uint8_t>(0x10, 0x90), 0);
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Data(0x1000, 0, 0x10));
  ListingCursor cursor;
  cursor.address = 0x1000;
  cursor.line = DIZA_POS{0x1000, kDizaDumpRecord};
  const ListingCommandStates states = ListingCommandStates::Compute(doc.Doc(), cursor);
  EXPECT_EQ(EnabledOf(states), kData);
  cursor.selection = SelectionState::kFixed;
  cursor.selectionStart = 0x1000;
  cursor.selectionLength = 8;
  // Even over an 8-byte selection, Code stays disabled in this document.
  EXPECT_FALSE(ListingCommandStates::Compute(doc.Doc(), cursor).IsEnabled(kCmdCode));
}

}  // namespace
}  // namespace kv::testing_session
