// The listing walk: the line groups of an address, gaps, closed collapses,
// both ends of the listing, line starts deep inside code, normalised
// positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "listing/diza_walk.h"
#include "walk_test_support.h"

namespace kv::testing_walk {
namespace {

// Every test places its first segment at this address, mapped from file offset 0.
constexpr Address kBase = 0x1000;

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t value) { return std::vector<std::uint8_t>(count, value); }

// "address kind", with the text for comment, name and on-line lines.
std::string Brief(FileDocument& document, const DIZA_POS& position) {
  WalkLineText line;
  // Positions for which MakeWalkLineText fails show as "empty", the same text the page tests use.
  if (!MakeWalkLineText(document, position, &line)) return "empty";
  std::string brief = line.addressText.ToUtf8() + " " + line.kind;
  const std::uint32_t group = DizaLineGroup(position.line);
  // Only list-group lines (comments, names, on-line rows) add their text. Body lines show address
  // and kind alone, so the cases do not depend on disassembly text.
  if (IsDizaListGroup(group)) brief += " " + line.text.ToUtf8();
  // The on-line text beside a body line is appended after " ;", as in "1004 code ;side".
  if (!line.online.empty()) brief += " ;" + line.online.ToUtf8();
  return brief;
}

std::vector<std::string> Briefs(FileDocument& document, const std::vector<DIZA_POS>& positions) {
  std::vector<std::string> briefs;
  for (const DIZA_POS& position : positions) briefs.push_back(Brief(document, position));
  return briefs;
}

// count lines down from start, then back up from where the walk stopped:
// the way down, and the way up reversed.
template <class Walk>
std::pair<std::vector<DIZA_POS>, std::vector<DIZA_POS>> DownAndBack(FileDocument& document, const DIZA_POS& start,
                                                                    std::size_t count) {
  // The walk is set on start and collects up to count lines down. It then stands on the last line
  // it collected, so the way up begins there.
  Walk walk(document);
  walk.SetPosition(start);
  std::vector<DIZA_POS> down = CollectDown(walk, count);
  // The walk up is limited to as many lines as went down, so when the two ways agree the reversed
  // list matches down exactly.
  std::vector<DIZA_POS> up = CollectUp(walk, down.size());
  std::reverse(up.begin(), up.end());
  return {down, up};
}

// SetAddress lands on the first line of the line that holds the address, which is a comment or
// name when one exists.
DIZA_POS FirstLineAt(FileDocument& document, Address address) {
  DizaWalk walk(document);
  walk.SetAddress(address);
  return walk.Position();
}

// --- the groups of one address -------------------------------------------------

struct GroupCase {
  const char* name;
  const char16_t* comment;
  std::vector<const char16_t*> names;  // in the order they are added
  const char16_t* online;
  // Only true for the last case. The test adds a one-byte closed collapse at 1004, which keeps the
  // body with its side comment but drops the on-line rows under it.
  bool closedCollapse;  // a closed collapse starts at the address
  // These are the expected Brief strings. The last entry is always "1005 code", so the lines of
  // 1004 are one fewer than the list.
  std::vector<std::string> lines;  // from the address's first line to the next address's
};

// As the cases show, the display order at an address is comment lines, then names newest first,
// then the body, then on-line rows.
TEST(WalkGroupsTest, LinesOfAnAddressInDisplayOrder) {
  const std::vector<GroupCase> cases = {
      {"body only", nullptr, {}, nullptr, false, {"1004 code", "1005 code"}},
      {"two comment lines and a name",
       u"c0\nc1",
       {u"only"},
       nullptr,
       false,
       {"1004 comment c0", "1004 comment c1", "1004 name only", "1004 code", "1005 code"}},
      {"two names, the newer first", nullptr, {u"older", u"newer"}, nullptr, false,
       {"1004 name newer", "1004 name older", "1004 code", "1005 code"}},
      {"on-line comment lines under the body", nullptr, {}, u"o0\no1\r\no2", false,
       {"1004 code ;o0", "1004 online o1", "1004 online o2", "1005 code"}},
      {"every group", u"top", {u"n"}, u"side\nbelow", false,
       {"1004 comment top", "1004 name n", "1004 code ;side", "1004 online below", "1005 code"}},
      {"a closed collapse hides the on-line lines", u"top", {u"n"}, u"side\nbelow", true,
       {"1004 comment top", "1004 name n", "1004 code ;side", "1005 code"}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 0x20 nops make one-byte lines, so 1003, 1004 and 1005 each hold a single instruction.
    MakerDocument doc(Bytes(0x20, 0x90));
    ASSERT_TRUE(doc.Started());
    ASSERT_TRUE(doc.Code(kBase, 0, 0x20));
    FileDocument& d = doc.Doc();
    if (c.comment != nullptr) d.LineComments().SetComment(0x1004, c.comment);
    for (const char16_t* name : c.names) ASSERT_TRUE(d.Names().AddName(0x1004, name));
    if (c.online != nullptr) d.OnlineComments().SetComment(0x1004, c.online);
    if (c.closedCollapse) {
      ASSERT_TRUE(d.AddCollapse(0x1004, 1, true));
    }

    // The walk from the line before, down over the address and back up.
    const DIZA_POS before = FirstLineAt(d, 0x1003);
    // Because "1003 code" is put in front of the expected lines, the walk collects one more line
    // than the case lists.
    auto [down, up] = DownAndBack<DizaWalk>(d, before, c.lines.size() + 1);
    std::vector<std::string> expected = c.lines;
    expected.insert(expected.begin(), "1003 code");
    EXPECT_EQ(Briefs(d, down), expected);
    EXPECT_EQ(Show(up), Show(down));

    DizaWalk walk(d);
    ASSERT_TRUE(walk.SetAddress(0x1004));
    EXPECT_EQ(Brief(d, walk.Position()), c.lines.front());
    // total equals the count of lines belonging to 1004, which is the case's list less its
    // trailing "1005 code".
    EXPECT_EQ(walk.LineSet().total, static_cast<std::int32_t>(c.lines.size()) - 1);
    EXPECT_EQ(walk.LineSet().lineStart, 0x1004);
    EXPECT_EQ(walk.LineSet().attributes, DizaCodeRecord(32));
  }
}

// Names show newest first, so a step up from the body reaches the older name "first" before
// "second", and then the last comment line.
TEST(WalkGroupsTest, PrevFromTheBodyGoesToTheLastName) {
  MakerDocument doc(Bytes(0x10, 0x90));
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(kBase, 0, 0x10));
  FileDocument& d = doc.Doc();
  d.LineComments().SetComment(0x1004, u"c0\nc1");
  ASSERT_TRUE(d.Names().AddName(0x1004, u"first"));
  ASSERT_TRUE(d.Names().AddName(0x1004, u"second"));
  DizaWalk walk(d);
  ASSERT_TRUE(walk.SetPosition(DIZA_POS{0x1004, DizaCodeRecord(32)}));
  ASSERT_TRUE(walk.Prev());
  EXPECT_EQ(Brief(d, walk.Position()), "1004 name first");
  ASSERT_TRUE(walk.Prev());
  EXPECT_EQ(Brief(d, walk.Position()), "1004 name second");
  ASSERT_TRUE(walk.Prev());
  EXPECT_EQ(Brief(d, walk.Position()), "1004 comment c1");
}

TEST(WalkGroupsTest, OnlineLinesCanBeLeftOut) {
  MakerDocument doc(Bytes(0x10, 0x90));
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(kBase, 0, 0x10));
  FileDocument& d = doc.Doc();
  d.OnlineComments().SetComment(0x1004, u"side\nbelow\nmore");
  DizaWalk walk(d);
  // The setting is made before SetAddress so that the line set built for 1004 already leaves out
  // the on-line group.
  walk.SetOnlineLines(false);
  ASSERT_TRUE(walk.SetAddress(0x1004));
  EXPECT_EQ(walk.LineSet().Count(kDizaOnline), 0);
  ASSERT_TRUE(walk.Next());
  EXPECT_EQ(Brief(d, walk.Position()), "1005 code");
}

// --- gaps between segments ------------------------------------------------------

struct GapCase {
  const char* name;
  bool codeA;
  bool codeB;
  Address startB;
  const char16_t* commentB;
  const char16_t* onlineLastA;
  Address lastA;                   // the last body line of the first segment
  // Given from lastA's body line to the next segment's body line, so it includes any comment that
  // opens the next segment and any on-line rows that end the first.
  std::vector<std::string> lines;  // from lastA's body line down to the next segment's body line
};

TEST(WalkGapTest, NextAndPrevCrossTheGapBetweenSegments) {
  const std::vector<GapCase> cases = {
      {"code to code over a gap", true, true, 0x2000, nullptr, nullptr, 0x101F, {"101F code", "2000 code"}},
      {"dump to code over a gap", false, true, 0x2000, nullptr, nullptr, 0x1010, {"1010 dump", "2000 code"}},
      {"code to dump, adjacent", true, false, 0x1020, nullptr, nullptr, 0x101F, {"101F code", "1020 dump"}},
      {"a comment opens the next segment", true, true, 0x2000, u"next", nullptr, 0x101F,
       {"101F code", "2000 comment next", "2000 code"}},
      {"on-line lines end the first segment", true, false, 0x3000, nullptr, u"x\ny\nz", 0x101F,
       {"101F code ;x", "101F online y", "101F online z", "3000 dump"}},
  };
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = Bytes(0x20, 0x90);
    // The first 0x20 bytes are nops for a code segment and the next 0x20 are 'A' bytes, so both
    // segments have bytes behind them.
    bytes.resize(0x40, 0x41);
    MakerDocument doc(bytes);
    ASSERT_TRUE(doc.Started());
    // A data segment with no makes shows as dump lines of 16 bytes, which is why a dump first
    // segment's last body line is 1010.
    ASSERT_TRUE(c.codeA ? doc.Code(kBase, 0, 0x20) : doc.Data(kBase, 0, 0x20));
    // The second segment comes from file offset 0x20. Its start is either a gap away at 2000 or
    // 3000, or adjacent at 1020.
    ASSERT_TRUE(c.codeB ? doc.Code(c.startB, 0x20, 0x20) : doc.Data(c.startB, 0x20, 0x20));
    FileDocument& d = doc.Doc();
    if (c.commentB != nullptr) d.LineComments().SetComment(c.startB, c.commentB);
    if (c.onlineLastA != nullptr) d.OnlineComments().SetComment(c.lastA, c.onlineLastA);
    const std::uint32_t bodyA = c.codeA ? DizaCodeRecord(32) : kDizaDumpRecord;
    // There are no collapses here, so the collapsing walk and the plain walk must cross the gap
    // the same way.
    for (const bool collapses : {false, true}) {
      SCOPED_TRACE(collapses ? "DizaWalk" : "BBDizaWalk");
      auto [down, up] = collapses ? DownAndBack<DizaWalk>(d, DIZA_POS{c.lastA, bodyA}, c.lines.size())
                                  : DownAndBack<BBDizaWalk>(d, DIZA_POS{c.lastA, bodyA}, c.lines.size());
      EXPECT_EQ(Briefs(d, down), c.lines);
      EXPECT_EQ(Show(up), Show(down));
    }
  }
}

// --- closed collapses -------------------------------------------------------------

struct Collapse {
  Address start;
  Address end;
  bool closed;
};

struct Span {
  Address from;
  Address to;  // exclusive
};

struct CollapseCase {
  const char* name;
  std::vector<Collapse> collapses;
  // Each Span is a half-open range of addresses that DizaWalk shows, one line per address because
  // every byte is a nop.
  std::vector<Span> shown;  // the body lines DizaWalk shows (one per byte: nops)
};

// Only addresses strictly inside a closed collapse are hidden, so [1001, 1002) hides nothing. With
// overlapping collapses, 100C lies inside [1008, 1010) and is hidden, so its end 1014 becomes the
// next address shown. A nested collapse that is open leaves its closed inner one showing 100C,
// then 1010.
TEST(WalkCollapseTest, ClosedCollapsesShowOnlyTheirFirstAddress) {
  // [1000, 1020) and [2000, 2008), one nop per byte.
  const std::vector<CollapseCase> cases = {
      {"closed", {{0x1008, 0x1010, true}}, {{0x1000, 0x1009}, {0x1010, 0x1020}, {0x2000, 0x2008}}},
      {"open", {{0x1008, 0x1010, false}}, {{0x1000, 0x1020}, {0x2000, 0x2008}}},
      {"nested, both closed",
       {{0x1008, 0x1018, true}, {0x100C, 0x1010, true}},
       {{0x1000, 0x1009}, {0x1018, 0x1020}, {0x2000, 0x2008}}},
      {"nested, only the inner one closed",
       {{0x1008, 0x1018, false}, {0x100C, 0x1010, true}},
       {{0x1000, 0x100D}, {0x1010, 0x1020}, {0x2000, 0x2008}}},
      {"overlapping, both closed",
       {{0x1008, 0x1010, true}, {0x100C, 0x1014, true}},
       {{0x1000, 0x1009}, {0x1014, 0x1020}, {0x2000, 0x2008}}},
      {"ending at the segment's end", {{0x1018, 0x1020, true}}, {{0x1000, 0x1019}, {0x2000, 0x2008}}},
      {"the whole first segment", {{0x1000, 0x1020, true}}, {{0x1000, 0x1001}, {0x2000, 0x2008}}},
      {"at the end of the listing", {{0x2004, 0x2008, true}}, {{0x1000, 0x1020}, {0x2000, 0x2005}}},
      {"one byte", {{0x1001, 0x1002, true}}, {{0x1000, 0x1020}, {0x2000, 0x2008}}},
  };
  for (const CollapseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 0x28 bytes fill both segments: 0x20 at 1000 and 8 at 2000.
    MakerDocument doc(Bytes(0x28, 0x90));
    ASSERT_TRUE(doc.Started());
    ASSERT_TRUE(doc.Code(0x1000, 0, 0x20));
    ASSERT_TRUE(doc.Code(0x2000, 0x20, 0x8));
    FileDocument& d = doc.Doc();
    for (const Collapse& collapse : c.collapses) {
      // InsertCollapse takes an end address, where AddCollapse elsewhere in this document takes a
      // length.
      ASSERT_TRUE(d.Collapses().InsertCollapse(collapse.start, collapse.end));
      if (collapse.closed) d.Collapses().Close(collapse.start);
    }
    std::vector<std::string> expected;
    for (const Span& span : c.shown) {
      for (Address a = span.from; a < span.to; ++a) expected.push_back(Show(DIZA_POS{a, DizaCodeRecord(32)}));
    }

    DizaWalk walk(d);
    ASSERT_TRUE(walk.SetFirstLine());
    const std::vector<DIZA_POS> down = CollectDown(walk);
    EXPECT_EQ(Show(down), expected);
    ASSERT_TRUE(walk.SetLastLine());
    std::vector<DIZA_POS> up = CollectUp(walk);
    std::reverse(up.begin(), up.end());
    EXPECT_EQ(Show(up), expected);

    // The walk without collapses lists every byte.
    BBDizaWalk plain(d);
    ASSERT_TRUE(plain.SetFirstLine());
    // The plain walk ignores collapses, so it lists one line for each of the 0x28 nops.
    EXPECT_EQ(CollectDown(plain).size(), 0x28u);
  }
}

TEST(WalkCollapseTest, AnAddressInsideAClosedCollapseShowsAsItsStart) {
  MakerDocument doc(Bytes(0x20, 0x90));
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 0x20));
  FileDocument& d = doc.Doc();
  // The outer collapse [1008, 1018) holds the inner [100C, 1010), and both are closed.
  ASSERT_TRUE(d.AddCollapse(0x1008, 0x10, true));
  ASSERT_TRUE(d.AddCollapse(0x100C, 0x4, true));
  d.LineComments().SetComment(0x1008, u"folded");
  DizaWalk walk(d);
  // 100D is inside both collapses, and the walk goes to the first line of the outer start, its
  // comment.
  ASSERT_TRUE(walk.SetAddress(0x100D));
  EXPECT_EQ(Brief(d, walk.Position()), "1008 comment folded");
  // A hidden body line stands for the body line of the collapse's start.
  ASSERT_TRUE(walk.SetPosition(DIZA_POS{0x1010, DizaCodeRecord(32)}));
  EXPECT_EQ(Brief(d, walk.Position()), "1008 code");
  // Down from the collapse's body line goes to its end, and back.
  ASSERT_TRUE(walk.Next());
  EXPECT_EQ(Brief(d, walk.Position()), "1018 code");
  ASSERT_TRUE(walk.Prev());
  EXPECT_EQ(Brief(d, walk.Position()), "1008 code");
  ASSERT_TRUE(walk.Prev());
  EXPECT_EQ(Brief(d, walk.Position()), "1008 comment folded");
}

// --- both ends of the listing ------------------------------------------------------

struct EndCase {
  const char* name;
  bool fromLast;
  // down is the argument to Down, where a negative count walks up. steps is the number of lines
  // actually moved.
  std::int32_t down;  // Down(down)
  std::int32_t steps;
  std::string at;
};

// The first line is "1000 comment top" and the last is "1007 online b", because "a" sits beside
// the body at 1007. That makes nine steps from end to end, so any larger count stops after nine.
TEST(WalkEndsTest, DownAndUpStopOnTheLastValidLine) {
  // [1000, 1008) of nops, a comment on the first address, two on-line comment
  // lines on the last: ten lines.
  const std::vector<EndCase> cases = {
      {"down past the end", false, 100, 9, "1007 online b"},
      {"up past the start", true, -100, 9, "1000 comment top"},
      {"up as a negative down", true, -3, 3, "1005 code"},
      {"down a few", false, 3, 3, "1002 code"},
      {"down exactly to the last line", false, 9, 9, "1007 online b"},
      {"down from the last line", true, 5, 0, "1007 online b"},
      {"up from the first line", false, -5, 0, "1000 comment top"},
  };
  MakerDocument doc(Bytes(0x8, 0x90));
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(kBase, 0, 0x8));
  FileDocument& d = doc.Doc();
  d.LineComments().SetComment(0x1000, u"top");
  d.OnlineComments().SetComment(0x1007, u"a\nb");
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    DizaWalk walk(d);
    ASSERT_TRUE(c.fromLast ? walk.SetLastLine() : walk.SetFirstLine());
    EXPECT_EQ(walk.Down(c.down), c.steps);
    EXPECT_EQ(Brief(d, walk.Position()), c.at);
  }
}

TEST(WalkEndsTest, NextAndPrevLeaveTheListingToTheEmptyPosition) {
  MakerDocument doc(Bytes(0x4, 0x90));
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(kBase, 0, 0x4));
  FileDocument& d = doc.Doc();
  DizaWalk walk(d);
  ASSERT_TRUE(walk.SetLastLine());
  // Next from the last line fails and leaves the walk on the empty position rather than on the
  // last line.
  EXPECT_FALSE(walk.Next());
  EXPECT_TRUE(walk.IsEmpty());
  EXPECT_EQ(walk.Position(), kEmptyPosition);
  EXPECT_FALSE(walk.Next());
  EXPECT_FALSE(walk.Prev());
  // Once the walk is empty, Down and Up move zero lines and the walk stays empty.
  EXPECT_EQ(walk.Down(3), 0);
  EXPECT_EQ(walk.Up(3), 0);
  EXPECT_TRUE(walk.IsEmpty());
  // Prev from the first line empties the walk the same way.
  ASSERT_TRUE(walk.SetFirstLine());
  EXPECT_FALSE(walk.Prev());
  EXPECT_TRUE(walk.IsEmpty());
}

TEST(WalkEndsTest, ADocumentWithoutSegmentsHasNoLines) {
  MakerDocument doc(Bytes(0x4, 0x90));
  ASSERT_TRUE(doc.Started());
  DizaWalk walk(doc.Doc());
  EXPECT_FALSE(walk.SetFirstLine());
  EXPECT_FALSE(walk.SetLastLine());
  EXPECT_FALSE(walk.SetAddress(0));
  EXPECT_TRUE(walk.IsEmpty());
  // With no segments there is no line start in either direction, so both return kNoAddress.
  EXPECT_EQ(walk.NextLineStart(), kNoAddress);
  EXPECT_EQ(walk.PrevLineStart(), kNoAddress);
}

// --- line starts deep inside code ---------------------------------------------------

// Instructions of known lengths in 32-bit code.
const std::vector<std::vector<std::uint8_t>>& Encodings() {
  // Thirteen encodings, 1 to 7 bytes long, so instruction starts fall at uneven offsets throughout
  // the region.
  static const std::vector<std::vector<std::uint8_t>> encodings = {
      {0x90},                                // nop
      {0x55},                                // push ebp
      {0x8B, 0xEC},                          // mov ebp,esp
      {0xB8, 0x11, 0x22, 0x33, 0x44},        // mov eax,44332211
      {0x8D, 0x44, 0x24, 0x08},              // lea eax,[esp+8]
      {0xE8, 0x00, 0x01, 0x00, 0x00},        // call
      {0xC3},                                // ret
      {0x0F, 0xB6, 0xC0},                    // movzx eax,al
      {0x89, 0x45, 0xF8},                    // mov [ebp-8],eax
      {0x83, 0xC4, 0x10},                    // add esp,10
      {0xFF, 0x15, 0x00, 0x20, 0x40, 0x00},  // call [402000]
      {0x66, 0x89, 0x08},                    // mov [eax],cx
      {0xC7, 0x45, 0xFC, 0x00, 0x00, 0x00, 0x00},  // mov dword [ebp-4],0
  };
  return encodings;
}

TEST(WalkLineStartTest, LineStartsOneThousandBytesIntoACodeRegion) {
  std::vector<std::uint8_t> bytes;
  std::vector<Address> starts;
  // The fixed seed makes the instruction sequence, and so every start address, the same on each
  // run.
  std::uint32_t state = 12345;
  while (bytes.size() < 3000) {
    state = state * 1103515245u + 12345u;
    // The choice uses the generator's upper bits, which vary more than its low bits.
    const auto& encoding = Encodings()[(state >> 16) % Encodings().size()];
    // Each instruction's start is recorded before its bytes are appended, so starts stays sorted.
    starts.push_back(kBase + static_cast<Address>(bytes.size()));
    bytes.insert(bytes.end(), encoding.begin(), encoding.end());
  }
  MakerDocument doc(bytes);
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(kBase, 0, static_cast<std::int64_t>(bytes.size())));
  FileDocument& d = doc.Doc();

  // Every address from 1000 to 1200 bytes in lands on its instruction.
  for (Address a = kBase + 1000; a < kBase + 1200; ++a) {
    // upper_bound gives the first start after a, and the one before it is the instruction that
    // holds a. For example, an a two bytes into a five-byte mov maps to that mov's start.
    // starts[0] is kBase, which is at most a, so the result is never begin().
    const Address expected = *(std::upper_bound(starts.begin(), starts.end(), a) - 1);
    DizaWalk walk(d);
    ASSERT_TRUE(walk.SetAddress(a)) << std::hex << a;
    ASSERT_EQ(walk.Position().address, expected) << std::hex << a;
    ASSERT_EQ(walk.Position().line, DizaCodeRecord(32));
  }
  // Walking down and up from there follows the instructions.
  auto first = std::lower_bound(starts.begin(), starts.end(), kBase + 1000);
  auto [down, up] = DownAndBack<DizaWalk>(d, DIZA_POS{*first, DizaCodeRecord(32)}, 200);
  ASSERT_EQ(down.size(), 200u);
  // Going down, each line is the next instruction start in sequence.
  for (std::size_t i = 0; i < down.size(); ++i) EXPECT_EQ(down[i].address, first[static_cast<std::ptrdiff_t>(i)]);
  EXPECT_EQ(Show(up), Show(down));
}

struct RunCase {
  std::uint8_t byte;
  std::int32_t length;  // of the instruction the run repeats
};

// A long run of one byte decodes the same from every offset, so a decode
// that starts 241 bytes back need not meet the instructions that the walk
// down went through; the walk back must still list the same instructions.
TEST(WalkLineStartTest, WalkBackMatchesWalkDownInsideARunOfOneByte) {
  // Each byte repeats the instruction given by its length, so the run decodes as back-to-back
  // instructions of that length from kBase.
  const std::vector<RunCase> cases = {{0x05, 5}, {0x69, 7}, {0x00, 2}, {0x90, 1}};
  for (const RunCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    MakerDocument doc(Bytes(4000, c.byte));
    ASSERT_TRUE(doc.Started());
    ASSERT_TRUE(doc.Code(kBase, 0, 4000));
    FileDocument& d = doc.Doc();
    // Taking 3500 / length lines stays inside the 4000-byte region; for length 7 that is 500
    // lines, covering 3500 bytes.
    const std::size_t lines = static_cast<std::size_t>(3500 / c.length);
    auto [down, up] = DownAndBack<DizaWalk>(d, DIZA_POS{kBase, DizaCodeRecord(32)}, lines);
    ASSERT_EQ(down.size(), lines);
    for (std::size_t i = 0; i < down.size(); ++i) {
      // The i-th line starts i instruction lengths past kBase; for length 5 the lines fall at
      // 1000, 1005, 100A and so on.
      ASSERT_EQ(down[i].address, kBase + static_cast<Address>(i) * c.length) << i;
    }
    EXPECT_EQ(Show(up), Show(down));
  }
}

// --- normalised positions -----------------------------------------------------------

struct PositionCase {
  const char* name;
  DIZA_POS given;
  DIZA_POS expected;
};

// An index past its group falls back differently by group. Comment indexes go to index 0. Name
// indexes go to the address's first line, its comment. On-line indexes go to the body. A body word
// of a kind the region lacks becomes the code body word, though a code word with the
// kDizaRegionBreak bit is kept as given. An address in the gap moves to the next segment, and one
// past the last segment empties the walk.
TEST(WalkPositionTest, SetPositionNormalisesWhatNoLongerFits) {
  // [1000, 1020) code: mov eax,1 at 1000 then nops; [2000, 2020) data.
  constexpr std::uint32_t kCode = DizaCodeRecord(32);
  const std::vector<PositionCase> cases = {
      {"comment index beyond its group", {0x1000, DizaLineWord(1, 5)}, {0x1000, DizaLineWord(1, 0)}},
      {"comment index that fits", {0x1000, DizaLineWord(1, 1)}, {0x1000, DizaLineWord(1, 1)}},
      {"name inside an instruction", {0x1002, DizaLineWord(2, 0)}, {0x1000, DizaLineWord(2, 0)}},
      {"name index beyond its group", {0x1000, DizaLineWord(2, 3)}, {0x1000, DizaLineWord(1, 0)}},
      {"body inside an instruction", {0x1003, kCode}, {0x1000, kCode}},
      {"body of a kind the region no longer has", {0x1005, DizaDataRecord(2, 1, false)}, {0x1005, kCode}},
      {"body word kept as given", {0x1005, kCode | kDizaRegionBreak}, {0x1005, kCode | kDizaRegionBreak}},
      {"on-line index beyond its group", {0x1005, DizaLineWord(15, 7)}, {0x1005, kCode}},
      {"on-line index that fits", {0x1005, DizaLineWord(15, 1)}, {0x1005, DizaLineWord(15, 1)}},
      {"comment where the address has none", {0x1006, DizaLineWord(1, 0)}, {0x1006, kCode}},
      {"in the gap", {0x1030, DizaLineWord(1, 0)}, {0x2000, kDizaDumpRecord}},
      {"at the end of the address space", {0x2020, kCode}, kEmptyPosition},
      {"the empty position", kEmptyPosition, kEmptyPosition},
      {"a negative address", {-5, kCode}, kEmptyPosition},
  };
  // The five-byte mov at 1000 covers 1000-1004, so 1002 and 1003 lie inside it and the nops start
  // at 1005.
  std::vector<std::uint8_t> bytes = {0xB8, 0x01, 0x00, 0x00, 0x00};
  bytes.resize(0x40, 0x90);
  MakerDocument doc(bytes);
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 0x20));
  ASSERT_TRUE(doc.Data(0x2000, 0x20, 0x20));
  FileDocument& d = doc.Doc();
  d.LineComments().SetComment(0x1000, u"c0\nc1");
  ASSERT_TRUE(d.Names().AddName(0x1000, u"start"));
  d.OnlineComments().SetComment(0x1005, u"o\np\nq");
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    DizaWalk walk(d);
    // SetPosition reports true exactly when the normalised position is not empty.
    EXPECT_EQ(walk.SetPosition(c.given), !c.expected.IsEmpty());
    EXPECT_EQ(Show(walk.Position()), Show(c.expected));
  }
}

// An address below the first segment lands on the listing's first line. An address in the gap
// lands on the next segment's first line. One inside a 16-byte dump line lands on that line's
// start, for example 2013 on 2010.
TEST(WalkPositionTest, SetAddressFindsTheFirstLineOfTheLineThatHoldsIt) {
  constexpr std::uint32_t kCode = DizaCodeRecord(32);
  const std::vector<PositionCase> cases = {
      {"inside an instruction", {0x1003, 0}, {0x1000, DizaLineWord(1, 0)}},
      {"below the first segment", {0x0500, 0}, {0x1000, DizaLineWord(1, 0)}},
      {"a plain line", {0x1006, 0}, {0x1006, kCode}},
      {"inside a dump line", {0x2013, 0}, {0x2010, kDizaDumpRecord}},
      {"in the gap", {0x1030, 0}, {0x2000, kDizaDumpRecord}},
      {"at the end", {0x2020, 0}, kEmptyPosition},
      {"no address", {kNoAddress, 0}, kEmptyPosition},
  };
  std::vector<std::uint8_t> bytes = {0xB8, 0x01, 0x00, 0x00, 0x00};
  bytes.resize(0x40, 0x90);
  MakerDocument doc(bytes);
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 0x20));
  ASSERT_TRUE(doc.Data(0x2000, 0x20, 0x20));
  FileDocument& d = doc.Doc();
  d.LineComments().SetComment(0x1000, u"c0");
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    DizaWalk walk(d);
    EXPECT_EQ(walk.SetAddress(c.given.address), !c.expected.IsEmpty());
    EXPECT_EQ(Show(walk.Position()), Show(c.expected));
  }
}

TEST(WalkLockTest, TheLockingWalkersHoldTheMarkupLockForTheirLife) {
  MakerDocument doc(Bytes(0x4, 0x90));
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(kBase, 0, 0x4));
  FileDocument& d = doc.Doc();
  // The probe runs on another thread, so it reports whether a thread other than the walker's can
  // take the markup lock.
  auto lockedElsewhere = [&d] {
    bool taken = false;
    std::thread other([&d, &taken] {
      taken = d.MarkupLock().TryEnter();
      // When the probe does take the lock it leaves it again, so the next probe sees the same
      // state.
      if (taken) d.MarkupLock().Leave();
    });
    other.join();
    return !taken;
  };
  {
    DizaWalk walk(d);
    EXPECT_TRUE(lockedElsewhere());
  }
  {
    BDizaWalk walk(d);
    EXPECT_TRUE(lockedElsewhere());
  }
  // With both walkers out of scope the lock is free again, so each walker let go of it when it was
  // destroyed.
  EXPECT_FALSE(lockedElsewhere());
  {
    // The plain walker takes no lock, so another thread can take it while the walker exists.
    BBDizaWalk walk(d);
    EXPECT_FALSE(lockedElsewhere());
  }
}

}  // namespace
}  // namespace kv::testing_walk
