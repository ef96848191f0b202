// Random markup over a random file with several segments, then whole walks:
// after random makes of every kind, random comments, names, on-line
// comments and collapses (nested, some closed), a walk down from the first
// line to the end followed by a walk up visits the same positions in
// reverse, for the walk that skips closed collapses and for the one that
// does not. The plain walk's body lines tile every segment; the collapsing
// walk shows exactly the plain walk's lines that no closed collapse hides.
// After further makes (which may leave collapses between lines) every walk
// still ends and moves in one direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "listing/b_maker_data.h"
#include "listing/diza_line.h"
#include "listing/b_maker_stringz.h"
#include "listing/maker_byteline.h"
#include "listing/maker_code.h"
#include "listing/maker_dump.h"
#include "walk_test_support.h"

namespace kv::testing_walk {
namespace {

struct Segment {
  bool code;
  Address start;
  std::int64_t size;
  Address End() const { return start + size; }
};

std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::size_t i = 0;
  while (i < size) {
    const std::size_t run = std::min<std::size_t>(size - i, 1 + rng() % 24);
    const unsigned style = rng() % 5;
    for (std::size_t k = 0; k < run; ++k, ++i) {
      switch (style) {
        case 0: bytes[i] = static_cast<std::uint8_t>('a' + rng() % 26); break;
        case 1: bytes[i] = 0; break;
        case 2: bytes[i] = (k & 1) != 0 ? 0 : static_cast<std::uint8_t>('A' + rng() % 26); break;
        case 3: bytes[i] = (rng() % 2) != 0 ? 0x0D : 0x0A; break;
        default: bytes[i] = static_cast<std::uint8_t>(rng()); break;
      }
    }
  }
  return bytes;
}

std::vector<Segment> RandomSegments(std::mt19937& rng) {
  std::vector<Segment> segments;
  Address at = 0x10000;
  const int count = 3 + static_cast<int>(rng() % 3);
  for (int i = 0; i < count; ++i) {
    const std::int64_t size = 0x40 + static_cast<std::int64_t>(rng() % 0x3C0);
    segments.push_back({rng() % 2 == 0, at, size});
    at += size + ((rng() % 3) == 0 ? 0 : 0x10 + static_cast<std::int64_t>(rng() % 0x100));
  }
  return segments;
}

// A document over random bytes with random code and data segments, added in
// address order or shuffled.
std::unique_ptr<MakerDocument> RandomDocument(std::mt19937& rng, std::vector<Segment>* segments, bool shuffled) {
  *segments = RandomSegments(rng);
  std::int64_t fileSize = 0;
  for (const Segment& s : *segments) fileSize += s.size;
  auto doc = std::make_unique<MakerDocument>(RandomBytes(rng, static_cast<std::size_t>(fileSize)), 32);
  if (!doc->Started()) return nullptr;
  std::vector<std::size_t> order(segments->size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (shuffled) std::shuffle(order.begin(), order.end(), rng);
  std::int64_t offset = 0;
  for (std::size_t i : order) {
    const Segment& s = (*segments)[i];
    if (!(s.code ? doc->Code(s.start, offset, s.size) : doc->Data(s.start, offset, s.size))) return nullptr;
    offset += s.size;
  }
  return doc;
}

// closedCollapses: data makers may close the collapse they make.
std::unique_ptr<BMaker> RandomMaker(std::mt19937& rng, FileDocument& d, bool closedCollapses) {
  switch (rng() % 9) {
    case 0: return std::make_unique<MakerCode>(d);
    case 1: return std::make_unique<MakerDump>(d);
    case 2: return std::make_unique<MakerByteline>(d, static_cast<std::uint32_t>(1 + rng() % 40));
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
  data->SetFormat(static_cast<std::uint32_t>(rng()));
  data->SetCollapse(rng() % 4 == 0);
  data->SetCollapsed(closedCollapses && rng() % 2 == 0);
  return data;
}

void RandomMakes(std::mt19937& rng, FileDocument& d, const std::vector<Segment>& segments, int steps,
                 bool closedCollapses) {
  const Address low = segments.front().start - 8;
  const Address span = segments.back().End() + 8 - low;
  for (int step = 0; step < steps; ++step) {
    const Address start = low + static_cast<Address>(rng() % static_cast<std::uint64_t>(span));
    const unsigned pick = rng() % 20;
    const std::int64_t count = pick < 6 ? -1 : 1 + static_cast<std::int64_t>(rng() % 300);
    RandomMaker(rng, d, closedCollapses)->Make(start, count);
  }
}

std::vector<DIZA_POS> WalkDown(BBDizaWalk& walk) {
  if (!walk.SetFirstLine()) return {};
  return CollectDown(walk);
}

// Up from where the walk down ended (the walker stands on the last line).
std::vector<DIZA_POS> WalkBackUp(BBDizaWalk& walk) {
  std::vector<DIZA_POS> up = CollectUp(walk);
  std::reverse(up.begin(), up.end());
  return up;
}

// The rank of a line within its address: the groups in display order.
std::uint32_t Order(const DIZA_POS& p) {
  const std::uint32_t group = DizaLineGroup(p.line);
  return group << 8 | (IsDizaListGroup(group) ? DizaLineIndex(p.line) : 0);
}

void CheckStrictlyDown(const std::vector<DIZA_POS>& positions) {
  for (std::size_t i = 1; i < positions.size(); ++i) {
    const DIZA_POS& a = positions[i - 1];
    const DIZA_POS& b = positions[i];
    ASSERT_TRUE(a.address < b.address || (a.address == b.address && Order(a) < Order(b)))
        << Show(a) << " then " << Show(b);
  }
}

// The body lines of the plain walk cover every segment line by line.
void CheckTiling(MakerDocument& doc, const std::vector<Segment>& segments, const std::vector<DIZA_POS>& positions) {
  std::vector<Address> bodies;
  for (const DIZA_POS& p : positions) {
    if (IsDizaBodyGroup(DizaLineGroup(p.line))) bodies.push_back(p.address);
  }
  std::vector<Address> expected;
  for (const Segment& s : segments) {
    for (Address a = s.start; a < s.End();) {
      expected.push_back(a);
      const std::int64_t length = doc.Table().LineLength(a);
      ASSERT_GE(length, 1);
      a += length;
    }
  }
  ASSERT_EQ(bodies, expected);
}

// Hidden: strictly inside some closed collapse (looked up the slow way).
bool Hidden(FileDocument& d, Address a) {
  const CollapseTable& collapses = d.Collapses();
  for (std::int32_t i = 0; i < collapses.Count(); ++i) {
    const _COLLAPSE& c = collapses.At(i);
    if ((c.flags & kCollapseClosed) != 0 && c.start < a && a < c.end) return true;
  }
  return false;
}

void RandomAnnotations(std::mt19937& rng, FileDocument& d, const std::vector<DIZA_POS>& plain,
                       const std::vector<Segment>& segments) {
  std::vector<Address> starts;
  for (const DIZA_POS& p : plain) {
    if (IsDizaBodyGroup(DizaLineGroup(p.line))) starts.push_back(p.address);
  }
  static const char16_t* const kTexts[] = {u"one", u"two\nlines", u"a\n\nb\nc", u"x\r\ny", u"tail\n"};
  static const char16_t* const kNames[] = {u"alpha", u"beta", u"gamma", u"delta", u"eps", u"zeta"};
  int nameNumber = 0;
  for (int i = 0; i < 40; ++i) {
    const Address a = starts[rng() % starts.size()];
    switch (rng() % 3) {
      case 0: d.LineComments().SetComment(a, kTexts[rng() % 5]); break;
      case 1: d.OnlineComments().SetComment(a, kTexts[rng() % 5]); break;
      default: {
        const StringW name = StringW::Printf(u"%s_%d", kNames[rng() % 6], nameNumber++);
        d.Names().AddName(a, name.c_str());
        break;
      }
    }
  }
  // Collapses between two line starts of one segment; AddCollapse refuses
  // the ones that break its rules (and logs why).
  for (int i = 0; i < 12; ++i) {
    const std::size_t from = rng() % starts.size();
    const std::size_t length = 1 + rng() % 30;
    const Address start = starts[from];
    const Segment* segment = nullptr;
    for (const Segment& s : segments) {
      if (start >= s.start && start < s.End()) segment = &s;
    }
    const Address end = from + length < starts.size() ? std::min(starts[from + length], segment->End()) : segment->End();
    d.AddCollapse(start, end - start, rng() % 3 != 0);
  }
}

TEST(WalkPropertyTest, WalkUpRetracesTheWalkDown) {
  int closedSeen = 0;
  for (std::uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<Segment> segments;
    const std::unique_ptr<MakerDocument> made = RandomDocument(rng, &segments, true);
    ASSERT_NE(made, nullptr);
    MakerDocument& doc = *made;
    FileDocument& d = doc.Doc();
    d.GetOptions().File.CodeMakeShift.Set(static_cast<std::int32_t>(rng() % 7));
    d.GetOptions().File.StringzMaxLength.Set(8 + static_cast<std::int32_t>(rng() % 60));
    RandomMakes(rng, d, segments, 100, false);

    std::vector<DIZA_POS> plain;
    {
      BBDizaWalk walk(d);
      plain = WalkDown(walk);
    }
    RandomAnnotations(rng, d, plain, segments);
    for (std::int32_t i = 0; i < d.Collapses().Count(); ++i) closedSeen += d.Collapses().IsClosed(d.Collapses().At(i).start);

    // The plain walk: every line, body lines tiling the segments.
    BDizaWalk plainWalk(d);
    plain = WalkDown(plainWalk);
    ASSERT_NO_FATAL_FAILURE(CheckStrictlyDown(plain));
    ASSERT_NO_FATAL_FAILURE(CheckTiling(doc, segments, plain));
    EXPECT_EQ(Show(WalkBackUp(plainWalk)), Show(plain));

    // The collapsing walk: the plain walk's lines that are not hidden.
    DizaWalk walk(d);
    const std::vector<DIZA_POS> shown = WalkDown(walk);
    EXPECT_EQ(Show(WalkBackUp(walk)), Show(shown));
    std::vector<DIZA_POS> expected;
    for (const DIZA_POS& p : plain) {
      if (!Hidden(d, p.address)) expected.push_back(p);
    }
    EXPECT_EQ(Show(shown), Show(expected));

    // Down(n) and Up(n) land where n single steps do.
    for (int k = 0; k < 5; ++k) {
      const std::size_t n = rng() % shown.size();
      ASSERT_TRUE(walk.SetFirstLine());
      EXPECT_EQ(walk.Down(static_cast<std::int32_t>(n)), static_cast<std::int32_t>(n));
      EXPECT_EQ(Show(walk.Position()), Show(shown[n]));
      ASSERT_TRUE(walk.SetLastLine());
      EXPECT_EQ(walk.Up(static_cast<std::int32_t>(n)), static_cast<std::int32_t>(n));
      EXPECT_EQ(Show(walk.Position()), Show(shown[shown.size() - 1 - n]));
    }
  }
  EXPECT_GT(closedSeen, 25);
}

// Makes after the collapses were laid can leave a collapse's ends between
// lines; the walks must still end, move one way, and stay in the segments.
TEST(WalkPropertyTest, WalksEndAfterMarkupChangesUnderCollapses) {
  for (std::uint32_t seed = 100; seed < 115; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<Segment> segments;
    const std::unique_ptr<MakerDocument> made = RandomDocument(rng, &segments, false);
    ASSERT_NE(made, nullptr);
    FileDocument& d = made->Doc();
    std::int64_t fileSize = 0;
    for (const Segment& s : segments) fileSize += s.size;
    RandomMakes(rng, d, segments, 40, true);
    std::vector<DIZA_POS> plain;
    {
      BBDizaWalk walk(d);
      plain = WalkDown(walk);
    }
    RandomAnnotations(rng, d, plain, segments);
    RandomMakes(rng, d, segments, 40, true);

    const std::size_t bound = static_cast<std::size_t>(fileSize) * 8 + 1000;
    DizaWalk walk(d);
    const std::vector<DIZA_POS> down = WalkDown(walk);
    ASSERT_LT(down.size(), bound);
    ASSERT_NO_FATAL_FAILURE(CheckStrictlyDown(down));
    std::vector<DIZA_POS> up = CollectUp(walk, bound);
    ASSERT_LT(up.size(), bound);
    std::reverse(up.begin(), up.end());
    ASSERT_NO_FATAL_FAILURE(CheckStrictlyDown(up));
    for (const DIZA_POS& p : up) {
      ASSERT_NE(d.FindSegment(p.address), nullptr) << Show(p);
    }
  }
}

// The walker keeps one line object per region for its line lengths and hands
// it out as BodyLine: its text and bytes are those of a line made afresh, and
// a walker that lives across changes of the regions (a plain walker, no lock)
// still walks exactly as a new one does.
TEST(WalkPropertyTest, WalkersLineObjectMatchesAFreshLineAcrossRegionChanges) {
  for (std::uint32_t seed = 200; seed < 210; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<Segment> segments;
    const std::unique_ptr<MakerDocument> made = RandomDocument(rng, &segments, false);
    ASSERT_NE(made, nullptr);
    FileDocument& d = made->Doc();
    RandomMakes(rng, d, segments, 60, false);

    BBDizaWalk kept(d);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      const std::vector<DIZA_POS> down = WalkDown(kept);
      BBDizaWalk fresh(d);
      ASSERT_EQ(Show(WalkDown(fresh)), Show(down));
      int bodies = 0;
      for (const DIZA_POS& p : down) {
        if (!IsDizaBodyGroup(DizaLineGroup(p.line))) continue;
        ASSERT_TRUE(kept.SetPosition(p));
        BDizaBodyLine* line = kept.BodyLine();
        ASSERT_NE(line, nullptr) << Show(p);
        line->MakeText();
        WalkLineText expected;
        ASSERT_TRUE(MakeWalkLineText(d, p, &expected));
        const std::int32_t length = line->LineLength();
        ASSERT_EQ(std::vector<std::uint8_t>(line->Bytes(), line->Bytes() + length), expected.bytes) << Show(p);
        ASSERT_EQ(line->Text(), expected.text) << Show(p);
        ++bodies;
      }
      EXPECT_GT(bodies, 0);
      // With a line object in hand on a body line, remake the lines from
      // there with another kind: the walker must not answer from the old
      // region's line object.
      const DIZA_POS& middle = down[down.size() / 2];
      ASSERT_TRUE(kept.SetPosition(middle));
      ASSERT_NE(kept.BodyLine(), nullptr);
      const std::uint32_t kindBefore = kept.BodyLine()->Attributes();
      for (int tries = 0; tries < 20; ++tries) {
        RandomMaker(rng, d, false)->Make(middle.address, 1 + static_cast<std::int64_t>(rng() % 40));
        const Diza* region = DizaTable::Of(d)->RegionOf(middle.address);
        if (region != nullptr && region->attributes != kindBefore) break;
      }
      ASSERT_TRUE(kept.SetAddress(middle.address));
      BBDizaWalk again(d);
      ASSERT_TRUE(again.SetAddress(middle.address));
      EXPECT_EQ(Show(CollectDown(kept, 40)), Show(CollectDown(again, 40)));
      RandomMakes(rng, d, segments, 30, false);
    }
  }
}

}  // namespace
}  // namespace kv::testing_walk
