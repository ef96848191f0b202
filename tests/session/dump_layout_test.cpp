#include "session/dump_layout.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(DumpLayout, TextLayoutCyclesThroughThree) {
  DumpColumns columns = DumpColumns::kHexAndText;
  columns = NextDumpColumns(columns);
  EXPECT_EQ(columns, DumpColumns::kHexOnly);
  columns = NextDumpColumns(columns);
  EXPECT_EQ(columns, DumpColumns::kTextOnly);
  EXPECT_EQ(NextDumpColumns(columns), DumpColumns::kHexAndText);
}

// Room for the columns: 1000 - 40 - 16 - 80 - 12 = 852 pixels; characters
// 8 pixels wide, rows 14 pixels high.
TEST(DumpLayout, BytesPerRowFollowTheCellOfTheLayout) {
  struct Case {
    DumpColumns columns;
    int width;
    int bytesPerRow;
  };
  const Case cases[] = {
      {DumpColumns::kHexAndText, 1000, (852 - 9) / 26},
      {DumpColumns::kHexOnly, 1000, 852 / 18},
      {DumpColumns::kTextOnly, 1000, 852 / 8},
      {DumpColumns::kHexAndText, 100, 1},  // narrower than the fixed parts
      {DumpColumns::kTextOnly, 0, 1},
  };
  for (const Case& c : cases) {
    DumpMetrics metrics{c.width, 300, 40, 16, 80, 8, 14};
    const DumpGeometry geometry = ComputeDumpGeometry(metrics, c.columns);
    EXPECT_EQ(geometry.bytesPerRow, c.bytesPerRow) << static_cast<int>(c.columns) << " " << c.width;
    EXPECT_EQ(geometry.rows, 302 / 14);
    EXPECT_EQ(geometry.PageBytes(), static_cast<std::int64_t>(c.bytesPerRow) * (302 / 14));
  }
  DumpMetrics zero{};
  zero.lineHeight = 0;
  EXPECT_EQ(ComputeDumpGeometry(zero, DumpColumns::kHexOnly).rows, 2) << "no division by a zero line height";
}

TEST(DumpLayout, FollowingTheListingMovesOnlyForABytePastThePage) {
  const DumpGeometry geometry{16, 30};  // 480 bytes a page, 10 rows lead
  struct Case {
    std::int64_t top;
    std::int64_t offset;
    std::int64_t newTop;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, 479, 0},
      {0, 480, 480 - 160},
      {1000, 999, 999 - 160},
      {1000, 1479, 1000},
      {5, 100, 5},                   // a page shifted by a byte stays
      {1000, 20, 0},                 // never before the file
      {0, 5000000000LL, 5000000000LL - 160},  // past 32 bits
  };
  for (const Case& c : cases) EXPECT_EQ(DumpFollowTop(c.top, geometry, c.offset), c.newTop) << c.offset;
}

TEST(DumpLayout, HoverTextNamesBothOrNotApplicable) {
  EXPECT_EQ(DumpHoverText(u"00000400", u"00401000"), u"FileOffset: 00000400\r\nAddress: 00401000");
  EXPECT_EQ(DumpHoverText(u"00000010", u""), u"FileOffset: 00000010\r\nAddress: n/a");
}

}  // namespace
}  // namespace kv
