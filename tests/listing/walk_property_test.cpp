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

#include "listing/diza_line.h"
#include "random_listing.h"

namespace kv::testing_walk {
namespace {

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
