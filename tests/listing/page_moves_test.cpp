// The pager moves over a listing of twenty one-byte lines: line, page, top,
// bottom and wheel moves at the edges of the page and of the listing, closed
// collapses skipped, go-to on and off the page, and the back history they
// record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "listing/page_moves.h"
#include "walk_test_support.h"

namespace kv::testing_walk {
namespace {

// The code record for 32-bit decoding; each line of a PageDocument carries it, so a position built
// from a bare address compares equal through Show with the one the page holds.
constexpr std::uint32_t kCode = DizaCodeRecord(32);

// One value per PageMoves call that Apply makes; only kWheel reads the rotation of a case.
enum class Move { kLineUp, kLineDown, kPageUp, kPageDown, kTop, kBottom, kWheel };

// A page given by its top address, cursor row and row count, one move, and the top and cursor row
// expected after it.
struct MoveCase {
  const char* name;
  Address top;
  std::int32_t cursor;
  std::int32_t rows;
  Move move;
  std::int32_t rotation;  // kWheel
  bool closedCollapse;    // [1003, 1008) closed
  Address topAfter;
  std::int32_t cursorAfter;
};

// Twenty nops at 1000: one line per address.
class PageDocument : public MakerDocument {
 public:
  explicit PageDocument(bool closedCollapse = false) : MakerDocument(std::vector<std::uint8_t>(20, 0x90)) {
    if (!Started() || !Code(0x1000, 0, 20)) return;
    // AddCollapse(0x1003, 5, true) closes [1003, 1008), so the walk shows 1003 and then 1008, and
    // 1004 to 1007 take no rows.
    ready_ = !closedCollapse || Doc().AddCollapse(0x1003, 5, true);
  }
  bool Ready() const { return ready_; }

 private:
  bool ready_ = false;
};

void Apply(PageMoves& moves, Move move, std::int32_t rotation) {
  switch (move) {
    case Move::kLineUp: moves.LineUp(); break;
    case Move::kLineDown: moves.LineDown(); break;
    case Move::kPageUp: moves.PageUp(); break;
    case Move::kPageDown: moves.PageDown(); break;
    case Move::kTop: moves.Top(); break;
    case Move::kBottom: moves.Bottom(); break;
    case Move::kWheel: moves.Wheel(rotation); break;
  }
}

TEST(PageMovesTest, MovesTheTopAndTheCursor) {
  const std::vector<MoveCase> cases = {
      {"line down moves the cursor", 0x1000, 2, 5, Move::kLineDown, 0, false, 0x1000, 3},
      {"line down on the last row scrolls one line", 0x1000, 4, 5, Move::kLineDown, 0, false, 0x1001, 4},
      {"line down at the end of the listing does nothing", 0x100F, 4, 5, Move::kLineDown, 0, false, 0x100F, 4},
      {"line down on the last line of a short page stays", 0x1011, 2, 5, Move::kLineDown, 0, false, 0x1011, 2},
      {"line up moves the cursor", 0x1005, 3, 5, Move::kLineUp, 0, false, 0x1005, 2},
      {"line up on row 0 scrolls one line back", 0x1005, 0, 5, Move::kLineUp, 0, false, 0x1004, 0},
      {"line up on the first line does nothing", 0x1000, 0, 5, Move::kLineUp, 0, false, 0x1000, 0},
      {"page down takes the next page's top", 0x1000, 2, 5, Move::kPageDown, 0, false, 0x1005, 0},
      {"page down on the last page goes to the last line", 0x1010, 0, 5, Move::kPageDown, 0, false, 0x1010, 3},
      {"page up puts the cursor above the old top", 0x100A, 2, 5, Move::kPageUp, 0, false, 0x1005, 4},
      {"page up on the first page only moves the cursor", 0x1000, 3, 5, Move::kPageUp, 0, false, 0x1000, 0},
      {"page up near the first line keeps the line above the old top", 0x1002, 3, 5, Move::kPageUp, 0, false,
       0x1000, 1},
      {"top", 0x100A, 3, 5, Move::kTop, 0, false, 0x1000, 0},
      {"bottom", 0x1000, 0, 5, Move::kBottom, 0, false, 0x100F, 4},
      {"bottom of a listing shorter than the page", 0x1005, 0, 30, Move::kBottom, 0, false, 0x1000, 19},
      {"a wheel notch of 240 down moves six lines", 0x1000, 0, 5, Move::kWheel, -240, false, 0x1002, 4},
      {"a wheel notch of 120 up moves three lines", 0x1005, 1, 5, Move::kWheel, 120, false, 0x1003, 0},
      {"half a notch moves a line", 0x1005, 1, 5, Move::kWheel, -60, false, 0x1005, 2},
      {"line down steps over a closed collapse", 0x1000, 3, 5, Move::kLineDown, 0, true, 0x1000, 4},
      {"page down skips a closed collapse", 0x1000, 0, 5, Move::kPageDown, 0, true, 0x1009, 0},
      {"page up skips a closed collapse", 0x100A, 0, 5, Move::kPageUp, 0, true, 0x1001, 4},
      {"line up over a closed collapse lands on its start", 0x1008, 0, 5, Move::kLineUp, 0, true, 0x1003, 0},
  };
  // A fresh document per case keeps one case's closed collapse out of the next.
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageDocument doc(c.closedCollapse);
    ASSERT_TRUE(doc.Ready());
    // Forgets the lines written while the document was set up, so the check at the end sees only
    // what the move itself writes.
    doc.ForgetLog();
    WalkPage page;
    page.SetTop(DIZA_POS{c.top, kCode});
    page.SetCursor(c.cursor);
    // The page is filled before PageMoves is made, so the move starts from rows that match the
    // top.
    page.Fill(doc.Doc(), c.rows);
    PageMoves moves(doc.Doc(), page, c.rows);
    Apply(moves, c.move, c.rotation);
    EXPECT_EQ(Show(page.Top()), Show(DIZA_POS{c.topAfter, kCode}));
    EXPECT_EQ(page.Cursor(), c.cursorAfter);
    // The page is filled for the new top.
    EXPECT_EQ(Show(page.Row(0)), Show(page.Top()));
    // A move writes nothing to the log.
    EXPECT_TRUE(doc.Log().empty());
  }
}

// The cases fit rotation times three over 120, truncated toward zero, with the sign flipped: -60
// gives 1, 39 and -39 give 0, -360 gives 9.
TEST(PageMovesTest, WheelLinesAreThreeANotchDownForNegativeRotation) {
  const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
      {-240, 6}, {240, -6}, {-120, 3}, {120, -3}, {-60, 1}, {39, 0}, {-39, 0}, {0, 0}, {-360, 9}};
  for (const auto& [rotation, lines] : cases) {
    EXPECT_EQ(PageMoves::WheelLines(rotation), lines) << rotation;
  }
}

// Started but never mapped: every move leaves the cursor on row 0 though it was set to 2, the page
// keeps no lines, and a go-to fails without a history entry.
TEST(PageMovesTest, ADocumentWithoutSegmentsKeepsEmptyRowsAndTheCursorOnRowZero) {
  MakerDocument doc(std::vector<std::uint8_t>(4, 0x90));
  ASSERT_TRUE(doc.Started());
  WalkPage page;
  page.SetCursor(2);
  PageMoves moves(doc.Doc(), page, 3);
  for (Move move : {Move::kLineDown, Move::kPageDown, Move::kBottom, Move::kLineUp, Move::kPageUp, Move::kTop}) {
    Apply(moves, move, 0);
    EXPECT_EQ(page.Cursor(), 0);
    EXPECT_FALSE(page.HasLines());
  }
  EXPECT_FALSE(moves.GoToAddress(0x1000));
  EXPECT_EQ(doc.Doc().BackHistory().Count(), 0);
}

// The thumb counts bytes of segments only: Range is 0x10 code bytes plus 0x20 dump bytes, the gap
// between 1010 and 3000 adds nothing.
TEST(PageMovesTest, TheThumbMovesOverTheBytesOfTheSegments) {
  // Code [1000, 1010) with [1002, 1008) closed, a gap, a dump [3000, 3020).
  MakerDocument doc(std::vector<std::uint8_t>(0x30, 0x90));
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 0x10));
  ASSERT_TRUE(doc.Data(0x3000, 0x10, 0x20));
  ASSERT_TRUE(doc.Doc().AddCollapse(0x1002, 6, true));
  WalkPage page;
  PageMoves moves(doc.Doc(), page, 4);
  EXPECT_EQ(moves.Range(), 0x30);
  const std::vector<std::pair<std::int64_t, Address>> cases = {
      {-5, 0x1000},   {0, 0x1000},      {1, 0x1001},      {4, 0x1002} /* hidden: the collapse's start */,
      {0xF, 0x100F},  {0x10, 0x3000},   {0x18, 0x3000},   {0x25, 0x3010},
      {0x30, 0x3010} /* the highest address - 1 */,       {0x7FFFFFFF, 0x3010}};
  for (const auto& [thumb, top] : cases) {
    SCOPED_TRACE(thumb);
    // The cursor is set to row 2 before each jump, since a jump near the end can move it up.
    page.SetCursor(2);
    moves.ThumbTo(thumb);
    EXPECT_EQ(page.Top().address, top);
    EXPECT_EQ(page.Row(0).address, top);
    EXPECT_EQ(moves.Thumb(), doc.Doc().Distance(0x1000, top));
  }
  // The cursor keeps its row where the page has lines down to it.
  page.SetCursor(2);
  moves.ThumbTo(1);
  EXPECT_EQ(moves.Thumb(), 1);
  EXPECT_EQ(page.Cursor(), 2);
}

struct GoToCase {
  const char* name;
  Address top;
  std::int32_t cursor;
  std::int32_t rows;
  Address target;
  Address topAfter;
  std::int32_t cursorAfter;
};

// A target off the page stands a third of the rows down: with six rows it goes on row 2, so 100C
// takes top 100A and 1004 takes top 1002; with nine rows a third is 3, 1001 would need a top
// before 1000, so the top is 1000 and the cursor row 1.
TEST(PageMovesTest, GoToAddressScrollsOnlyWhenTheTargetIsOffThePage) {
  const std::vector<GoToCase> cases = {
      {"a target on the page moves only the cursor", 0x1000, 0, 5, 0x1003, 0x1000, 3},
      {"a target below the page stands a third down", 0x1000, 1, 6, 0x100C, 0x100A, 2},
      {"a target above the page stands a third down", 0x100A, 4, 6, 0x1004, 0x1002, 2},
      {"a target near the first line", 0x100A, 0, 9, 0x1001, 0x1000, 1},
  };
  for (const GoToCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageDocument doc;
    ASSERT_TRUE(doc.Ready());
    WalkPage page;
    page.SetTop(DIZA_POS{c.top, kCode});
    page.SetCursor(c.cursor);
    page.Fill(doc.Doc(), c.rows);
    // The line under the cursor before the jump is the one the history is expected to hold.
    const DIZA_POS from = page.Row(c.cursor);
    PageMoves moves(doc.Doc(), page, c.rows);
    ASSERT_TRUE(moves.GoToAddress(c.target));
    EXPECT_EQ(page.Top().address, c.topAfter);
    EXPECT_EQ(page.Cursor(), c.cursorAfter);
    EXPECT_EQ(page.Row(page.Cursor()).address, c.target);
    // The position left is the most recent history entry.
    ASSERT_EQ(doc.Doc().BackHistory().Count(), 1);
    EXPECT_EQ(doc.Doc().BackHistory().At(0), from);
  }
}

// Target 1005 lies in the closed collapse [1003, 1008); once it is open the five rows from 1000
// end at 1004, so 1005 is below the page and stands a third down: top 1004, row 1.
TEST(PageMovesTest, GoToOpensTheCollapseThatHidesTheTarget) {
  PageDocument doc(true);
  ASSERT_TRUE(doc.Ready());
  WalkPage page;
  page.SetTop(DIZA_POS{0x1000, kCode});
  page.Fill(doc.Doc(), 5);
  PageMoves moves(doc.Doc(), page, 5);
  ASSERT_TRUE(moves.GoToAddress(0x1005));
  EXPECT_FALSE(doc.Doc().Collapses().IsClosed(0x1003));
  // Once open the target lies below the page: it stands a third down.
  EXPECT_EQ(page.Top().address, 0x1004);
  EXPECT_EQ(page.Cursor(), 1);
  EXPECT_EQ(page.Row(1).address, 0x1005);
}

TEST(PageMovesTest, GoBackWalksTheHistoryAndTwoJumpsFromOnePlaceAddOneEntry) {
  PageDocument doc;
  ASSERT_TRUE(doc.Ready());
  WalkPage page;
  page.SetTop(DIZA_POS{0x1000, kCode});
  page.SetCursor(0);
  page.Fill(doc.Doc(), 5);
  PageMoves moves(doc.Doc(), page, 5);
  EXPECT_FALSE(moves.GoBack());
  EXPECT_EQ(page.Cursor(), 0);

  // Each go-to records the line under the cursor before it moves.
  ASSERT_TRUE(moves.GoToAddress(0x1003));  // records 1000
  ASSERT_TRUE(moves.GoBack());             // back at 1000
  EXPECT_EQ(page.Row(page.Cursor()).address, 0x1000);
  ASSERT_TRUE(moves.GoToAddress(0x1010));  // from 1000 again: nothing new
  EXPECT_EQ(doc.Doc().BackHistory().Count(), 1);

  // From 1010, a place not yet recorded, a go-to adds a second entry.
  ASSERT_TRUE(moves.GoToAddress(0x1002));  // records 1010
  EXPECT_EQ(doc.Doc().BackHistory().Count(), 2);
  ASSERT_TRUE(moves.GoBack());
  EXPECT_EQ(page.Row(page.Cursor()).address, 0x1010);
  ASSERT_TRUE(moves.GoBack());
  EXPECT_EQ(page.Row(page.Cursor()).address, 0x1000);
  // Past the oldest entry the history starts again at the newest.
  ASSERT_TRUE(moves.GoBack());
  EXPECT_EQ(page.Row(page.Cursor()).address, 0x1010);
  // An address after the listing's end is refused without a history entry.
  EXPECT_FALSE(moves.GoToAddress(0x2000));
  EXPECT_EQ(doc.Doc().BackHistory().Count(), 2);
}

}  // namespace
}  // namespace kv::testing_walk
