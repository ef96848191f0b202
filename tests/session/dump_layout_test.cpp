/*
 * Checks the byte dump pane's layout helpers and how they tie to a session document. It covers the
 * column layout cycle, rows and bytes per row from pane metrics, and where the page top goes when
 * it follows the listing or shifts. It also covers the hover text, the address runs that map file
 * offsets through segments, and how a listing's cursor, line and selection become dump offsets.
 * The document fixture builds overlapping segments, and every read of its segments or table
 * happens under the document's markup lock.
 */
#include "session/dump_layout.h"

#include <gtest/gtest.h>

#include "listing/diza.h"
#include "listing/run_from_pane.h"
#include "platform/lock.h"
#include "session_document.h"

namespace kv {
namespace {

// The layout toggle walks a fixed ring of three, so three steps from any layout come back to it.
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
  // Worked: hex and text keeps 9 pixels back and costs 26 pixels a byte, so (852 - 9) / 26 = 32.
  // Hex only costs 18 a byte, giving 47. Text only costs one 8-pixel character, giving 106. Widths
  // narrower than the fixed parts still give one byte a row.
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
    // The row count ignores width and layout: 302 / 14 = 21 rows in every case, and a page is
    // bytes per row times rows.
    EXPECT_EQ(geometry.rows, 302 / 14);
    EXPECT_EQ(geometry.PageBytes(), static_cast<std::int64_t>(c.bytesPerRow) * (302 / 14));
  }
  DumpMetrics zero{};
  zero.lineHeight = 0;
  // All-zero metrics with a zero line height still give 2 rows rather than a division fault.
  EXPECT_EQ(ComputeDumpGeometry(zero, DumpColumns::kHexOnly).rows, 2) << "no division by a zero line height";
}

TEST(DumpLayout, FollowingTheListingMovesOnlyForABytePastThePage) {
  // A jump puts the target byte 10 rows, or 160 bytes, below the new top.
  const DumpGeometry geometry{16, 30};  // 480 bytes a page, 10 rows lead
  struct Case {
    std::int64_t top;
    std::int64_t offset;
    std::int64_t newTop;
  };
  // An offset inside [top, top + 480) keeps the top. Otherwise the top becomes offset - 160,
  // clamped at zero: top 1000 with offset 999 gives 839, and offset 20 gives 0. The last case
  // needs 64-bit arithmetic.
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
  // The two labels are joined by CR LF, and an empty address reads n/a.
  EXPECT_EQ(DumpHoverText(u"00000400", u"00401000"), u"FileOffset: 00000400\r\nAddress: 00401000");
  EXPECT_EQ(DumpHoverText(u"00000010", u""), u"FileOffset: 00000010\r\nAddress: n/a");
}

TEST(DumpLayout, ShiftingThePageStaysInsideTheFile) {
  struct Case {
    std::int64_t top, delta, fileSize, page, newTop;
  };
  // The top moves by delta but stays within [0, fileSize - page]: 899 + 1 reaches the last top,
  // 900, and 900 + 1 stays there.
  const Case cases[] = {
      {0, 1, 1000, 100, 1},     {5, -1, 1000, 100, 4},  {0, -1, 1000, 100, 0},
      {900, 1, 1000, 100, 900}, {899, 1, 1000, 100, 900},
      {0, 1, 50, 100, 0},  // a file shorter than a page never moves
  };
  for (const Case& c : cases) EXPECT_EQ(DumpShiftTop(c.top, c.delta, c.fileSize, c.page), c.newTop) << c.top << " " << c.delta;
}

// Code at 0x1000 from offset 0 (0x800 bytes), data at 0x2000 from 0x800
// (0x400 bytes), a small data segment at 0x500 that maps offsets 0x900-0x90F
// again, and nothing for 0xC00 to the end of the file (0x1000).
class DumpDocument : public ::testing::Test {
 protected:
  // All segments lie over 0x1000 bytes of 0x90. ok_ is true only if the start and all three
  // segment calls succeed, which each test asserts first.
  DumpDocument() : document_(std::vector<std::uint8_t>(0x1000, 0x90)) {
    ok_ = document_.Started() && document_.Code(0x1000, 0, 0x800) && document_.Data(0x2000, 0x800, 0x400) &&
          document_.Data(0x500, 0x900, 0x10);
  }
  // Holds the markup lock while reading segments; the guard releases it on return.
  DumpAddressRun At(std::int64_t offset) {
    LockGuard markup(document_.Doc().MarkupLock());
    return DumpAddressAt(document_.Doc().Segments(), offset);
  }
  testing_session::SessionDocument document_;
  bool ok_ = false;
};

TEST_F(DumpDocument, AddressRunsFollowTheFirstSegmentThatMapsAByte) {
  ASSERT_TRUE(ok_);
  struct Case {
    std::int64_t offset;
    Address address;
    std::int64_t length;
  };
  // The run at 0x800 ends after 0x100 bytes because the later segment at 0x500 claims 0x900-0x90F.
  // From 0x910 the data resumes at 0x2000 + 0x110 = 0x2110, with 0xC00 - 0x910 = 0x2F0 bytes left.
  const Case cases[] = {
      {0, 0x1000, 0x800},    {0x7FF, 0x17FF, 1},
      {0x800, 0x2000, 0x100},  // the segment at 0x500 takes 0x900 on
      {0x900, 0x500, 0x10},  {0x90F, 0x50F, 1},
      {0x910, 0x2110, 0x2F0}, {0xBFF, 0x23FF, 1},
  };
  for (const Case& c : cases) {
    const DumpAddressRun run = At(c.offset);
    EXPECT_EQ(run.address, c.address) << std::hex << c.offset;
    EXPECT_EQ(run.length, c.length) << std::hex << c.offset;
    LockGuard markup(document_.Doc().MarkupLock());
    // Each run's address must agree with the document's own offset-to-address mapping.
    EXPECT_EQ(run.address, document_.Doc().OffsetToAddress(c.offset)) << "as the document maps it";
  }
  // An offset no segment maps gives kNoAddress with a run of at least one byte.
  const DumpAddressRun tail = At(0xC00);
  EXPECT_EQ(tail.address, kNoAddress);
  EXPECT_GE(tail.length, 1);
}

// A listing whose cursor, line and selection are plain fields that the test sets; the other
// overrides do nothing or return fixed values.
class FakeListing final : public MakerPane {
 public:
  Address cursor = kNoAddress;
  DIZA_POS line;
  Address selectionStart = kNoAddress;
  std::int64_t selectionLength = 0;
  // Reports no selection while selectionStart is kNoAddress.
  bool Selection(Address* start, std::int64_t* length) const override {
    if (selectionStart == kNoAddress) return false;
    *start = selectionStart, *length = selectionLength;
    return true;
  }
  bool SelectionFixed() const override { return true; }
  Address CursorAddress() const override { return cursor; }
  DIZA_POS CursorLine() const override { return line; }
  void ClearSelection() override {}
  void MarkupChanged() override {}
  void Repaint() override {}
  bool ShowArrayDialog(ArrayDialogValues&, ArrayDialogChecks&) override { return false; }
};

TEST_F(DumpDocument, TheListingsCursorLineAndSelectionBecomeOffsets) {
  ASSERT_TRUE(ok_);
  {
    LockGuard markup(document_.Doc().MarkupLock());
    // The record at 0x1010 gives the listing a line there that spans several bytes.
    document_.Table().Put(0x1010, kDizaDumpRecord);
  }
  FakeListing listing;
  listing.cursor = 0x1010;
  listing.line.address = 0x1010;
  // With the cursor on the line's own address, the mark covers the whole line: offset 0x1010 -
  // 0x1000 = 0x10 and the line's length.
  DumpListingMarks marks = DumpMarksOfListing(document_.Doc(), listing);
  EXPECT_EQ(marks.cursorOffset, 0x10);
  std::int64_t lineLength = 0;
  {
    LockGuard markup(document_.Doc().MarkupLock());
    lineLength = document_.Table().LineLength(0x1010);
  }
  ASSERT_GT(lineLength, 1) << "a line of several bytes shows them all";
  EXPECT_EQ(marks.cursorLength, lineLength);
  EXPECT_EQ(marks.selectionOffset, -1);

  listing.cursor = 0x1013;  // a byte clicked on the line at 0x1010
  marks = DumpMarksOfListing(document_.Doc(), listing);
  EXPECT_EQ(marks.cursorOffset, 0x13);
  // A cursor on a byte inside a line marks only that byte.
  EXPECT_EQ(marks.cursorLength, 1);

  listing.selectionStart = 0x23F0;
  listing.selectionLength = 0x40;  // runs past the data's file bytes
  marks = DumpMarksOfListing(document_.Doc(), listing);
  // The selection from 0x23F0 maps to offset 0xBF0. It is cut where the data segment's file bytes
  // end at 0xC00, leaving 0x10 bytes.
  EXPECT_EQ(marks.selectionOffset, 0xBF0);
  EXPECT_EQ(marks.selectionLength, 0x10);

  listing.cursor = 0x3000;  // no segment
  listing.line.address = 0x3000;
  listing.selectionStart = kNoAddress;
  marks = DumpMarksOfListing(document_.Doc(), listing);
  // An address no segment maps gives offset -1 and length 0.
  EXPECT_EQ(marks.cursorOffset, -1);
  EXPECT_EQ(marks.cursorLength, 0);
}

}  // namespace
}  // namespace kv
