// The rows of a page against the per-line lookups they replace: on random
// listings (every line kind, comments, names, on-line comments, nested and
// closed collapses, bookmarks) each row holds the position the collapsing
// walk reaches, the tab text of MakeWalkLineText, the colours and byte cells
// of a line object made afresh, BookmarkColour over its bytes, MarkState and
// whether a region record stands at its address; rows past the end are
// empty. Then the targeted cases: the gutter marks of a page, the region
// tick, pages at and past the end, buffers kept across fills, and the marks
// of the scans layer handed the made rows.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/file_document.h"
#include "foundation/utf8.h"
#include "listing/diza_line.h"
#include "listing/page_rows.h"
#include "random_listing.h"

namespace kv::testing_walk {
namespace {

class StringOut {
 public:
  void Append(std::string_view part) { text += part; }
  void AppendUtf16(std::u16string_view part) { text += Utf16ToUtf8(part); }
  void AppendHex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
      text += kHex[bytes[i] >> 4];
      text += kHex[bytes[i] & 15];
    }
  }
  std::string text;
};

// The tab form of a row ("" for a row that shows no line).
std::string RowText(const PageRow& row) {
  if (row.IsEmpty() || !row.made) return {};
  StringOut out;
  WriteWalkLine(out, row.address.View(), row.kind, row.bytes.data(), row.bytes.size(), row.text, row.online);
  return out.text;
}

// count positions of the collapsing walk from top (empty past the end).
std::vector<DIZA_POS> WalkedPositions(FileDocument& d, const DIZA_POS& top, std::int32_t count, bool online) {
  DizaWalk walk(d);
  walk.SetOnlineLines(online);
  walk.SetPosition(top);
  std::vector<DIZA_POS> positions;
  for (std::int32_t i = 0; i <= count; ++i) {
    if (i > 0) walk.Next();
    positions.push_back(walk.Position());
  }
  return positions;
}

void CheckBodyAgainstFreshLine(FileDocument& d, const PageRow& row) {
  const DizaTable& table = *DizaTable::Of(d);
  const std::int32_t i = table.IndexOfRegion(row.position.address);
  ASSERT_GE(i, 0);
  EXPECT_EQ(row.regionStart, table.At(i).address == row.position.address);
  const Address regionEnd = i + 1 < table.Count() ? table.At(i + 1).address : kNoAddress;
  std::unique_ptr<BDizaBodyLine> line = MakeDizaBodyLine(&d, table.At(i), regionEnd);
  ASSERT_NE(line, nullptr);
  line->SetAddress(row.position.address);
  line->MakeText();
  std::vector<std::uint8_t> colors(line->Text().size());
  line->TextColors(colors.data());
  EXPECT_EQ(row.colors, colors);
  EXPECT_EQ(row.bookmark, d.Bookmarks().BookmarkColour(row.position.address, line->LineLength()));

  static constexpr CellGeometry kUnit{0, 0, 1, 1};
  CellBox box;
  if (!line->CellRect(kUnit, 0, &box)) {
    EXPECT_EQ(row.cells.stride, 0);
    return;
  }
  for (int byte = 0; byte < line->LineLength(); ++byte) {
    ASSERT_TRUE(line->CellRect(kUnit, byte, &box));
    EXPECT_EQ(row.cells.first + byte * row.cells.stride, box.left) << byte;
    EXPECT_EQ(row.cells.width, box.right - box.left);
  }
  const int columns = static_cast<int>(line->Text().size()) + 4;
  for (int column = 0; column < columns; ++column) {
    EXPECT_EQ(row.ByteAtTextColumn(column), line->AddressAt(kUnit, column, 0)) << "column " << column;
  }
}

void RandomBookmarks(std::mt19937& rng, FileDocument& d, const std::vector<Segment>& segments) {
  for (int i = 0; i < 25; ++i) {
    const Segment& s = segments[rng() % segments.size()];
    d.Bookmarks().SetBookmark(s.start + static_cast<Address>(rng() % static_cast<std::uint64_t>(s.size)), u"",
                              static_cast<std::int32_t>(rng() % 4));
  }
}

TEST(PageRowsTest, RowsAgreeWithThePerLineLookups) {
  int bodies = 0, others = 0, marked = 0, cells = 0, bookmarked = 0;
  for (std::uint32_t seed = 300; seed < 316; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<Segment> segments;
    const std::unique_ptr<MakerDocument> made = RandomDocument(rng, &segments, seed % 2 == 0);
    ASSERT_NE(made, nullptr);
    FileDocument& d = made->Doc();
    RandomMakes(rng, d, segments, 80, true);
    std::vector<DIZA_POS> plain;
    {
      BBDizaWalk walk(d);
      plain = WalkDown(walk);
    }
    RandomAnnotations(rng, d, plain, segments);
    RandomBookmarks(rng, d, segments);

    std::vector<DIZA_POS> shown;
    {
      DizaWalk walk(d);
      shown = WalkDown(walk);
    }
    ASSERT_FALSE(shown.empty());
    PageRows page;
    for (int fill = 0; fill < 12; ++fill) {
      SCOPED_TRACE(fill);
      const bool online = rng() % 4 != 0;
      const std::int32_t count = 1 + static_cast<std::int32_t>(rng() % 90);
      // Tops from the walk, near its end, and between lines (normalised).
      DIZA_POS top = shown[rng() % shown.size()];
      if (fill == 0) top = shown[shown.size() - std::min<std::size_t>(shown.size(), 5)];
      if (fill == 1) top.address += 1;
      const std::int32_t lines = page.Fill(d, top, count, PageRowOptions{online, true});
      const std::vector<DIZA_POS> expected = WalkedPositions(d, top, count, online);
      ASSERT_EQ(page.Count(), count);
      std::int32_t expectedLines = 0;
      for (std::int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const PageRow& row = page.Row(i);
        const DIZA_POS& p = expected[static_cast<std::size_t>(i)];
        ASSERT_EQ(Show(row.position), Show(p));
        if (p.IsEmpty()) {
          EXPECT_TRUE(row.IsEmpty());
          EXPECT_EQ(RowText(row), "");
          continue;
        }
        ++expectedLines;
        EXPECT_EQ(RowText(row), LineText(d, p));
        EXPECT_EQ(row.collapse, MarkState(d, p));
        marked += row.collapse != kMarkNone;
        if (row.IsBody()) {
          ++bodies;
          bookmarked += row.bookmark >= 0;
          cells += row.cells.stride > 0;
          ASSERT_NO_FATAL_FAILURE(CheckBodyAgainstFreshLine(d, row));
        } else {
          ++others;
          EXPECT_EQ(row.bookmark, -1);
          EXPECT_TRUE(row.bytes.empty());
          EXPECT_EQ(row.colors, std::vector<std::uint8_t>(row.text.size(), kBodyColorText));
        }
      }
      EXPECT_EQ(lines, expectedLines);
      EXPECT_EQ(Show(page.Next()), Show(expected.back()));
    }
  }
  // The random listings reach every field.
  EXPECT_GT(bodies, 1000);
  EXPECT_GT(others, 100);
  EXPECT_GT(marked, 50);
  EXPECT_GT(cells, 50);
  EXPECT_GT(bookmarked, 20);
}

// A listing of one-byte nops over [1000, 1020); data of three dwords at 2000.
class PageRowsCase : public ::testing::Test {
 protected:
  PageRowsCase() : doc_(std::vector<std::uint8_t>(0x30, 0x90)) {}
  void SetUp() override {
    ASSERT_TRUE(doc_.Started());
    ASSERT_TRUE(doc_.Code(0x1000, 0, 0x20));
    ASSERT_TRUE(doc_.Data(0x2000, 0x20, 0x10));
  }
  FileDocument& D() { return doc_.Doc(); }
  DIZA_POS At(Address address) {
    DizaWalk walk(D());
    walk.SetAddress(address);
    return walk.Position();
  }
  std::string Marks(PageRows& page) {
    std::string marks;
    for (const PageRow& row : page.Rows()) marks += row.IsEmpty() ? '-' : static_cast<char>('0' + row.collapse);
    return marks;
  }

  MakerDocument doc_;
};

TEST_F(PageRowsCase, GutterMarksOfOpenClosedAndNestedCollapses) {
  struct Fold {
    Address start, end;
    bool closed;
  };
  const struct {
    const char* name;
    std::vector<Fold> folds;
    const char* marks;  // rows from 1000
  } cases[] = {
      {"open", {{0x1002, 0x1005, false}}, "00234000"},
      {"closed: one line for the whole range", {{0x1002, 0x1005, true}}, "00100000"},
      {"nested open", {{0x1001, 0x1007, false}, {0x1002, 0x1004, false}}, "02243340"},
      {"closed inside open", {{0x1001, 0x1007, false}, {0x1002, 0x1004, true}}, "02133400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CollapseTable& collapses = D().Collapses();
    while (collapses.Count() > 0) collapses.RemoveCollapseAt(collapses.At(0).start);
    for (const Fold& fold : c.folds) {
      ASSERT_TRUE(collapses.InsertCollapse(fold.start, fold.end));
      if (fold.closed) collapses.Close(fold.start);
    }
    PageRows page;
    page.Fill(D(), At(0x1000), 8);
    EXPECT_EQ(Marks(page), c.marks);
    for (const PageRow& row : page.Rows()) EXPECT_EQ(row.collapse, MarkState(D(), row.position));
  }
}

TEST_F(PageRowsCase, RegionTickOnTheFirstLineOfEachRegion) {
  MakerDword dwords(D());
  ASSERT_TRUE(dwords.Make(0x2004, 12));
  const auto ticks = [&](Address from, std::int32_t rows) {
    PageRows page;
    page.Fill(D(), At(from), rows);
    std::string shown;
    for (const PageRow& row : page.Rows()) shown += row.IsEmpty() ? '-' : row.regionStart ? 'T' : '.';
    return shown;
  };
  // The code region's first lines; its last two, the dump line at 2000 cut
  // by the dwords' record at 2004, the dwords.
  EXPECT_EQ(ticks(0x1000, 3), "T..");
  EXPECT_EQ(ticks(0x101E, 4), "..TT");
}

TEST_F(PageRowsCase, PagesAtAndPastTheEnd) {
  PageRows page;
  // The last line of the listing: one line, then empty rows and no next page.
  DizaWalk last(D());
  ASSERT_TRUE(last.SetLastLine());
  const DIZA_POS end = last.Position();
  EXPECT_EQ(page.Fill(D(), end, 4), 1);
  EXPECT_EQ(Show(page.Row(0).position), Show(end));
  for (std::int32_t i = 1; i < 4; ++i) {
    EXPECT_TRUE(page.Row(i).IsEmpty());
    EXPECT_TRUE(page.Row(i).text.empty());
    EXPECT_STREQ(page.Row(i).kind, "");
  }
  EXPECT_TRUE(page.Next().IsEmpty());
  // An address past every segment and the empty position give no line.
  EXPECT_EQ(page.Fill(D(), DIZA_POS{0x9000, DizaCodeRecord(32)}, 3), 0);
  EXPECT_EQ(page.Fill(D(), kEmptyPosition, 3), 0);
  EXPECT_TRUE(page.Row(0).IsEmpty());
  // A page that ends exactly at the listing's end has no next page; one row
  // shorter has the last line as its next.
  DizaWalk walk(D());
  ASSERT_TRUE(walk.SetFirstLine());
  const std::int32_t total = static_cast<std::int32_t>(CollectDown(walk).size());
  EXPECT_EQ(page.Fill(D(), At(0x1000), total), total);
  EXPECT_TRUE(page.Next().IsEmpty());
  EXPECT_EQ(page.Fill(D(), At(0x1000), total - 1), total - 1);
  EXPECT_EQ(Show(page.Next()), Show(end));
}

TEST_F(PageRowsCase, RowBuffersAreKeptAcrossFills) {
  D().OnlineComments().SetComment(0x1003, u"a note longer than a short string\nand the line below it");
  PageRows page;
  page.Fill(D(), At(0x1000), 40);
  std::vector<const void*> buffers;
  for (const PageRow& row : page.Rows()) {
    buffers.push_back(row.text.data());
    buffers.push_back(row.bytes.data());
    buffers.push_back(row.online.data());
  }
  page.Fill(D(), At(0x1000), 40);
  page.Fill(D(), At(0x1000), 40);
  std::vector<const void*> again;
  for (const PageRow& row : page.Rows()) {
    again.push_back(row.text.data());
    again.push_back(row.bytes.data());
    again.push_back(row.online.data());
  }
  EXPECT_EQ(again, buffers);
  EXPECT_EQ(page.Row(3).online, u"a note longer than a short string");
  EXPECT_EQ(page.Row(4).text, u"and the line below it");
}

// Stands for the scans layer: counts the calls and writes into the rows.
class CountingMarks final : public PageRowMarks {
 public:
  void Mark(FileDocument&, std::span<PageRow> rows) override {
    ++calls;
    seen = rows.size();
    for (PageRow& row : rows) {
      if (row.IsBody()) row.references = static_cast<std::int32_t>(row.position.address & 7);
      row.finds[1].textStart = 0;
      row.finds[1].textLength = 1;
    }
  }
  int calls = 0;
  std::size_t seen = 0;
};

TEST_F(PageRowsCase, MarksAreHandedTheMadeRowsOnce) {
  PageRows page;
  CountingMarks marks;
  page.Fill(D(), At(0x1000), 12, {}, &marks);
  EXPECT_EQ(marks.calls, 1);
  EXPECT_EQ(marks.seen, 12u);
  EXPECT_EQ(page.Row(5).references, 5);
  EXPECT_EQ(page.Row(5).finds[1].textLength, 1);
  EXPECT_EQ(page.Row(5).finds[0].textStart, -1);
  // A fill without marks leaves nothing of the last marks behind.
  page.Fill(D(), At(0x1000), 12);
  EXPECT_EQ(page.Row(5).references, 0);
  EXPECT_EQ(page.Row(5).finds[1].textStart, -1);
}

}  // namespace
}  // namespace kv::testing_walk
