// Long virtual tails: a segment that claims far more addresses than it has
// file bytes shows its tail as one dump line (one more per name inside it),
// in a data segment and in a code segment, walked down and up alike, and a
// tail shorter than the threshold keeps its ordinary dump lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "document/file_document.h"
#include "document/segment_list.h"
#include "listing/diza.h"
#include "listing/diza_line.h"
#include "listing/diza_walk.h"
#include "listing/walk_line_text.h"
#include "walk_test_support.h"

namespace kv {
namespace {

using testing_walk::CollectDown;
using testing_walk::CollectUp;
using testing_walk::MakerDocument;

constexpr Address kBase = 0x10000;

struct TailCase {
  const char* what;
  std::int32_t codeSize;        // of the segment: 0 data, 32 code
  std::int64_t fileSize;        // of the segment's 0x40 file bytes
  std::int64_t virtualSize;
  std::vector<Address> names;   // names inside the segment
  std::vector<std::string> lines;  // "address kind" of every line walked down
};

// "address kind" of a line, the address in hexadecimal without padding.
std::string Brief(const DIZA_POS& position) {
  char address[24];
  std::snprintf(address, sizeof address, "%llX", static_cast<unsigned long long>(position.address));
  return std::string(address) + " " + DizaLineKindName(position.line);
}

TEST(VirtualTail, ATailIsOneLineForEveryWalk) {
  const std::int64_t tib = std::int64_t{1} << 40;
  const std::vector<TailCase> cases = {
      {"data, 1 TiB past 0x20 file bytes", 0, 0x20, tib, {},
       {"10000 dump", "10010 dump", "10020 dump"}},
      {"data, no file bytes", 0, 0, tib, {}, {"10000 dump"}},
      {"code, 1 TiB past 0x20 file bytes", 32, 0x20, tib, {},
       {"10000 code", "10001 code", "10002 code", "10003 code", "10004 code", "10005 code", "10006 code",
        "10007 code", "10008 code", "10009 code", "1000A code", "1000B code", "1000C code", "1000D code",
        "1000E code", "1000F code", "10010 code", "10011 code", "10012 code", "10013 code", "10014 code",
        "10015 code", "10016 code", "10017 code", "10018 code", "10019 code", "1001A code", "1001B code",
        "1001C code", "1001D code", "1001E code", "1001F code", "10020 dump"}},
      {"code without file bytes is all tail", 32, 0, 0x100000, {}, {"10000 dump"}},
      {"names inside the tail start lines", 0, 0x10, tib, {0x10100, 0x2000000},
       {"10000 dump", "10010 dump", "10100 name", "10100 dump", "2000000 name", "2000000 dump"}},
      {"a short tail keeps its dump lines", 0, 0x10, 0x40, {},
       {"10000 dump", "10010 dump", "10020 dump", "10030 dump"}},
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE(c.what);
    MakerDocument doc(std::vector<std::uint8_t>(0x40, 0x90), 32);
    ASSERT_TRUE(doc.Started());
    FileDocument& d = doc.Doc();
    ASSERT_TRUE(d.AddSegment(c.codeSize, kBase, 0, c.fileSize, c.virtualSize));
    std::int32_t n = 0;
    for (const Address name : c.names) ASSERT_TRUE(d.Names().AddName(name, (u"v" + std::u16string(1, u'0' + n++)).c_str()));

    BDizaWalk down(d);
    ASSERT_TRUE(down.SetFirstLine());
    const std::vector<DIZA_POS> positions = CollectDown(down, 1000);
    std::vector<std::string> lines;
    for (const DIZA_POS& position : positions) lines.push_back(Brief(position));
    EXPECT_EQ(lines, c.lines);

    // Up from the last line gives the same lines in reverse.
    BDizaWalk up(d);
    ASSERT_TRUE(up.SetLastLine());
    std::vector<DIZA_POS> back = CollectUp(up, 1000);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, positions);

    // Any address of the tail lands on the line that holds it.
    DizaTable& table = doc.Table();
    const Address last = kBase + std::max(c.fileSize, c.virtualSize) - 1;
    const Address start = table.LineStart(last);
    EXPECT_EQ(start + table.LineLength(start), last + 1) << "the last line ends at the segment's end";
  }
}

TEST(VirtualTail, TheTailLineShowsItsFirstBytesAndSaysHowManyItCovers) {
  MakerDocument doc(std::vector<std::uint8_t>(0x40, 0x41), 0);
  ASSERT_TRUE(doc.Started());
  FileDocument& d = doc.Doc();
  ASSERT_TRUE(d.AddSegment(0, kBase, 0, 0x10, std::int64_t{1} << 40));
  BDizaWalk walk(d);
  ASSERT_TRUE(walk.SetAddress(kBase + 0x12345));
  EXPECT_EQ(walk.Position().address, kBase + 0x10);
  BDizaBodyLine* line = walk.BodyLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->LineSpan(), (std::int64_t{1} << 40) - 0x10);
  EXPECT_EQ(line->LineLength(), 16) << "it shows one dump line of bytes";
  line->MakeText();
  EXPECT_EQ(line->Text(), u"................ (+000000FF`FFFFFFE0 bytes)");
}

}  // namespace
}  // namespace kv
