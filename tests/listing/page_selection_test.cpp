// The Shift rule of the line selection around moves, the marks of the rows
// it covers and its byte range, over a five-byte instruction, a commented
// nop and more nops.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "listing/page_selection.h"
#include "walk_test_support.h"

namespace kv::testing_walk {
namespace {

constexpr std::uint32_t kCode = DizaCodeRecord(32);
constexpr DIZA_POS kMov{0x1000, kCode};
constexpr DIZA_POS kComment5{0x1005, DizaLineWord(1, 0)};
constexpr DIZA_POS kNop5{0x1005, kCode};
constexpr DIZA_POS kNop6{0x1006, kCode};
constexpr DIZA_POS kNop7{0x1007, kCode};

// One navigation move: Shift held or not, the cursor before and after it,
// what the two calls answer and what the selection is afterwards.
struct MoveStep {
  const char* name;
  bool shift;
  DIZA_POS from;
  DIZA_POS to;
  bool releaseAfter;  // Shift released after the move
  bool dropTold;
  bool followTold;
  SelectionState state;
  Address start;  // byte range, when a selection remains
  std::int64_t length;
  std::vector<std::uint8_t> marks;  // of kMov, kComment5, kNop5, kNop6, kNop7
};

TEST(PageSelectionTest, ShiftStartsExtendsFixesAndDropsTheSelection) {
  MakerDocument doc({0xB8, 0x78, 0x56, 0x34, 0x12, 0x90, 0x90, 0x90});
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 8));
  doc.Doc().LineComments().SetComment(0x1005, u"here");

  using S = SelectionState;
  // The steps run in order on one selection.
  const std::vector<MoveStep> steps = {
      {"a move without Shift and without a selection", false, kMov, kNop5, false, false, false, S::kNone, 0, 0,
       {0, 0, 0, 0, 0}},
      {"Shift starts at the cursor and follows it", true, kMov, kNop5, false, false, true, S::kExtending, 0x1000, 6,
       {1, 1, 1, 0, 0}},
      {"it keeps extending while Shift is held", true, kNop5, kNop6, true, false, true, S::kFixed, 0x1000, 7,
       {2, 2, 2, 2, 0}},
      {"Shift over a fixed selection starts anew", true, kNop6, kComment5, false, false, true, S::kExtending,
       0x1005, 2, {0, 1, 1, 1, 0}},
      {"the other end can pass the anchor", true, kComment5, kMov, true, false, true, S::kFixed, 0x1000, 7,
       {2, 2, 2, 2, 0}},
      {"a move without Shift drops it and tells the document", false, kMov, kNop7, false, true, false, S::kNone, 0,
       0, {0, 0, 0, 0, 0}},
      {"a selection of one line covers that line's bytes", true, kMov, kMov, true, false, true, S::kFixed, 0x1000, 5,
       {2, 0, 0, 0, 0}},
  };
  PageSelection selection;
  for (const MoveStep& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(selection.BeforeMove(step.shift, step.from), step.dropTold);
    EXPECT_EQ(selection.AfterMove(step.to), step.followTold);
    if (step.releaseAfter) selection.ShiftReleased();
    EXPECT_EQ(selection.State(), step.state);
    Address start = kNoAddress;
    std::int64_t length = 0;
    EXPECT_EQ(selection.ByteRange(doc.Doc(), &start, &length), step.state != S::kNone);
    if (step.state != S::kNone) {
      EXPECT_EQ(start, step.start);
      EXPECT_EQ(length, step.length);
    }
    std::vector<std::uint8_t> marks;
    for (const DIZA_POS& row : {kMov, kComment5, kNop5, kNop6, kNop7}) marks.push_back(selection.RowMark(row));
    EXPECT_EQ(marks, step.marks);
    EXPECT_EQ(selection.RowMark(kEmptyPosition), 0);
  }
}

}  // namespace
}  // namespace kv::testing_walk
