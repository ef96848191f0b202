// The collapse marks of the gutter: boxes on the first body line of a
// collapse that folds more than one line, vertical lines down its inside,
// the closing corner on its last line, at segment ends and at the end of the
// listing too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/mark_state.h"
#include "walk_test_support.h"

namespace kv::testing_walk {
namespace {

struct Fold {
  Address start;
  Address end;
  bool closed;
};

struct MarkCase {
  const char* name;
  std::vector<Fold> folds;
  Address address;
  int step;  // lines walked down from the address's first line (no folding)
  CollapseMark mark;
};

TEST(MarkStateTest, MarksOfEveryKindOfLine) {
  // [1000, 1020) and [2000, 2008), one nop per byte; 1008 has a comment line,
  // a name and an on-line comment line below its body line.
  const std::vector<MarkCase> cases = {
      {"no collapse", {}, 0x1008, 2, kMarkNone},
      {"open box", {{0x1008, 0x1010, false}}, 0x1008, 2, kMarkOpenBox},
      {"closed box", {{0x1008, 0x1010, true}}, 0x1008, 2, kMarkClosedBox},
      {"comment line at the start", {{0x1008, 0x1010, false}}, 0x1008, 0, kMarkNone},
      {"name line at the start", {{0x1008, 0x1010, false}}, 0x1008, 1, kMarkNone},
      {"comment line inside an outer collapse", {{0x1004, 0x1018, false}, {0x1008, 0x1010, false}}, 0x1008, 0,
       kMarkVerticalLine},
      {"on-line comment line at the start", {{0x1008, 0x1010, false}}, 0x1008, 3, kMarkVerticalLine},
      {"one-line collapse draws no box", {{0x1004, 0x1005, false}}, 0x1004, 0, kMarkNone},
      {"its on-line lines make a one-byte collapse foldable", {{0x1008, 0x1009, false}}, 0x1008, 2,
       kMarkOpenBox},
      {"inside", {{0x1008, 0x1010, false}}, 0x1009, 0, kMarkVerticalLine},
      {"last line", {{0x1008, 0x1010, false}}, 0x100F, 0, kMarkClosingCorner},
      {"first line after", {{0x1008, 0x1010, false}}, 0x1010, 0, kMarkNone},
      {"nested: the inner box", {{0x1004, 0x1018, false}, {0x100C, 0x1010, false}}, 0x100C, 0, kMarkOpenBox},
      {"nested: the inner corner", {{0x1004, 0x1018, false}, {0x100C, 0x1010, false}}, 0x100F, 0,
       kMarkClosingCorner},
      {"nested: back on the outer line", {{0x1004, 0x1018, false}, {0x100C, 0x1010, false}}, 0x1010, 0,
       kMarkVerticalLine},
      {"corner at the end of a segment", {{0x1018, 0x1020, false}}, 0x101F, 0, kMarkClosingCorner},
      {"corner at the end of the listing", {{0x2004, 0x2008, false}}, 0x2007, 0, kMarkClosingCorner},
      {"a line above the collapse", {{0x1018, 0x1020, false}}, 0x1017, 0, kMarkNone},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakerDocument doc(std::vector<std::uint8_t>(0x28, 0x90));
    ASSERT_TRUE(doc.Started());
    ASSERT_TRUE(doc.Code(0x1000, 0, 0x20));
    ASSERT_TRUE(doc.Code(0x2000, 0x20, 0x8));
    FileDocument& d = doc.Doc();
    d.LineComments().SetComment(0x1008, u"above");
    ASSERT_TRUE(d.Names().AddName(0x1008, u"here"));
    d.OnlineComments().SetComment(0x1008, u"side\nbelow");
    for (const Fold& fold : c.folds) {
      ASSERT_TRUE(d.Collapses().InsertCollapse(fold.start, fold.end));
      if (fold.closed) d.Collapses().Close(fold.start);
    }
    BBDizaWalk walk(d);
    ASSERT_TRUE(walk.SetAddress(c.address));
    ASSERT_EQ(walk.Down(c.step), c.step);
    ASSERT_EQ(walk.Position().address, c.address);
    EXPECT_EQ(MarkState(d, walk.Position()), c.mark) << LineText(d, walk.Position());
  }
}

// Down the whole listing the marks of one collapse form a box, a line and a
// corner: exactly one box and one corner per collapse of several lines.
TEST(MarkStateTest, EveryCollapseHasOneBoxAndOneCorner) {
  MakerDocument doc(std::vector<std::uint8_t>(0x28, 0x90));
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 0x20));
  ASSERT_TRUE(doc.Code(0x2000, 0x20, 0x8));
  FileDocument& d = doc.Doc();
  for (const Fold fold : {Fold{0x1002, 0x1006, false}, Fold{0x100A, 0x1020, false}, Fold{0x2001, 0x2008, true}}) {
    ASSERT_TRUE(d.Collapses().InsertCollapse(fold.start, fold.end));
    if (fold.closed) d.Collapses().Close(fold.start);
  }
  BBDizaWalk walk(d);
  ASSERT_TRUE(walk.SetFirstLine());
  std::string marks;
  for (const DIZA_POS& position : CollectDown(walk)) marks += static_cast<char>('0' + MarkState(d, position));
  // 1000-1007: 0 0 2 3 3 4 0 0 | 1008-101F: 0 0 2, twenty 3, 4 | 2000-2007: 0 1 3 3 3 3 3 4
  EXPECT_EQ(marks, "00233400" "002" + std::string(20, '3') + "4" "01333334");
}

}  // namespace
}  // namespace kv::testing_walk
