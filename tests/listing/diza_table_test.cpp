// The region table: records of new segments in any order, Put and its
// end-mark rule, erasing, region lookups, line starts and lengths of every
// kind (code deep inside a region included), the collapse checks and
// ClosedSize.
#include <gtest/gtest.h>

#include <vector>

#include "maker_test_support.h"

namespace kv::testing_maker {
namespace {

std::vector<std::uint8_t> Nops(std::size_t size) { return std::vector<std::uint8_t>(size, 0x90); }

struct SegmentSpec {
  bool code;
  Address start;
  std::int64_t size;
};

struct SegmentCase {
  const char* name;
  std::int32_t codeSize;
  std::vector<SegmentSpec> segments;  // in the order they are added
  Records expected;
};

TEST(DizaTableTest, RecordsOfNewSegmentsInAnyOrder) {
  const std::vector<SegmentCase> cases = {
      {"apart", 32, {{true, 0x1000, 0x100}, {false, 0x2000, 0x100}},
       {{0x1000, kCode32}, {0x1100, kEnd}, {0x2000, kDump}, {0x2100, kEnd}}},
      {"adjacent, ascending", 32, {{true, 0x1000, 0x100}, {false, 0x1100, 0x100}},
       {{0x1000, kCode32}, {0x1100, kDump}, {0x1200, kEnd}}},
      // The later segment's end mark must not replace the start of the
      // segment added before it.
      {"adjacent, descending", 32, {{false, 0x1100, 0x100}, {true, 0x1000, 0x100}},
       {{0x1000, kCode32}, {0x1100, kDump}, {0x1200, kEnd}}},
      // The new start must replace the end mark of the segment before it,
      // although that end mark is not the last record.
      {"filling a gap", 32, {{true, 0x1000, 0x100}, {true, 0x1200, 0x100}, {false, 0x1100, 0x100}},
       {{0x1000, kCode32}, {0x1100, kDump}, {0x1200, kCode32}, {0x1300, kEnd}}},
      {"16-bit code", 16, {{true, 0x100, 0x10}}, {{0x100, DizaCodeRecord(16)}, {0x110, kEnd}}},
      {"64-bit code", 64, {{true, 0x100, 0x10}}, {{0x100, 0xC2000000u}, {0x110, kEnd}}},
      {"empty segment", 32, {{false, 0x2000, 0}}, {}},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakerDocument doc(Nops(0x400), c.codeSize);
    ASSERT_TRUE(doc.Started());
    for (const SegmentSpec& s : c.segments) {
      ASSERT_TRUE(s.code ? doc.Code(s.start, 0, s.size) : doc.Data(s.start, 0, s.size));
    }
    EXPECT_EQ(doc.Snapshot(), c.expected);
  }
}

// Base table: code 1000-1100, data 2000-2100.
class DizaTableFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(doc.Started());
    ASSERT_TRUE(doc.Code(0x1000, 0, 0x100));
    ASSERT_TRUE(doc.Data(0x2000, 0x100, 0x100));
  }
  MakerDocument doc{Nops(0x400)};
};

TEST(DizaTableTest, PutKeepsEndMarksAndStaysInsideSegments) {
  struct PutCase {
    const char* name;
    Address address;
    std::uint32_t attributes;
    Records expected;
  };
  const Records base = {{0x1000, kCode32}, {0x1100, kEnd}, {0x2000, kDump}, {0x2100, kEnd}};
  const std::vector<PutCase> cases = {
      {"insert", 0x1050, kDump, {{0x1000, kCode32}, {0x1050, kDump}, {0x1100, kEnd}, {0x2000, kDump}, {0x2100, kEnd}}},
      {"replace", 0x1000, kDump, {{0x1000, kDump}, {0x1100, kEnd}, {0x2000, kDump}, {0x2100, kEnd}}},
      {"end mark kept", 0x1100, kCode32, base},
      // The last end mark too: no region may run past the last segment.
      {"last end mark kept", 0x2100, kCode32, base},
      {"no region in a gap", 0x1800, kCode32, base},
      {"no end mark inside a segment", 0x1050, kEnd, base},
  };
  for (const PutCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakerDocument fresh(Nops(0x400));
    ASSERT_TRUE(fresh.Code(0x1000, 0, 0x100));
    ASSERT_TRUE(fresh.Data(0x2000, 0x100, 0x100));
    fresh.Table().Put(c.address, c.attributes);
    EXPECT_EQ(fresh.Snapshot(), c.expected);
  }
}

TEST_F(DizaTableFixture, ErasingNeverTouchesEndMarks) {
  DizaTable& table = doc.Table();
  table.Put(0x1010, kDump);
  table.Put(0x1020, kCode32);
  table.Put(0x2010, kDump);
  EXPECT_EQ(table.EraseRange(0x1000, 0x2100), 5);
  EXPECT_EQ(doc.Snapshot(), (Records{{0x1100, kEnd}, {0x2100, kEnd}}));
  EXPECT_FALSE(table.EraseAt(0x1100));
  EXPECT_FALSE(table.EraseAt(0x1234));
  EXPECT_EQ(table.EraseRange(0x2100, 0x2000), 0);
  EXPECT_EQ(table.Count(), 2);
}

TEST_F(DizaTableFixture, RegionLookups) {
  const DizaTable& table = doc.Table();
  EXPECT_EQ(table.RegionOf(0xFFF), nullptr);
  EXPECT_EQ(table.RegionOf(0x10FF)->address, 0x1000);
  EXPECT_EQ(table.RegionOf(0x1800)->attributes, kEnd);
  EXPECT_EQ(table.RegionEnd(0x1000), 0x1100);
  EXPECT_EQ(table.RegionEnd(0x1050), 0x1100);
  EXPECT_EQ(table.RegionEnd(0x1100), 0x1100);  // an end mark stands there
  EXPECT_EQ(table.RegionEnd(0x2100), 0x2100);
  EXPECT_EQ(table.RegionEnd(0x2200), kNoAddress);
  EXPECT_EQ(table.NextRecord(0x1100), 0x2000);
  EXPECT_EQ(table.NextRecord(0x2100), kNoAddress);
}

TEST_F(DizaTableFixture, LineStartsAndLengthsOfEveryKind) {
  DizaTable& table = doc.Table();
  table.Put(0x2013, DizaDataRecord(2, 2, false));  // 2 dwords: 8 bytes a line
  table.Put(0x2027, DizaBytelineRecord(5));
  table.Put(0x2031, DizaAsciizRecord(4, 1));
  table.Put(0x2035, DizaUnicodeRecord(3));  // 6 bytes
  table.Put(0x203B, kDump);
  table.Put(0x2050, DizaAsciizRecord(2, 1));  // a string shorter than its region
  table.Put(0x2060, kDump);
  struct LineCase {
    Address address;
    Address lineStart;
    std::int64_t length;  // of the line at lineStart
  };
  const std::vector<LineCase> cases = {
      {0x2000, 0x2000, 16}, {0x200F, 0x2000, 16}, {0x2010, 0x2010, 3},  // dump cut at the data record
      {0x2013, 0x2013, 8},  {0x201C, 0x201B, 8},  {0x2025, 0x2023, 4},  // data, last line cut
      {0x2027, 0x2027, 5},  {0x202B, 0x2027, 5},  {0x202C, 0x202C, 5},  // byte lines
      {0x2031, 0x2031, 4},  {0x2034, 0x2031, 4},                        // 8-bit string
      {0x2035, 0x2035, 6},  {0x203A, 0x2035, 6},                        // UTF-16 string
      {0x203B, 0x203B, 16}, {0x204C, 0x204B, 5},                        // dump cut at its end
      {0x2051, 0x2050, 2},  {0x2052, 0x2052, 2},                        // past the string's length
      {0x2100, kNoAddress, 0}, {0x1800, kNoAddress, 0}, {0x0FFF, kNoAddress, 0},  // no region
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    EXPECT_EQ(table.LineStart(c.address), c.lineStart);
    EXPECT_EQ(table.LineLength(c.lineStart), c.length);
  }
}

// Instructions of lengths 5, 1, 2, 5, 1, 4 (32-bit), 18 bytes a group.
std::vector<std::uint8_t> Mixed() {
  return {0xB8, 0x01, 0x00, 0x00, 0x00, 0x90, 0x89, 0xC8, 0x05, 0x02, 0x00, 0x00, 0x00, 0xC3, 0x8D, 0x44, 0x24, 0x08};
}

TEST(DizaTableCodeTest, LineStartsInsideCodeFarFromTheRegionStart) {
  // 1016 nops, then mixed instructions: an address 1000 and more bytes into
  // the region is placed by decoding near it, not from the region start.
  std::vector<std::uint8_t> bytes = Nops(1016);
  std::vector<Address> starts;
  std::vector<std::int64_t> lengths;
  const std::vector<std::uint8_t> group = Mixed();
  const std::int64_t groupLengths[] = {5, 1, 2, 5, 1, 4};
  while (bytes.size() < 0x600) {
    std::int64_t at = static_cast<std::int64_t>(bytes.size());
    for (std::int64_t length : groupLengths) {
      starts.push_back(0x4000 + at);
      lengths.push_back(length);
      at += length;
    }
    bytes.insert(bytes.end(), group.begin(), group.end());
  }
  MakerDocument doc(bytes);
  ASSERT_TRUE(doc.Code(0x4000, 0, static_cast<std::int64_t>(bytes.size())));
  DizaTable& table = doc.Table();
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    for (Address a = starts[i]; a < starts[i + 1]; ++a) {
      SCOPED_TRACE(testing::Message() << std::hex << a);
      ASSERT_EQ(table.LineStart(a), starts[i]);
    }
    ASSERT_EQ(table.LineLength(starts[i]), lengths[i]);
    ASSERT_TRUE(table.IsLineStart(starts[i]));
    if (lengths[i] > 1) {
      ASSERT_FALSE(table.IsLineStart(starts[i] + 1));
    }
  }
  // An instruction cut by a record ends at it.
  table.Put(starts[0] + 2, DizaCodeRecord(32, true));
  EXPECT_EQ(table.LineLength(starts[0]), 2);
}

TEST_F(DizaTableFixture, CollapseChecksAskForLineStarts) {
  FileDocument& d = doc.Doc();
  doc.ForgetLog();
  EXPECT_FALSE(d.AddCollapse(0x2004, 0x0C, false));
  EXPECT_FALSE(d.AddCollapse(0x2000, 0x12, false));
  EXPECT_TRUE(d.AddCollapse(0x2010, 0x20, false));
  // A collapse may end where its segment ends.
  EXPECT_TRUE(d.AddCollapse(0x2000, 0x100, true));
  EXPECT_EQ(doc.Log(), (std::vector<std::string>{"Collapse 2004 illegal top address",
                                                 "Collapse 2000 illegel bottom address 2012"}));
  DizaTable& table = doc.Table();
  EXPECT_EQ(table.ClosedSize(0x2000), 0x100);
  EXPECT_EQ(table.ClosedSize(0x2010), 16);
  EXPECT_EQ(table.ClosedSize(0x1000), 1);  // no collapse: the line (one nop)
}

}  // namespace
}  // namespace kv::testing_maker
