// The listing commands that step to the nearest bookmark or find result, show
// the references of the cursor line, and add or remove collapses.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "listing/diza.h"
#include "platform/lock.h"
#include "session/listing_commands.h"
#include "session_document.h"

namespace kv::testing_session {
namespace {

// One record value shared by every cursor line and find result in these tests, so all their
// positions are built the same way.
constexpr std::uint32_t kBody = DizaCodeRecord(32);

// Builds a cursor whose address and line both sit on the given address. The default find slot of
// -1 stands for no active find pane, which makes the result steps return false.
ListingCursor At(Address address, std::int32_t findSlot = -1) {
  ListingCursor cursor;
  cursor.address = address;
  cursor.line = DIZA_POS{address, kBody};
  cursor.activeFindSlot = findSlot;
  return cursor;
}

// Builds a cursor with a fixed selection of length bytes from start. A length of 0 is used below
// to check that an empty selection changes no collapse.
ListingCursor Selecting(Address start, std::int64_t length) {
  ListingCursor cursor = At(start);
  cursor.selection = SelectionState::kFixed;
  cursor.selectionStart = start;
  cursor.selectionLength = length;
  return cursor;
}

// The cursor at 0x1008 lies between bookmarks 0x1004 and 0x100C and between results 0x1002 and
// 0x1011. So each step, before or after, has exactly one nearest target, and GoTos records the
// targets in call order.
TEST(ListingCommandsTest, StepsGoToTheNearestBookmarkOrResultOnEachSide) {
  // 0x20 bytes of 0x90, laid out as code from 0x1000 to 0x1020.
  SessionDocument doc(std::vector<std::uint8_t>(0x20, 0x90));
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 0x20));
  doc.Doc().Bookmarks().SetBookmark(0x1004, u"", 0);
  doc.Doc().Bookmarks().SetBookmark(0x100C, u"", 0);
  doc.Results(1).AddResult(DIZA_POS{0x1002, kBody}, u"nop", -1, -1);
  doc.Results(1).AddResult(DIZA_POS{0x1011, kBody}, u"nop", -1, -1);

  EXPECT_TRUE(GoToBookmarkBefore(doc.Doc(), At(0x1008)));
  EXPECT_TRUE(GoToBookmarkAfter(doc.Doc(), At(0x1008)));
  EXPECT_TRUE(GoToResultBefore(doc.Doc(), At(0x1008, 1)));
  EXPECT_TRUE(GoToResultAfter(doc.Doc(), At(0x1008, 1)));
  EXPECT_EQ(doc.GoTos(), (std::vector<Address>{0x1004, 0x100C, 0x1002, 0x1011}));

  // Nothing beyond the last mark, nothing without an active find pane or a
  // cursor: no go-to at all.
  EXPECT_FALSE(GoToBookmarkAfter(doc.Doc(), At(0x100C)));
  // A bookmark under the cursor itself is not counted, so stepping back from 0x1004 finds nothing.
  EXPECT_FALSE(GoToBookmarkBefore(doc.Doc(), At(0x1004)));
  EXPECT_FALSE(GoToResultAfter(doc.Doc(), At(0x1011, 1)));
  // Results were added only to slot 1, so slot 0 has nothing to step to.
  EXPECT_FALSE(GoToResultBefore(doc.Doc(), At(0x1008, 0)));
  EXPECT_FALSE(GoToResultBefore(doc.Doc(), At(0x1008)));
  EXPECT_FALSE(GoToBookmarkBefore(doc.Doc(), ListingCursor{}));
  // The failed calls added no go-to to the four recorded above.
  EXPECT_EQ(doc.GoTos().size(), 4u);
}

// Writes value little-endian at bytes[at..at+3]. For example, 0x6B becomes 6B 00 00 00.
void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(ListingCommandsTest, ReferencesOfTheCursorLineAreListedAndLogged) {
  // A call at 1010 and a jmp at 1020, both to 1080.
  std::vector<std::uint8_t> bytes(0x100, 0x90);
  bytes[0x10] = 0xE8;
  // The 32-bit displacement counts from the end of the 5-byte instruction at 0x15, so 0x15 + 0x6B
  // = 0x80. Mapped at 0x1000, that is 0x1080. The jmp at 0x20 uses 0x25 the same way.
  PutLe32(bytes, 0x11, 0x80 - 0x15);
  bytes[0x20] = 0xE9;
  PutLe32(bytes, 0x21, 0x80 - 0x25);
  SessionDocument doc(bytes);
  ASSERT_TRUE(doc.Started());
  ASSERT_TRUE(doc.Code(0x1000, 0, 0x100));
  // References must be scanned before the command can list them. ForgetLog then drops earlier
  // messages, so the log holds only the command's own line.
  doc.Refs().ScanAll();
  doc.ForgetLog();

  EXPECT_EQ(ShowLineReferences(doc.Doc(), At(0x1080)), 2);
  EXPECT_EQ(doc.Refs().Result().Count(), 2);
  // The logged line carries the target address as the listing shows it, so it is built from TextOf
  // rather than from a fixed string.
  const std::string target = StringW(doc.Doc().TextOf(0x1080).Text()).ToUtf8();
  EXPECT_EQ(doc.Log(), std::vector<std::string>{"Target refer address " + target});

  // A line nothing refers to empties the list and is logged all the same.
  doc.ForgetLog();
  // No instruction refers to 0x1040, so the count is 0. The result list is still replaced by an
  // empty one.
  EXPECT_EQ(ShowLineReferences(doc.Doc(), At(0x1040)), 0);
  EXPECT_EQ(doc.Refs().Result().Count(), 0);
  EXPECT_EQ(doc.Log().size(), 1u);
}

// A collapse reduced to the parts the table compares. The defaulted == lets vectors of them go
// straight into EXPECT_EQ.
struct Fold {
  Address start;
  Address end;
  bool closed;
  friend bool operator==(const Fold&, const Fold&) = default;
};

// Prints a fold in hex, so a failed comparison shows readable addresses.
std::ostream& operator<<(std::ostream& out, const Fold& fold) {
  return out << std::hex << "[" << fold.start << " " << fold.end << (fold.closed ? " closed]" : "]");
}

// One row of the table: collapses made before the call, the cursor and Ctrl state passed in, the
// change returned, the collapses left afterwards in index order, and the go-tos expected.
struct CollapseCase {
  const char* name;
  std::vector<Fold> before;
  ListingCursor cursor;
  bool ctrl;
  CollapseChange change;
  std::vector<Fold> after;
  std::vector<Address> goTos;
};

// From the rows: a cursor line with no selection is collapsed up to the end of its region, which
// is 0x1010 where the dump begins. From 0x100F that range is empty, so nothing changes. A
// selection removes collapses it overlaps but keeps one that holds it whole.
TEST(ListingCommandsTest, AddRemoveCollapse) {
  const std::vector<CollapseCase> cases = {
      {"a collapse at the cursor line is removed", {{0x1004, 0x1008, false}}, At(0x1004), false,
       CollapseChange::kRemoved, {}, {}},
      {"the cursor line's region is collapsed from the line on", {}, At(0x1004), false, CollapseChange::kAdded,
       {{0x1004, 0x1010, false}}, {}},
      {"with Ctrl the region's collapse starts closed", {}, At(0x1004), true, CollapseChange::kAdded,
       {{0x1004, 0x1010, true}}, {}},
      {"the last line of its region gives nothing", {}, At(0x100F), false, CollapseChange::kNone, {}, {}},
      {"overlapping collapses make way for the selection's",
       {{0x1000, 0x1003, false}, {0x1004, 0x1008, true}}, Selecting(0x1002, 4), false, CollapseChange::kAdded,
       {{0x1002, 0x1006, false}}, {}},
      {"a collapse that holds the selection stays around it", {{0x1000, 0x1010, false}}, Selecting(0x1004, 2),
       false, CollapseChange::kAdded, {{0x1000, 0x1010, false}, {0x1004, 0x1006, false}}, {}},
      {"with Ctrl the selection's collapse is closed and gone to", {}, Selecting(0x1004, 4), true,
       CollapseChange::kAdded, {{0x1004, 0x1008, true}}, {0x1004}},
      {"a selection without bytes changes nothing", {{0x1004, 0x1008, false}}, Selecting(0x1004, 0), false,
       CollapseChange::kNone, {{0x1004, 0x1008, false}}, {}},
  };
  for (const CollapseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Code over [1000, 1010), a dump from 1010 to the segment's end at 1020.
    SessionDocument doc(std::vector<std::uint8_t>(0x20, 0x90));
    ASSERT_TRUE(doc.Started());
    ASSERT_TRUE(doc.Code(0x1000, 0, 0x20));
    FileDocument& d = doc.Doc();
    {
      // The markup lock is held while the table and collapses are edited directly. It is released
      // before AddRemoveCollapse runs.
      LockGuard markup(d.MarkupLock());
      // A dump record at 0x1010 ends the code region, which is what bounds the cursor-line
      // collapse at 0x1010.
      doc.Table().Put(0x1010, kDizaDumpRecord);
      for (const Fold& fold : c.before) {
        ASSERT_TRUE(d.Collapses().InsertCollapse(fold.start, fold.end));
        // A collapse can only be closed after it exists, and Close finds it by its start address.
        if (fold.closed) d.Collapses().Close(fold.start);
      }
    }
    EXPECT_EQ(AddRemoveCollapse(d, c.cursor, c.ctrl), c.change);
    std::vector<Fold> after;
    {
      LockGuard markup(d.MarkupLock());
      // Read back by index under the lock. The expected lists follow the same order, for example
      // 0x1000 before 0x1004.
      for (std::int32_t i = 0; i < d.Collapses().Count(); ++i) {
        const _COLLAPSE& collapse = d.Collapses().At(i);
        after.push_back({collapse.start, collapse.end, (collapse.flags & kCollapseClosed) != 0});
      }
    }
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(doc.GoTos(), c.goTos);
  }
}

}  // namespace
}  // namespace kv::testing_session
