// The text form of walked lines: every kind, its bytes and text, the on-line
// comment beside the body, and the lines that have no text form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/b_maker_data.h"
#include "listing/b_maker_stringz.h"
#include "listing/maker_byteline.h"
#include "walk_test_support.h"

namespace kv::testing_walk {
namespace {

// The expected rows are tab-separated: address in hex, kind, the line's bytes in hex, its text,
// then "; " and the first on-line comment line when the body has one. Comment and name rows leave
// the byte field empty.
TEST(WalkLineTextTest, EveryKindOfLineAsText) {
  // Code at 1000 (nop, ret, mov eax,1); data at 2000: two dwords, a byte line
  // of six bytes, the string "Hi", then dump.
  std::vector<std::uint8_t> bytes = {0x90, 0xC3, 0xB8, 0x01, 0x00, 0x00, 0x00, 0x90};
  const std::vector<std::uint8_t> data = {0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // dwords
                                          0x00, 0x01, 0x02, 0x03, 0x04, 0x05,              // byte line
                                          'H',  'i',  0x00,                                // string
                                          'A',  'B',  0x00, 0xFF, 'C'};                    // dump
  // The eight code bytes sit at file offsets 0-7 and the data follows at offset 8, which is why
  // Data below starts at offset 8 and takes data.size() bytes.
  bytes.insert(bytes.end(), data.begin(), data.end());
  MakerDocument doc(bytes);
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 8));
  ASSERT_TRUE(doc.Data(0x2000, 8, static_cast<std::int64_t>(data.size())));
  FileDocument& d = doc.Doc();
  {
    MakerDword dwords(d);
    dwords.SetFormat(2);
    // Eight bytes make one line holding both dwords, as the expected "dd  00000001, 00000002" row
    // shows.
    ASSERT_TRUE(dwords.Make(0x2000, 8));
  }
  ASSERT_TRUE(MakerByteline(d, 6).Make(0x2008, 6));
  // The string line ends with its zero byte, three bytes long, so 2011 onward stays dump.
  ASSERT_TRUE(MakerAsciiz(d).Make(0x200E, -1));
  d.LineComments().SetComment(0x1000, u"first\nsecond");
  ASSERT_TRUE(d.Names().AddName(0x1000, u"entry"));
  // Only the first on-line line goes beside the body as "; side"; each further line becomes its
  // own "online" row under the body.
  d.OnlineComments().SetComment(0x1000, u"side\nbelow");
  d.OnlineComments().SetComment(0x2008, u"six bytes");

  // The mov at 1002 is five bytes long, so the row after it is 1007.
  EXPECT_EQ(LinesFrom(d, 0x1000, 8), (std::vector<std::string>{
                                         "1000\tcomment\t\tfirst",
                                         "1000\tcomment\t\tsecond",
                                         "1000\tname\t\tentry",
                                         "1000\tcode\t90\tnop\t; side",
                                         "1000\tonline\t\tbelow",
                                         "1001\tcode\tC3\tretn",
                                         "1002\tcode\tB801000000\tmov          eax,00000001",
                                         "1007\tcode\t90\tnop",
                                     }));
  // The literal is split after "\xBF" because a hex escape would otherwise swallow the following C
  // as another hex digit. Five rows are asked for, but only four lines remain from 2000 to the
  // end.
  EXPECT_EQ(LinesFrom(d, 0x2000, 5), (std::vector<std::string>{
                                         "2000\tdata\t0100000002000000\tdd  00000001, 00000002",
                                         "2008\tbytes\t000102030405\t00 01 02 03-04 05\t; six bytes",
                                         "200E\tstring\t486900\t'Hi',0",
                                         "2011\tdump\t414200FF43\tAB.\xC3\xBF" "C",
                                     }));
}

// The E8 call needs five bytes, but the segment ends three bytes after it, so the row falls back
// to a db of the three bytes that remain.
TEST(WalkLineTextTest, AnInstructionCutByTheSegmentEndShowsItsBytes) {
  MakerDocument doc({0x90, 0xE8, 0x10, 0x20});
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 4));
  EXPECT_EQ(LinesFrom(doc.Doc(), 0x1001, 1), std::vector<std::string>{"1001\tcode\tE81020\tdb  E8,10,20"});
}

TEST(WalkLineTextTest, PositionsWithoutALineHaveNoText) {
  MakerDocument doc({0x90, 0x90});
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 2));
  WalkLineText line;
  // The field is filled beforehand so the next check can show that a failed call clears it.
  line.kind = "stale";
  EXPECT_FALSE(MakeWalkLineText(doc.Doc(), kEmptyPosition, &line));
  EXPECT_STREQ(line.kind, "");
  // The two-byte segment covers 1000-1001, so 1002 is the first address past it.
  EXPECT_FALSE(MakeWalkLineText(doc.Doc(), DIZA_POS{0x1002, DizaCodeRecord(32)}, &line));  // the end mark
  EXPECT_FALSE(MakeWalkLineText(doc.Doc(), DIZA_POS{0x1000, 0}, &line));                   // group 0
  EXPECT_FALSE(MakeWalkLineText(doc.Doc(), DIZA_POS{0x0800, DizaCodeRecord(32)}, &line));  // before every region
  // 1001 is the second nop, so this position holds a real code line.
  EXPECT_TRUE(MakeWalkLineText(doc.Doc(), DIZA_POS{0x1001, DizaCodeRecord(32)}, &line));
  EXPECT_STREQ(line.kind, "code");
}

}  // namespace
}  // namespace kv::testing_walk
