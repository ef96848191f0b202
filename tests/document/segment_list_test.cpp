// Segment list: the checks of Add, the lookups and the arithmetic over gaps.
#include "document/segment_list.h"

#include <gtest/gtest.h>

#include <limits>

namespace kv {
namespace {

// The file size given to each Add; offset plus file size must stay inside it.
constexpr std::int64_t kFile = 0x1000;

// The segment spans its virtual size, 0x10000 to 0x12000, but only the first 0x1000 bytes come
// from the file: the file part's end 0x11000 still maps to offset 0x1000, one byte past does not,
// and FileBytesFrom counts only bytes up to that end.
TEST(SegmentList, VirtualPartMapsUpToTheEndOfTheFilePart) {
  SegmentList list;
  ASSERT_EQ(list.Add(32, 0x10000, 0, 0x1000, 0x2000, kFile), SegmentRefusal::kNone);
  const KSegment* s = list.FindSegment(0x10000);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Size(), 0x2000);
  EXPECT_EQ(list.AddressToOffset(0x11000), 0x1000);
  EXPECT_EQ(list.AddressToOffset(0x11001), -1);
  EXPECT_EQ(list.BytesToEnd(0x11000), 0x1000);
  EXPECT_EQ(list.FileBytesFrom(0x10FFF), 1);
  EXPECT_EQ(list.FileBytesFrom(0x11000), 0);
  EXPECT_EQ(list.OffsetToAddress(0xFFF), 0x10FFF);
  // Offset 0x1000 is the end of the file part, which the reverse mapping does not turn into an
  // address.
  EXPECT_EQ(list.OffsetToAddress(0x1000), kNoAddress);
  EXPECT_EQ(list.FindSegment(0x12000), nullptr);
  EXPECT_EQ(list.LowestStart(), 0x10000);
  EXPECT_EQ(list.HighestEnd(), 0x12000);
}

TEST(SegmentList, RefusesWithTheReason) {
  struct Row {
    const char* what;
    Address start;
    std::int64_t offset, fileSize, virtualSize;
    SegmentRefusal expected;
  };
  // Ends are exclusive, so segments touching 0x1000..0x1100 are accepted, while an empty segment
  // at the same start and an offset whose sum with the size would overflow are refused.
  const Row rows[] = {
      {"negative file size", 0x5000, 0, -1, 0, SegmentRefusal::kSizeIllegal},
      {"past the file end", 0x5000, 0x800, 0x900, 0, SegmentRefusal::kOutFile},
      {"negative offset", 0x5000, -5, 0x10, 0, SegmentRefusal::kOutFile},
      {"huge offset does not wrap", 0x5000, std::numeric_limits<std::int64_t>::max(), 2, 0, SegmentRefusal::kOutFile},
      {"starts inside", 0x1080, 0, 0x10, 0, SegmentRefusal::kInside},
      {"covers a segment", 0x0F00, 0, 0x1000, 0, SegmentRefusal::kInside},
      {"ends inside", 0x0F80, 0, 0x100, 0, SegmentRefusal::kInside},
      {"same start, empty", 0x1000, 0, 0, 0, SegmentRefusal::kInside},
      {"negative start", -0x100, 0, 0x10, 0, SegmentRefusal::kAddressIllegal},
      {"end past the largest address", std::numeric_limits<Address>::max() - 4, 0, 0x10, 0,
       SegmentRefusal::kAddressIllegal},
      {"touching below", 0x0F00, 0, 0x100, 0, SegmentRefusal::kNone},
      {"touching above", 0x1100, 0, 0x100, 0, SegmentRefusal::kNone},
  };
  for (const Row& row : rows) {
    SegmentList list;
    ASSERT_EQ(list.Add(0, 0x1000, 0, 0x100, 0, kFile), SegmentRefusal::kNone);
    EXPECT_EQ(list.Add(0, row.start, row.offset, row.fileSize, row.virtualSize, kFile), row.expected) << row.what;
    // A refused Add must leave the list as it was, with only the first segment.
    EXPECT_EQ(list.Count(), row.expected == SegmentRefusal::kNone ? 2 : 1) << row.what;
  }
}

// Starts inserted out of order come back sorted by SegmentAt; 0x5100 is the exclusive end of the
// fifth segment, so SegmentIndex misses it, yet IsInSpan accepts it because the span runs from the
// lowest start to the highest end, gaps included.
TEST(SegmentList, InsertsInAddressOrderAndFindsByBinarySearch) {
  SegmentList list;
  // Added out of order and past one chunk of the pointer table.
  const Address starts[] = {0x9000, 0x1000, 0x5000, 0x3000, 0x7000, 0x2000, 0x8000, 0x4000, 0x6000, 0xA000};
  for (Address start : starts) ASSERT_EQ(list.Add(16, start, 0, 0x100, 0, kFile), SegmentRefusal::kNone);
  ASSERT_EQ(list.Count(), 10);
  for (std::int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list.SegmentAt(i)->Start(), 0x1000 * (i + 1));
  EXPECT_EQ(list.SegmentAt(10), nullptr);
  EXPECT_EQ(list.SegmentAt(-1), nullptr);
  EXPECT_EQ(list.SegmentIndex(0x50FF), 4);
  EXPECT_EQ(list.SegmentIndex(0x5100), -1);
  EXPECT_EQ(list.SegmentIndex(0x0FFF), -1);
  EXPECT_TRUE(list.IsInSpan(0x5100));
  EXPECT_FALSE(list.IsInSpan(0xA100));
  EXPECT_TRUE(list.SameSegment(0x5000, 0x50FF));
  EXPECT_FALSE(list.SameSegment(0x50FF, 0x5100));
}

TEST(SegmentList, EmptySegmentHoldsNoAddressAndHidesNothing) {
  SegmentList list;
  ASSERT_EQ(list.Add(0, 0x2000, 0, 0, 0, kFile), SegmentRefusal::kNone);
  EXPECT_EQ(list.FindSegment(0x2000), nullptr);
  // A segment around the empty one would make the search miss it.
  EXPECT_EQ(list.Add(0, 0x1F00, 0, 0x200, 0, kFile), SegmentRefusal::kInside);
  ASSERT_EQ(list.Add(0, 0x2001, 0, 0x10, 0, kFile), SegmentRefusal::kNone);
  EXPECT_NE(list.FindSegment(0x2001), nullptr);
}

// Three segments with gaps between them: 0x1000..0x1100, 0x2000..0x2100 and 0x3000..0x3010, 0x210
// bytes in all.
class SegmentArithmetic : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(list.Add(0, 0x1000, 0, 0x100, 0, kFile), SegmentRefusal::kNone);
    ASSERT_EQ(list.Add(0, 0x2000, 0, 0x100, 0, kFile), SegmentRefusal::kNone);
    ASSERT_EQ(list.Add(0, 0x3000, 0, 0x10, 0, kFile), SegmentRefusal::kNone);
  }
  SegmentList list;
};

TEST_F(SegmentArithmetic, MoveAddressSkipsGaps) {
  struct Row {
    Address from;
    std::int64_t delta;
    Address expected;
  };
  // MoveAddress counts only segment bytes and clamps at the lowest start and the highest end. A
  // step back from a start lands on the last byte of the segment before, so 0x3005 less 0x10A
  // spends 5 to reach 0x3000, 1 to 0x20FF, 0xFF to 0x2000, 1 to 0x10FF and the last 4 to 0x10FB.
  const Row rows[] = {
      {0x10F0, 0x20, 0x2010},
      {0x2000, -1, 0x10FF},
      {0x2000, 0x1000, 0x3010},                     // the highest end
      {0x10F0, 0x10, 0x1100},                       // may stop on a segment's end
      {0x1000, -1, 0x1000},                         // the lowest start
      {0x3005, -0x10A, 0x10FB},                     // back over two gaps
      {0x1010, 0x1F0, 0x2100},
      {0x1010, 0x1F1, 0x3001},
      {0x2500, 5, 0x2500},                          // not in a segment: unchanged
      {0x3000, std::numeric_limits<std::int64_t>::min(), 0x1000},
      {0x1000, std::numeric_limits<std::int64_t>::max(), 0x3010},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(list.MoveAddress(row.from, row.delta), row.expected) << std::hex << row.from << " " << row.delta;
  }
}

TEST_F(SegmentArithmetic, DistanceCountsSegmentBytesOnly) {
  struct Row {
    Address from, to;
    std::int64_t expected;
  };
  // Distance counts segment bytes from from up to to: 0x1080 to 0x2080 is 0x80 left in the first
  // segment plus 0x80 in the second. A from below the lowest start counts from that start; a to
  // before from, or a from in a gap, gives 0.
  const Row rows[] = {
      {0x1080, 0x2080, 0x100},
      {0x1080, 0x1090, 0x10},
      {0x1080, 0x1080, 0},
      {0x2080, 0x1080, 0},
      {0x1000, 0x3010, 0x210},
      {kNoAddress, kNoAddress, 0x210},  // the whole space
      {0x0500, 0x2001, 0x101},          // from below the lowest start
      {0x1080, 0x2000, 0x80},           // to on the next start
      {0x1080, 0x2100, 0x180},          // to on the next end
      {0x1500, 0x2080, 0},              // from in a gap
  };
  for (const Row& row : rows) {
    EXPECT_EQ(list.Distance(row.from, row.to), row.expected) << std::hex << row.from << ".." << row.to;
  }
}

TEST_F(SegmentArithmetic, MoveByTheDistanceReturnsToTheAddress) {
  // Moving forward stops on a segment's end rather than jumping the gap, so
  // the move lands on b, or on the end before b when b starts a segment.
  const Address points[] = {0x1000, 0x1001, 0x10FF, 0x2000, 0x2080, 0x20FF, 0x3000, 0x300F};
  for (Address a : points) {
    for (Address b : points) {
      if (b < a) continue;
      Address expected = b;
      // From 0x1000 to 0x2000 the distance is 0x100, and moving that far forward stops at 0x1100,
      // the end of the first segment.
      if (b != a && b == 0x2000) expected = 0x1100;
      if (b != a && b == 0x3000) expected = 0x2100;
      EXPECT_EQ(list.MoveAddress(a, list.Distance(a, b)), expected) << std::hex << a << " " << b;
      // Moving back by the same distance returns to a exactly, since a step back from a start goes
      // straight to the previous segment's last byte.
      EXPECT_EQ(list.MoveAddress(b, -list.Distance(a, b)), a) << std::hex << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace kv
