// The listing commands over a pane: the range a maker takes from the
// selection or the cursor and what the pane is told afterwards, the array
// dialog of the data makers, the end of byte lines, the joining of two dumps
// and the region break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/b_maker_data.h"
#include "listing/maker_byteline.h"
#include "listing/maker_code.h"
#include "listing/maker_dump.h"
#include "listing/run_from_pane.h"
#include "maker_test_support.h"

namespace kv::testing_maker {
namespace {

class FakePane final : public MakerPane {
 public:
  bool Selection(Address* start, std::int64_t* length) const override {
    if (!hasSelection) return false;
    *start = selectionStart;
    *length = selectionLength;
    return true;
  }
  bool SelectionFixed() const override { return hasSelection && fixed; }
  Address CursorAddress() const override { return cursor; }
  DIZA_POS CursorLine() const override { return line; }
  void ClearSelection() override { ++cleared; }
  void MarkupChanged() override { ++markupChanged; }
  void Repaint() override { ++repainted; }
  bool ShowArrayDialog(ArrayDialogValues& values, ArrayDialogChecks& checks) override {
    shown = values;
    if (!ok) return false;
    values.elementsPerLine = perLine;
    checks.collapsed = collapsedBox;
    return true;
  }

  void Select(Address start, std::int64_t length, bool isFixed = true) {
    hasSelection = true;
    selectionStart = start;
    selectionLength = length;
    fixed = isFixed;
  }
  void Cursor(Address address, DIZA_POS cursorLine) {
    hasSelection = false;
    cursor = address;
    line = cursorLine;
  }

  bool hasSelection = false;
  Address selectionStart = kNoAddress;
  std::int64_t selectionLength = 0;
  bool fixed = true;
  Address cursor = kNoAddress;
  DIZA_POS line;
  int cleared = 0;
  int markupChanged = 0;
  int repainted = 0;
  // The dialog: what it was opened with and how the user answers.
  ArrayDialogValues shown;
  bool ok = true;
  std::int32_t perLine = 8;
  bool collapsedBox = false;
};

std::vector<std::uint8_t> Nops() { return std::vector<std::uint8_t>(0x400, 0x90); }

class PaneDocument : public MakerDocument {
 public:
  PaneDocument() : MakerDocument(Nops()) {
    EXPECT_TRUE(Code(0x1000, 0, 0x100));
    EXPECT_TRUE(Data(0x2000, 0x100, 0x100));
    EXPECT_TRUE(Data(0x2100, 0x200, 0x100));  // adjacent: two dumps in two segments
    ForgetLog();
  }
};

TEST(MakerPaneTest, TheSelectionOrTheCursorGivesTheRange) {
  PaneDocument doc;
  FakePane pane;
  pane.Select(0x2005, 3);
  EXPECT_TRUE(MakerCode(doc.Doc()).RunFromPane(pane));
  pane.Cursor(0x1010, {0x1010, kCode32});
  EXPECT_TRUE(MakerDump(doc.Doc()).RunFromPane(pane));
  EXPECT_EQ(doc.Log(), (std::vector<std::string>{"Code(2005-2007)", "Dump(1010-10FF)"}));
  EXPECT_EQ(pane.cleared, 2);
  EXPECT_EQ(pane.markupChanged, 2);
  EXPECT_EQ(pane.repainted, 2);

  pane.Cursor(0x1800, {});
  EXPECT_FALSE(MakerDump(doc.Doc()).RunFromPane(pane));
  EXPECT_EQ(pane.cleared, 2);
  EXPECT_EQ(pane.repainted, 2);
}

TEST(MakerPaneTest, DataMakersAskTheArrayDialogForAFixedSelection) {
  struct DialogCase {
    const char* name;
    bool fixed;
    bool ok;
    std::int32_t perLine;
    bool collapsedBox;
    bool made;
    std::uint32_t record;
    Address collapseEnd;
    bool closed;
  };
  const std::uint32_t own = kDizaOwnFormat;
  const std::vector<DialogCase> cases = {
      {"2 per line, collapsed", true, true, 2, true, true, DizaDataRecord(1, 2, false) | own, 0x200A, true},
      {"5 per line: one line, no collapse", true, true, 5, true, true, DizaDataRecord(1, 5, false) | own, kNoAddress,
       false},
      {"cancel", true, false, 2, false, false, kDump, kNoAddress, false},
      {"still extending: no dialog", false, true, 2, true, true, DizaDataRecord(1, 1, false), kNoAddress, false},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    PaneDocument doc;
    FakePane pane;
    pane.Select(0x2000, 10, c.fixed);
    pane.ok = c.ok;
    pane.perLine = c.perLine;
    pane.collapsedBox = c.collapsedBox;
    EXPECT_EQ(MakerWord(doc.Doc()).RunFromPane(pane), c.made);
    if (c.fixed) {
      EXPECT_EQ(pane.shown.bytes, 10);
      EXPECT_EQ(pane.shown.elements, 5);
      EXPECT_EQ(pane.shown.elementsPerLine, 8);
    }
    EXPECT_EQ(doc.Table().RegionOf(0x2000)->attributes, c.record);
    EXPECT_EQ(doc.Doc().Collapses().EndOf(0x2000), c.collapseEnd);
    EXPECT_EQ(doc.Doc().Collapses().IsClosed(0x2000), c.closed);
    EXPECT_EQ(pane.cleared, c.made ? 1 : 0);
  }
  ArrayDialogMemory() = {};
}

TEST(MakerPaneTest, TheEndOfByteLines) {
  PaneDocument doc;
  DizaTable& table = doc.Table();
  table.Put(0x2020, DizaDataRecord(0, 4, false));
  table.Put(0x2030, DizaBytelineRecord(4));
  table.Put(0x2040, kDump);
  struct EndCase {
    Address x;
    Address end;
  };
  const std::vector<EndCase> cases = {
      {0x2008, 0x2020},  // a dump holds x: the next record
      {0x2020, 0x2040},  // data holds x: the record after the next
      {0x2035, 0x2100},  // byte lines hold x: the record after the next
      {0x2045, 0x2100},  // a dump up to the next segment
      {0x1050, 0x1100},  // code followed by an end mark: the end mark
      {0x1100, 0x1100},  // an end mark stands at x
      {0x1800, 0x1800},  // an end mark holds x
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.x);
    EXPECT_EQ(BytelineEnd(table, c.x), c.end);
  }

  FakePane pane;
  pane.Select(0x2000, 3);
  EXPECT_TRUE(MakerByteline(doc.Doc()).RunFromPane(pane));
  EXPECT_EQ(doc.Log(), (std::vector<std::string>{"Byteline one line length: 3", "Byteline(2000-201D)"}));
  EXPECT_EQ(table.RegionOf(0x2000)->attributes, DizaBytelineRecord(3));
  EXPECT_EQ(table.RegionOf(0x201E)->attributes, kDump);
  pane.Cursor(0x2000, {0x2000, DizaBytelineRecord(3)});
  EXPECT_FALSE(MakerByteline(doc.Doc()).RunFromPane(pane));
}

TEST(MakerPaneTest, DumpOnTheSecondOfTwoDumpsJoinsThem) {
  PaneDocument doc;
  FileDocument& d = doc.Doc();
  ASSERT_TRUE(MakerDump(d).Make(0x2010, 0x20));  // dumps at 2000, 2010, 2030
  CollapseTable& collapses = d.Collapses();
  collapses.RemoveCollapses(0x2000, 0x2100);
  ASSERT_TRUE(collapses.InsertCollapse(0x2000, 0x2010));
  collapses.Close(0x2000);
  ASSERT_TRUE(collapses.InsertCollapse(0x2014, 0x2020));
  doc.ForgetLog();

  FakePane pane;
  pane.Cursor(0x2010, {0x2010, kDump});
  EXPECT_TRUE(MakerDump(d).RunFromPane(pane));
  EXPECT_EQ(doc.Snapshot(), (Records{{0x1000, kCode32}, {0x1100, kEnd}, {0x2000, kDump}, {0x2030, kDump},
                                     {0x2100, kDump}, {0x2200, kEnd}}));
  EXPECT_EQ(collapses.EndOf(0x2000), 0x2030);  // extended over the joined dump, still closed
  EXPECT_TRUE(collapses.IsClosed(0x2000));
  EXPECT_EQ(collapses.EndOf(0x2014), kNoAddress);
  EXPECT_TRUE(doc.Log().empty());
  EXPECT_EQ(pane.repainted, 1);

  // A dump that follows the dump of another segment is made, not joined.
  pane.Cursor(0x2100, {0x2100, kDump});
  EXPECT_TRUE(MakerDump(d).RunFromPane(pane));
  EXPECT_EQ(doc.Log(), (std::vector<std::string>{"Dump(2100-21FF)"}));
  EXPECT_EQ(doc.Table().Find(0x2100), 4);
}

TEST(MakerPaneTest, RegionBreakInsideACodeLine) {
  PaneDocument doc;
  FileDocument& d = doc.Doc();
  FakePane pane;
  const std::uint32_t broken = DizaCodeRecord(32, true);

  pane.Cursor(0x1000, {0x1000, kCode32});
  EXPECT_FALSE(RegionBreak(d, pane));  // the line's own record has no break
  pane.Cursor(0x1003, {0x1001, kCode32});
  EXPECT_TRUE(RegionBreak(d, pane));
  EXPECT_EQ(doc.Table().RegionOf(0x1003)->attributes, broken);
  EXPECT_EQ(doc.Table().RegionOf(0x1003)->address, 0x1003);
  pane.Cursor(0x1003, {0x1003, broken});
  EXPECT_TRUE(RegionBreak(d, pane));
  EXPECT_EQ(doc.Table().Find(0x1003) < 0, true);
  EXPECT_EQ(pane.markupChanged, 3);

  pane.Cursor(0x2003, {0x2000, kDump});  // not a code line
  EXPECT_FALSE(RegionBreak(d, pane));
  EXPECT_EQ(pane.markupChanged, 3);
}

}  // namespace
}  // namespace kv::testing_maker
