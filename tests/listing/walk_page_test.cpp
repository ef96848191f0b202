// The page fill: rows after the end, the cursor, the next page, collapses and
// on-line lines, and the emergency restart of a page without lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/walk_page.h"
#include "walk_test_support.h"

namespace kv::testing_walk {
namespace {

// This is the body word of a 32-bit code line, the only body kind in these pages.
constexpr std::uint32_t kCode = DizaCodeRecord(32);

// It reads Rows() + 1 entries. The extra row is the next page's top, which the test compares
// against NextPage().
std::vector<std::string> Rows(const WalkPage& page) {
  std::vector<std::string> rows;
  for (std::int32_t i = 0; i <= page.Rows(); ++i) rows.push_back(Show(page.Row(i)));
  return rows;
}

std::string Code(Address address) { return Show(DIZA_POS{address, kCode}); }
// On-line index 0 is the first row below the body, the "below" line, because the first comment
// line sits beside the body.
std::string Online(Address address, std::uint32_t index) { return Show(DIZA_POS{address, DizaLineWord(15, index)}); }

// expected holds rows + 1 positions. cursorAfter is the cursor once Fill has clamped or reset it,
// restarted is Fill's return value, and emergencyLine says whether the log should hold the
// emergency entry.
struct PageCase {
  const char* name;
  DIZA_POS top;
  std::int32_t rows;
  std::int32_t cursor;
  bool onlineLines;
  bool closedCollapse;  // [1001, 1003) closed
  std::vector<std::string> expected;  // rows + 1 positions
  std::int32_t cursorAfter;
  bool restarted;
  bool emergencyLine;
};

// In the first case the nine rows hold six lines, so the cursor drops from 7 to 5, the last real
// row. A top inside the closed collapse [1001, 1003) moves back to 1001. An empty top, or one at
// 0x5000, restarts the page at the first line. The emergency entry is logged only when a cursor
// (not -1) was set, and that cursor resets to 0.
TEST(WalkPageTest, FillWalksRowsPlusOneFromTheTop) {
  // Five nops at 1000 and an on-line comment of two lines at 1004: six lines.
  const std::string e = "empty";
  const std::vector<PageCase> cases = {
      {"a page longer than the listing", {0x1000, kCode}, 8, 7, true, false,
       {Code(0x1000), Code(0x1001), Code(0x1002), Code(0x1003), Code(0x1004), Online(0x1004, 0), e, e, e}, 5,
       false, false},
      {"the next page's top after the last row", {0x1000, kCode}, 3, 1, true, false,
       {Code(0x1000), Code(0x1001), Code(0x1002), Code(0x1003)}, 1, false, false},
      {"on-line lines left out", {0x1002, kCode}, 4, 3, false, false,
       {Code(0x1002), Code(0x1003), Code(0x1004), e, e}, 2, false, false},
      {"a closed collapse shows as one line", {0x1000, kCode}, 4, 0, true, true,
       {Code(0x1000), Code(0x1001), Code(0x1003), Code(0x1004), Online(0x1004, 0)}, 0, false, false},
      {"a top inside a closed collapse", {0x1002, kCode}, 2, 0, true, true,
       {Code(0x1001), Code(0x1003), Code(0x1004)}, 0, false, false},
      {"an empty top with a cursor", kEmptyPosition, 2, 1, true, false,
       {Code(0x1000), Code(0x1001), Code(0x1002)}, 0, true, true},
      {"an empty top without a cursor", kEmptyPosition, 2, -1, true, false,
       {Code(0x1000), Code(0x1001), Code(0x1002)}, -1, true, false},
      {"a top past the end", {0x5000, kCode}, 1, 0, true, false, {Code(0x1000), Code(0x1001)}, 0, true, true},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Five nops from file offset 0 are mapped to 1000-1004 below.
    MakerDocument doc(std::vector<std::uint8_t>(5, 0x90));
    ASSERT_TRUE(doc.Started());
    ASSERT_TRUE(doc.Code(0x1000, 0, 5));
    FileDocument& d = doc.Doc();
    d.OnlineComments().SetComment(0x1004, u"side\nbelow");
    if (c.closedCollapse) {
      // The arguments are the start, a length of 2 and closed, which gives [1001, 1003).
      ASSERT_TRUE(d.AddCollapse(0x1001, 2, true));
    }
    // The log is cleared here so that only entries written by Fill are compared at the end of the
    // loop.
    doc.ForgetLog();

    WalkPage page;
    page.SetTop(c.top);
    page.SetCursor(c.cursor);
    EXPECT_EQ(page.Fill(d, c.rows, c.onlineLines), c.restarted);
    EXPECT_EQ(Rows(page), c.expected);
    EXPECT_EQ(page.Cursor(), c.cursorAfter);
    EXPECT_EQ(Show(page.NextPage()), c.expected.back());
    EXPECT_EQ(Show(page.Top()), c.expected.front());
    const std::vector<std::string> log = doc.Log();
    EXPECT_EQ(log, c.emergencyLine ? std::vector<std::string>{"DP emergency mode"} : std::vector<std::string>{});
  }
}

// Even without segments, Fill reports no restart and logs nothing. All five rows come back empty
// and the cursor 3 falls to 0.
TEST(WalkPageTest, APageOfADocumentWithoutSegmentsIsEmpty) {
  MakerDocument doc(std::vector<std::uint8_t>(5, 0x90));
  ASSERT_TRUE(doc.Started());
  doc.ForgetLog();
  WalkPage page;
  page.SetTop(DIZA_POS{0x1000, kCode});
  page.SetCursor(3);
  EXPECT_FALSE(page.Fill(doc.Doc(), 4));
  EXPECT_EQ(Rows(page), std::vector<std::string>(5, "empty"));
  EXPECT_EQ(page.Cursor(), 0);
  EXPECT_FALSE(page.HasLines());
  EXPECT_TRUE(doc.Log().empty());
}

TEST(WalkPageTest, RefillFollowsAChangedMarkup) {
  // The top stood on a comment line that has gone: the page starts at the
  // first line of the same address.
  MakerDocument doc(std::vector<std::uint8_t>(8, 0x90));
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 8));
  FileDocument& d = doc.Doc();
  d.LineComments().SetComment(0x1002, u"a\nb");
  WalkPage page;
  // The top starts on the second of the two comment lines at 1002.
  page.SetTop(DIZA_POS{0x1002, DizaLineWord(1, 1)});
  page.Fill(d, 2);
  EXPECT_EQ(Rows(page), (std::vector<std::string>{Show(DIZA_POS{0x1002, DizaLineWord(1, 1)}), Code(0x1002),
                                                  Code(0x1003)}));
  // With one comment line left, index 1 no longer exists, and the refill moves the top to index 0
  // at the same address.
  d.LineComments().SetComment(0x1002, u"only");
  page.Fill(d, 2);
  EXPECT_EQ(Rows(page), (std::vector<std::string>{Show(DIZA_POS{0x1002, DizaLineWord(1, 0)}), Code(0x1002),
                                                  Code(0x1003)}));
  EXPECT_TRUE(page.HasLines());
}

}  // namespace
}  // namespace kv::testing_walk
