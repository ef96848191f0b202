// What a Make asks of the rest of the document: the busy check against the
// reference scan over the whole touched lines, ClearRange and the rescan over
// the same lines, the collapse of a long region, the found-strings entries
// and code pages of string makers, the string length limit, the report flag
// and the refusal of code in a data document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/bookmark_store.h"
#include "listing/b_maker_stringz.h"
#include "listing/maker_code.h"
#include "listing/maker_dump.h"
#include "maker_test_support.h"

namespace kv::testing_maker {
namespace {

// Bytes at file 0x1001..0x1005 form one five-byte instruction, which the busy cases rely on. File
// 0x100..0x1FF (address 0x2000 on) is 'x', except "Hi" with its null at file 0x120, which is
// address 0x2020.
std::vector<std::uint8_t> Bytes() {
  std::vector<std::uint8_t> bytes(0x300, 0x90);
  const std::uint8_t code[] = {0x90, 0xB8, 0x00, 0x05, 0x00, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x00, 0xC3};
  std::copy(std::begin(code), std::end(code), bytes.begin());
  for (std::size_t i = 0x100; i < 0x200; ++i) bytes[i] = 'x';
  const std::uint8_t text[] = {'H', 'i', 0};
  std::copy(std::begin(text), std::end(text), bytes.begin() + 0x120);
  return bytes;
}

class EffectsDocument : public MakerDocument {
 public:
  // The log is cleared after the segments are set up, so each test sees only the lines of the Make
  // it runs.
  explicit EffectsDocument(std::uint32_t flags = 0) : MakerDocument(Bytes(), 32, flags) {
    EXPECT_TRUE(Code(0x1000, 0, 0x100));
    EXPECT_TRUE(Data(0x2000, 0x100, 0x100));
    ForgetLog();
  }
};

TEST(MakerEffectsTest, TheReferenceScanBlocksTheTouchedLinesNotJustTheRange) {
  struct BusyCase {
    const char* name;
    Range busy;
    bool made;
  };
  // Dump(1003, 2) touches the instruction lines [1001, 1006).
  const std::vector<BusyCase> cases = {
      {"the first line's cut part", {0x1001, 0x1002}, false},
      {"the last line's rest", {0x1005, 0x1006}, false},
      {"before the lines", {0x1000, 0x1001}, true},
      {"after the lines", {0x1006, 0x1100}, true},
  };
  for (const BusyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EffectsDocument doc;
    const Records before = doc.Snapshot();
    doc.References().busy = c.busy;
    // Dump(0x1003, 2) cuts the instruction [0x1001, 0x1006), so the busy check covers that whole
    // line. The first two cases overlap it and are refused; the last two touch only neighbouring
    // bytes.
    EXPECT_EQ(MakerDump(doc.Doc()).Make(0x1003, 2), c.made);
    if (c.made) continue;
    // A refused Make leaves the records as they were and removes no references.
    EXPECT_EQ(doc.Snapshot(), before);
    EXPECT_EQ(doc.Log(), (std::vector<std::string>{"Dump(1003-1004) the address is busy by refers scan."}));
    EXPECT_TRUE(doc.References().removed.empty());
  }
}

TEST(MakerEffectsTest, ClearsAndRescansTheTouchedLines) {
  for (const bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "references enabled" : "references disabled");
    // The flag decides only whether the touched lines are rescanned; removal happens either way.
    EffectsDocument doc(enabled ? kFileFlagRefers : 0);
    FileDocument& d = doc.Doc();
    d.Bookmarks().SetBookmark(0x1001, u"in the cut line", 0);
    d.Bookmarks().SetBookmark(0x1006, u"after", 0);
    ASSERT_TRUE(d.Collapses().InsertCollapse(0x1005, 0x1010));
    ASSERT_TRUE(d.Collapses().InsertCollapse(0x1006, 0x1010));
    EXPECT_TRUE(MakerDump(d).Make(0x1003, 2));
    EXPECT_EQ(doc.References().removed, (std::vector<Range>{{0x1001, 0x1006}}));
    EXPECT_EQ(doc.References().rescanned,
              enabled ? (std::vector<Range>{{0x1001, 0x1006}}) : std::vector<Range>{});
    // The bookmark and the collapse that start inside the cleared line [0x1001, 0x1006) are
    // dropped, while those at 0x1006 remain.
    EXPECT_EQ(d.Bookmarks().BookmarkColour(0x1001, 1), -1);
    EXPECT_NE(d.Bookmarks().BookmarkColour(0x1006, 1), -1);
    EXPECT_EQ(d.Collapses().EndOf(0x1005), kNoAddress);
    EXPECT_EQ(d.Collapses().EndOf(0x1006), 0x1010);
  }
}

TEST(MakerEffectsTest, LongDumpsGetACollapse) {
  struct CollapseCase {
    const char* name;
    std::int64_t count;
    bool collapsed;
    Address end;  // of the collapse at 2000, -1 for none
    bool closed;
  };
  // With 16 bytes per dump line, 16 bytes make one line and no collapse, and 17 bytes make two
  // lines and an open collapse to 0x2011. SetCollapsed gives a closed collapse.
  const std::vector<CollapseCase> cases = {
      {"one line", 16, false, kNoAddress, false},
      {"two lines", 17, false, 0x2011, false},
      {"asked closed", 0x40, true, 0x2040, true},
  };
  for (const CollapseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EffectsDocument doc;
    MakerDump maker(doc.Doc());
    maker.SetCollapsed(c.collapsed);
    EXPECT_TRUE(maker.Make(0x2000, c.count));
    EXPECT_EQ(doc.Doc().Collapses().EndOf(0x2000), c.end);
    EXPECT_EQ(doc.Doc().Collapses().IsClosed(0x2000), c.closed);
  }
}

TEST(MakerEffectsTest, StringsEnterTheFoundStringsInTheirCodePage) {
  struct CodepageCase {
    std::int32_t option;  // StringCodepage: 0 ANSI, 1 OEM, 2 UTF-8
    std::uint32_t recordCodepage;
    std::int32_t type;
  };
  // Each option index maps to the record code page one above it, and to its found-string type.
  // Make with -1 takes "Hi" and its null, 3 bytes.
  for (const CodepageCase& c : {CodepageCase{0, 1, 1}, CodepageCase{1, 2, 3}, CodepageCase{2, 3, 4}}) {
    SCOPED_TRACE(c.option);
    EffectsDocument doc;
    doc.Doc().GetOptions().File.StringCodepage.SetIndex(c.option);
    EXPECT_TRUE(MakerAsciiz(doc.Doc()).Make(0x2020, -1));
    EXPECT_EQ(doc.Table().RegionOf(0x2020)->attributes, DizaAsciizRecord(3, c.recordCodepage));
    EXPECT_EQ(doc.Strings().added, (std::vector<FoundString>{{0x2020, 3, c.type}}));
  }
  EffectsDocument doc;
  // Four bytes of UTF-16 enter the found strings as two units.
  EXPECT_TRUE(MakerUnicode(doc.Doc()).Make(0x2020, 4));
  EXPECT_EQ(doc.Strings().added, (std::vector<FoundString>{{0x2020, 2, 2}}));
}

TEST(MakerEffectsTest, StringsStopAtTheLengthLimit) {
  EffectsDocument doc;
  // The 'x' run from 0x2040 has no terminator; with a limit of 8 the string gets 7 bytes,
  // 0x2040..0x2046, and a dump record follows at 0x2047.
  doc.Doc().GetOptions().File.StringzMaxLength.Set(8);
  EXPECT_TRUE(MakerAsciiz(doc.Doc()).Make(0x2040, -1));
  EXPECT_EQ(doc.Log(), (std::vector<std::string>{"Asciiz(2040-2046)", "Break, stringz too long"}));
  EXPECT_EQ(doc.Table().RegionOf(0x2040)->attributes, DizaAsciizRecord(7, 1));
  EXPECT_EQ(doc.Table().RegionOf(0x2047)->attributes, kDump);
}

TEST(MakerEffectsTest, ARefusedFirstStringFailsTheCommand) {
  EffectsDocument doc;
  // A busy range over the string's first byte is enough to refuse it, and the log names only the
  // start address.
  doc.References().busy = {0x2020, 0x2021};
  EXPECT_FALSE(MakerAsciiz(doc.Doc()).Make(0x2020, -1));
  EXPECT_EQ(doc.Log(), (std::vector<std::string>{"Asciiz(2020) the address is busy by refers scan."}));
  EXPECT_TRUE(doc.Strings().added.empty());
}

TEST(MakerEffectsTest, ReportOffKeepsOnlyFailureLines) {
  EffectsDocument doc;
  MakerDump maker(doc.Doc());
  maker.SetReport(false);
  EXPECT_TRUE(maker.Make(0x2000, 4));
  // A zero count fails, and its line is logged even with report off; the shown end 1FFF is one
  // below the start.
  EXPECT_FALSE(maker.Make(0x2000, 0));
  EXPECT_EQ(doc.Log(), (std::vector<std::string>{"Dump(2000-1FFF) zero space"}));
}

TEST(MakerEffectsTest, ADataDocumentRefusesCode) {
  // Code size 0 gives the document no decoder, and its one data segment starts at file offset 0.
  MakerDocument doc(Bytes(), 0);
  ASSERT_TRUE(doc.Data(0x2000, 0, 0x100));
  doc.ForgetLog();
  EXPECT_FALSE(MakerCode(doc.Doc()).Make(0x2000, -1));
  EXPECT_EQ(doc.Log(), (std::vector<std::string>{"Code(2000) no decoder for code"}));
  // After the refusal the table still holds only the segment's dump record and the end record.
  EXPECT_EQ(doc.Snapshot(), (Records{{0x2000, kDump}, {0x2100, kEnd}}));
}

}  // namespace
}  // namespace kv::testing_maker
