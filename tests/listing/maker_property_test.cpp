// Random makes of every kind over random ranges of a random file with
// several segments (added in random order, some adjacent): after every make
// the table is sorted with one record per address, every segment starts with
// a region and ends with an end mark (or the next segment's start), no
// region lies outside the segments, a refused make changes nothing; at the
// end the lines of every segment tile it exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "listing/b_maker_data.h"
#include "listing/b_maker_stringz.h"
#include "listing/maker_byteline.h"
#include "listing/maker_code.h"
#include "listing/maker_dump.h"
#include "maker_test_support.h"
#include "random_bytes.h"

namespace kv::testing_maker {
namespace {

// A segment as added to the document: code chooses Code or Data registration, and End is one past
// its last byte.
struct Segment {
  bool code;
  Address start;
  std::int64_t size;
  Address End() const { return start + size; }
};

using testing_random::RandomBytes;

// Builds 3 to 5 segments in ascending address order starting at 0x10000, each 0x40 to 0x3FF bytes
// long.
std::vector<Segment> RandomSegments(std::mt19937& rng) {
  std::vector<Segment> segments;
  Address at = 0x10000;
  const int count = 3 + static_cast<int>(rng() % 3);
  for (int i = 0; i < count; ++i) {
    const std::int64_t size = 0x40 + static_cast<std::int64_t>(rng() % 0x3C0);
    segments.push_back({rng() % 2 == 0, at, size});
    // One time in three the next segment starts right at this one's end, making the two adjacent;
    // otherwise a gap of 0x10 to 0x10F bytes follows.
    at += size + ((rng() % 3) == 0 ? 0 : 0x10 + static_cast<std::int64_t>(rng() % 0x100));
  }
  return segments;
}

// Draws a maker. Values 0-4 of the first draw pick a kind directly, and 5-8 fall through to a
// second draw among the four data makers.
std::unique_ptr<BMaker> RandomMaker(std::mt19937& rng, FileDocument& d) {
  switch (rng() % 9) {
    case 0: return std::make_unique<MakerCode>(d);
    case 1: return std::make_unique<MakerDump>(d);
    // Bytes per line range over 0 to 39, so 0 comes up too, which the make test shows being
    // refused.
    case 2: return std::make_unique<MakerByteline>(d, static_cast<std::uint32_t>(rng() % 40));
    case 3: return std::make_unique<MakerAsciiz>(d);
    case 4: return std::make_unique<MakerUnicode>(d);
    default: break;
  }
  std::unique_ptr<BMakerData> data;
  switch (rng() % 4) {
    case 0: data = std::make_unique<MakerByte>(d); break;
    case 1: data = std::make_unique<MakerWord>(d); break;
    case 2: data = std::make_unique<MakerDword>(d); break;
    default: data = std::make_unique<MakerQword>(d); break;
  }
  // The whole random word becomes the format, so every per-line count and format bit gets
  // exercised; a quarter of the data makers collapse.
  data->SetFormat(static_cast<std::uint32_t>(rng()));
  data->SetCollapse(rng() % 4 == 0);
  return data;
}

bool InSegment(const std::vector<Segment>& segments, Address a) {
  return std::any_of(segments.begin(), segments.end(),
                     [a](const Segment& s) { return a >= s.start && a < s.End(); });
}

void CheckTable(MakerDocument& doc, const std::vector<Segment>& segments) {
  const Records records = doc.Snapshot();
  // Strictly increasing addresses prove both the order and that no address has two records.
  for (std::size_t i = 1; i < records.size(); ++i) ASSERT_LT(records[i - 1].first, records[i].first);
  auto find = [&records](Address a) -> const std::pair<Address, std::uint32_t>* {
    // Attributes 0 is the smallest value, so lower_bound lands on the record at a if one exists.
    auto it = std::lower_bound(records.begin(), records.end(), std::make_pair(a, std::uint32_t{0}));
    return it != records.end() && it->first == a ? &*it : nullptr;
  };
  for (const Segment& s : segments) {
    const auto* first = find(s.start);
    ASSERT_NE(first, nullptr) << std::hex << s.start;
    ASSERT_FALSE(IsDizaEnd(first->second)) << std::hex << s.start;
    const auto* last = find(s.End());
    ASSERT_NE(last, nullptr) << std::hex << s.End();
    // The address after a segment holds an end mark exactly when no other segment covers it; for
    // adjacent segments it holds the next segment's start record instead.
    ASSERT_EQ(IsDizaEnd(last->second), !InSegment(segments, s.End())) << std::hex << s.End();
  }
  for (const auto& [address, attributes] : records) {
    if (IsDizaEnd(attributes)) {
      ASSERT_FALSE(InSegment(segments, address)) << std::hex << address;
      continue;
    }
    ASSERT_TRUE(InSegment(segments, address)) << std::hex << address;
    const std::uint32_t kind = DizaKind(attributes);
    ASSERT_TRUE(kind == kDizaString || kind == kDizaDump || kind == kDizaCode || kind == kDizaData);
    if (kind == kDizaData) {
      const std::uint32_t perLine = attributes & kDizaPerLine;
      const std::uint32_t size = 1u << ((attributes & kDizaElementMask) >> kDizaElementShift);
      ASSERT_GE(perLine, 1u);
      // A data line may pass 255 bytes by less than one element: 32 qwords make 256 bytes, which
      // is within 255 + 8 - 1 = 262.
      ASSERT_LE(perLine * size, 255u + size - 1);
    }
    if (kind == kDizaString) {
      ASSERT_GE(attributes & kDizaStringLength, 1u);
    }
  }
}

// Walks every segment by line lengths: the lines tile it, and a line start
// is its own line start (for code only near its region start, where the
// decoder's search window reaches the region start).
void CheckLines(MakerDocument& doc, const std::vector<Segment>& segments) {
  DizaTable& table = doc.Table();
  for (const Segment& s : segments) {
    Address a = s.start;
    while (a < s.End()) {
      const std::int64_t length = table.LineLength(a);
      ASSERT_GE(length, 1) << std::hex << a;
      ASSERT_LE(a + length, s.End()) << std::hex << a;
      const Diza* region = table.RegionOf(a);
      ASSERT_NE(region, nullptr);
      // Code lines are checked only within 200 bytes of their region's record, and only at their
      // start; other kinds are also checked at their last byte.
      if (DizaKind(region->attributes) != kDizaCode || a - region->address < 200) {
        ASSERT_EQ(table.LineStart(a), a) << std::hex << a;
        if (DizaKind(region->attributes) != kDizaCode) {
          ASSERT_EQ(table.LineStart(a + length - 1), a) << std::hex << a;
        }
      }
      a += length;
    }
    // The last line must end exactly at the segment end, neither past it nor short of it.
    ASSERT_EQ(a, s.End());
  }
}

TEST(MakerPropertyTest, RandomMakesKeepTheTableSound) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<Segment> segments = RandomSegments(rng);
    std::int64_t fileSize = 0;
    for (const Segment& s : segments) fileSize += s.size;
    // The file holds exactly the segments' bytes, since each segment takes the next file bytes in
    // the shuffled order below.
    MakerDocument doc(RandomBytes(rng, static_cast<std::size_t>(fileSize)), 32);
    ASSERT_TRUE(doc.Started());

    std::vector<std::size_t> order(segments.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Segments are registered in shuffled order, and their file offsets follow that same order, so
    // the test assumes neither address order nor file order.
    std::shuffle(order.begin(), order.end(), rng);
    std::int64_t offset = 0;
    for (std::size_t i : order) {
      const Segment& s = segments[i];
      ASSERT_TRUE(s.code ? doc.Code(s.start, offset, s.size) : doc.Data(s.start, offset, s.size));
      offset += s.size;
    }
    ASSERT_NO_FATAL_FAILURE(CheckTable(doc, segments));

    FileDocument& d = doc.Doc();
    d.GetOptions().File.CodeMakeShift.Set(static_cast<std::int32_t>(rng() % 7));
    d.GetOptions().File.StringzMaxLength.Set(8 + static_cast<std::int32_t>(rng() % 60));
    // Starts are drawn from 8 bytes below the first segment to 8 bytes past the last, so some fall
    // in gaps or outside every segment.
    const Address low = segments.front().start - 8;
    const Address span = segments.back().End() + 8 - low;
    int madeCount = 0;
    for (int step = 0; step < 120; ++step) {
      const Address start = low + static_cast<Address>(rng() % static_cast<std::uint64_t>(span));
      const unsigned pick = rng() % 20;
      // Of 20 picks, 6 give -1 (no count), 1 gives 0, and 13 give a count of 1 to 300.
      const std::int64_t count = pick < 6 ? -1 : pick == 6 ? 0 : 1 + static_cast<std::int64_t>(rng() % 300);
      const Records before = doc.Snapshot();
      std::unique_ptr<BMaker> maker = RandomMaker(rng, d);
      const bool made = maker->Make(start, count);
      maker.reset();
      madeCount += made ? 1 : 0;
      if (!made) {
        ASSERT_EQ(doc.Snapshot(), before) << "refused make changed the table at step " << step;
      }
      ASSERT_NO_FATAL_FAILURE(CheckTable(doc, segments)) << "step " << step;
    }
    // The sequence must really change the table, not only be refused.
    EXPECT_GT(madeCount, 30);
    // The setup table has one start per segment and at most one end mark each, so more than twice
    // the segment count means the makes added records.
    EXPECT_GT(doc.Table().Count(), static_cast<std::int32_t>(2 * segments.size()));
    ASSERT_NO_FATAL_FAILURE(CheckLines(doc, segments));
  }
}

}  // namespace
}  // namespace kv::testing_maker
