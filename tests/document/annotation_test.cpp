// Comments, bookmarks and collapses.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "document/bookmark_store.h"
#include "document/collapse_table.h"
#include "document/comment.h"

namespace kv {
namespace {

TEST(Comment, LineCountAndLines) {
  struct Row {
    const char16_t* text;
    std::int32_t lines;
    std::vector<const char16_t*> fields;  // GetLine(0), GetLine(1), ...
  };
  // The expected lines run one index past the last line in most rows, where the text is empty,
  // which shows that GetLine past the end gives an empty line.
  const Row rows[] = {
      {u"a", 1, {u"a", u""}},
      {u"a\n", 1, {u"a", u""}},
      {u"a\nb", 2, {u"a", u"b", u""}},
      {u"a\n\nb", 3, {u"a", u"b", u""}},  // a run of line feeds separates once
      {u"a\r\nb\r\n", 2, {u"a", u"b"}},   // carriage returns are dropped
      {u"x\r\ry", 1, {u"xy"}},
      {u"\nz", 2, {u"", u"z"}},
  };
  for (const Row& row : rows) {
    // Each row uses a fresh store, so counts never mix between rows.
    CommentLine comments;
    comments.SetComment(0x10, row.text);
    EXPECT_EQ(comments.LineCount(0x10), row.lines) << StringW(row.text).ToUtf8();
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
      EXPECT_EQ(comments.GetLine(0x10, static_cast<std::int32_t>(i)), row.fields[i])
          << StringW(row.text).ToUtf8() << " line " << i;
    }
  }
}

TEST(Comment, OnlineCommentsShiftByTheBodyLine) {
  CommentOnline online;
  EXPECT_EQ(online.LineCount(0x10), 0);
  online.SetComment(0x10, u"first\nsecond");
  EXPECT_EQ(online.LineCount(0x10), 1);
  EXPECT_EQ(online.GetLine(0x10, 0), u"second");
  online.SetComment(0x20, u"only");
  EXPECT_EQ(online.LineCount(0x20), 0);
  EXPECT_EQ(online.GetLine(0x20, 0), u"");
  EXPECT_EQ(online.GetComment(0x20), u"only");
}

TEST(Comment, SetReplacesAndEmptyRemoves) {
  CommentLine comments;
  // Empty text on an address with no comment adds nothing.
  comments.SetComment(0x30, u"");
  EXPECT_EQ(comments.Count(), 0);
  comments.SetComment(0x30, u"one");
  comments.SetComment(0x10, u"zero");
  comments.SetComment(0x30, u"two");
  ASSERT_EQ(comments.Count(), 2);
  // At(0) is 0x10 although it was added after 0x30, so entries are ordered by address, not by
  // insertion.
  EXPECT_EQ(comments.At(0).address, 0x10);
  EXPECT_EQ(comments.GetComment(0x30), u"two");
  // A null text removes the comment just as an empty one does.
  comments.SetComment(0x30, nullptr);
  EXPECT_EQ(comments.Count(), 1);
  EXPECT_EQ(comments.GetComment(0x30), u"");
  EXPECT_EQ(comments.LineCount(0x30), 0);
}

TEST(Bookmark, KindsAndColoursRoundTrip) {
  const std::uint32_t colours[] = {0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF};
  for (std::int32_t kind = 0; kind < 4; ++kind) {
    EXPECT_EQ(BookmarkStore::ColourOf(kind), colours[kind]);
    EXPECT_EQ(BookmarkStore::KindOf(colours[kind]), kind);
  }
  // A colour that belongs to no kind reads as kind 0, and a kind out of range gets kind 0's
  // colour.
  EXPECT_EQ(BookmarkStore::KindOf(0x123456), 0);
  EXPECT_EQ(BookmarkStore::ColourOf(9), 0x0000FFu);

  BookmarkStore store;
  store.SetBookmark(0x40, u"note", 1);  // g
  EXPECT_EQ(store.At(0).colour, 0xFF0000u);
  EXPECT_EQ(BookmarkStore::KindOf(store.At(0).colour), 1);
  // A second SetBookmark at the same address replaces the note and the colour rather than adding
  // an entry.
  store.SetBookmark(0x40, u"other", 3);
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(StringW(store.At(0).note), u"other");
  EXPECT_EQ(store.At(0).colour, 0x00FFFFu);
}

// The dialog names the kinds red, green, blue and yellow; what is painted
// must be that hue, whatever the stored value reads as.
TEST(Bookmark, EachKindIsPaintedInTheHueItIsNamedAfter) {
  struct Hue {
    std::int32_t kind;
    std::uint32_t red, green, blue;  // of the painted 0x00BBGGRR colour
  };
  // The stored value alone does not give the hue: kind 1 is stored as 0xFF0000 yet must paint
  // green, read as 0x00FF00 in the 0x00BBGGRR layout.
  for (const Hue& hue : {Hue{0, 0xFF, 0, 0}, Hue{1, 0, 0xFF, 0}, Hue{2, 0, 0, 0xFF}, Hue{3, 0xFF, 0xFF, 0}}) {
    SCOPED_TRACE(hue.kind);
    const std::uint32_t shown = BookmarkStore::ShownColour(BookmarkStore::ColourOf(hue.kind));
    EXPECT_EQ(shown & 0xFF, hue.red);
    EXPECT_EQ((shown >> 8) & 0xFF, hue.green);
    EXPECT_EQ((shown >> 16) & 0xFF, hue.blue);
  }
  EXPECT_EQ(BookmarkStore::ShownColour(0x123456), 0x0000FFu);  // not a kind's colour: red, as kind 0
}

TEST(Bookmark, ColourOfALineComesFromAnyOfItsBytes) {
  BookmarkStore store;
  store.SetBookmark(0x101, u"", 2);
  // A line from start over length bytes matches a bookmark at any of them: 0x0FE with 4 covers
  // 0x0FE to 0x101. The value returned is the stored colour, not ShownColour.
  EXPECT_EQ(store.BookmarkColour(0x100, 4), 0x00FF00);  // second byte of a 4-byte line
  EXPECT_EQ(store.BookmarkColour(0x101, 1), 0x00FF00);
  EXPECT_EQ(store.BookmarkColour(0x0FE, 4), 0x00FF00);
  EXPECT_EQ(store.BookmarkColour(0x0FD, 4), -1);  // ends just before it
  EXPECT_EQ(store.BookmarkColour(0x102, 4), -1);  // starts after it
  // A line of zero length covers no byte.
  EXPECT_EQ(store.BookmarkColour(0x100, 0), -1);
}

TEST(Bookmark, ToggleAddsAndRemoves) {
  BookmarkStore store;
  // Toggle reports the new state; a new bookmark gets kind 0's colour and an empty note.
  EXPECT_TRUE(store.ToggleBookmark(0x10));
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.At(0).colour, 0x0000FFu);
  EXPECT_EQ(StringW(store.At(0).note), u"");
  EXPECT_FALSE(store.ToggleBookmark(0x10));
  EXPECT_EQ(store.Count(), 0);
}

TEST(Bookmark, RemoveRangeIsHalfOpen) {
  BookmarkStore store;
  for (Address a : {0x10, 0x20, 0x30, 0x40}) store.SetBookmark(a, u"", 0);
  // The range takes 0x20 and 0x30 but not 0x40, and the return value is the number removed.
  EXPECT_EQ(store.RemoveBookmarks(0x20, 0x40), 2);
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(store.At(0).address, 0x10);
  EXPECT_EQ(store.At(1).address, 0x40);
  EXPECT_TRUE(store.RemoveBookmark(0x40));
  EXPECT_FALSE(store.RemoveBookmark(0x40));
  EXPECT_EQ(store.IndexOf(0x10), 0);
  EXPECT_EQ(store.IndexOf(0x40), -1);
}

TEST(Collapse, StateOperations) {
  CollapseTable table;
  // New collapses start open; a second collapse at the same start and an empty range where start
  // equals end are both refused.
  EXPECT_TRUE(table.InsertCollapse(0x100, 0x200));
  EXPECT_FALSE(table.InsertCollapse(0x100, 0x180));  // one collapse per start
  EXPECT_FALSE(table.InsertCollapse(0x300, 0x300));
  EXPECT_FALSE(table.IsClosed(0x100));
  EXPECT_TRUE(table.Toggle(0x100));
  EXPECT_TRUE(table.IsClosed(0x100));
  EXPECT_FALSE(table.Toggle(0x100));
  table.Close(0x100);
  EXPECT_TRUE(table.IsClosed(0x100));
  // Toggle on an address where no collapse starts changes nothing and returns false.
  EXPECT_FALSE(table.Toggle(0x999));
  EXPECT_EQ(table.EndOf(0x100), 0x200);
  // EndOf answers only at a collapse's exact start.
  EXPECT_EQ(table.EndOf(0x101), kNoAddress);
  table.RemoveCollapseAt(0x100);
  EXPECT_EQ(table.Count(), 0);
}

TEST(Collapse, NestedQueries) {
  CollapseTable table;
  ASSERT_TRUE(table.InsertCollapse(0x100, 0x400));  // outer
  ASSERT_TRUE(table.InsertCollapse(0x180, 0x200));  // inner, ends before 0x200
  ASSERT_TRUE(table.InsertCollapse(0x300, 0x400));  // shares the outer end
  table.Close(0x100);
  table.Close(0x300);

  // Innermost treats a collapse as start up to but not including end, so 0x200 belongs to the
  // outer one and 0x400 to none.
  EXPECT_EQ(table.Innermost(0x190)->start, 0x180);
  EXPECT_EQ(table.Innermost(0x180)->start, 0x180);
  EXPECT_EQ(table.Innermost(0x200)->start, 0x100);
  EXPECT_EQ(table.Innermost(0x400), nullptr);
  // Depth counts only collapses that start strictly before the address: 0x190 lies inside both
  // outer and inner, 0x180 only inside the outer.
  EXPECT_EQ(table.Depth(0x190), 2);
  EXPECT_EQ(table.Depth(0x180), 1);  // the inner one starts there
  EXPECT_EQ(table.Depth(0x100), 0);
  EXPECT_EQ(table.ClosedAround(0x190), 0x100);
  EXPECT_EQ(table.ClosedAround(0x310), 0x300);
  // ClosedAround also needs a start strictly before the address, so the closed collapse starting
  // at 0x100 is not around 0x100.
  EXPECT_EQ(table.ClosedAround(0x100), kNoAddress);
  EXPECT_EQ(table.StartOfEndingAt(0x400), 0x300);  // the nearest start below
  EXPECT_EQ(table.StartOfEndingAt(0x200), 0x180);
  EXPECT_EQ(table.StartOfClosedEndingAt(0x200), kNoAddress);
  EXPECT_EQ(table.StartOfClosedEndingAt(0x400), 0x300);

  // OpenAround opens closed collapses strictly around the address and leaves the one starting
  // there alone.
  table.OpenAround(0x300);  // opens the outer one, not the one starting there
  EXPECT_FALSE(table.IsClosed(0x100));
  EXPECT_TRUE(table.IsClosed(0x300));
  table.OpenAround(0x310);
  EXPECT_FALSE(table.IsClosed(0x300));
}

TEST(Collapse, RemoveCollapsesTakesEveryOverlap) {
  CollapseTable table;
  ASSERT_TRUE(table.InsertCollapse(0x000, 0x100));  // ends at the range start: stays
  ASSERT_TRUE(table.InsertCollapse(0x080, 0x180));  // last byte inside
  ASSERT_TRUE(table.InsertCollapse(0x050, 0x400));  // contains the range
  ASSERT_TRUE(table.InsertCollapse(0x120, 0x130));  // inside
  ASSERT_TRUE(table.InsertCollapse(0x1F0, 0x300));  // start inside
  ASSERT_TRUE(table.InsertCollapse(0x200, 0x300));  // starts at the range end: stays
  // Removal takes every collapse with start below 0x200 and end above 0x100: the four marked
  // inside, containing or crossing; those ending at 0x100 or starting at 0x200 stay.
  EXPECT_EQ(table.RemoveCollapses(0x100, 0x200), 4);
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.At(0).start, 0x000);
  EXPECT_EQ(table.At(1).start, 0x200);
  EXPECT_EQ(table.RemoveCollapses(0x500, 0x500), 0);
}

// The bounded look-back answers like a full scan.
TEST(Collapse, QueriesAgreeWithAFullScan) {
  CollapseTable table;
  std::mt19937 random(11);
  for (int i = 0; i < 400; ++i) {
    const Address start = random() % 5000;
    // Most collapses span at most 40 bytes, while every 50th spans up to 2000, so the look-back
    // must reach well beyond short neighbours.
    const Address size = 1 + random() % (i % 50 == 0 ? 2000 : 40);
    // Inserts at an existing start are refused, and about half of those accepted are closed.
    if (table.InsertCollapse(start, start + size) && random() % 2) table.Close(start);
  }
  for (Address a = 0; a < 7100; a += 7) {
    const _COLLAPSE* innermost = nullptr;
    std::int32_t depth = 0;
    Address closedAround = kNoAddress;
    // The reference scans every collapse in At order, keeping the last containing one as innermost
    // and the last closed one strictly around the address.
    for (std::int32_t i = 0; i < table.Count(); ++i) {
      const _COLLAPSE& c = table.At(i);
      if (c.start <= a && a < c.end) innermost = &c;
      if (c.start < a && a < c.end) {
        ++depth;
        if (c.flags & kCollapseClosed) closedAround = c.start;
      }
    }
    EXPECT_EQ(table.Innermost(a), innermost) << a;
    EXPECT_EQ(table.Depth(a), depth) << a;
    EXPECT_EQ(table.ClosedAround(a), closedAround) << a;
  }
  const std::int32_t before = table.Count();
  std::int32_t overlapping = 0;
  for (std::int32_t i = 0; i < table.Count(); ++i) {
    // A collapse overlaps the range 2500 to 2600 when it starts before 2600 and ends after 2500,
    // the same rule RemoveCollapses showed above.
    if (table.At(i).start < 2600 && table.At(i).end > 2500) ++overlapping;
  }
  EXPECT_EQ(table.RemoveCollapses(2500, 2600), overlapping);
  EXPECT_EQ(table.Count(), before - overlapping);
  for (std::int32_t i = 0; i < table.Count(); ++i) {
    EXPECT_FALSE(table.At(i).start < 2600 && table.At(i).end > 2500);
  }
}

}  // namespace
}  // namespace kv
