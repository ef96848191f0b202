// The previous and next bookmark from an address: strictly below or above,
// never the bookmark at the address itself, -1 past either end.
#include <gtest/gtest.h>

#include <vector>

#include "document/bookmark_store.h"

namespace kv {
namespace {

struct StepCase {
  Address from;
  Address before;
  Address after;
};

TEST(BookmarkStepTest, BeforeAndAfterAnAddress) {
  BookmarkStore store;
  for (Address a : {0x300, 0x100, 0x200}) store.SetBookmark(a, u"", 0);
  const std::vector<StepCase> cases = {
      {0x000, -1, 0x100},  {0x100, -1, 0x200},    {0x101, 0x100, 0x200}, {0x200, 0x100, 0x300},
      {0x2FF, 0x200, 0x300}, {0x300, 0x200, -1},  {0x900, 0x300, -1},    {-1, -1, 0x100},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(store.BookmarkBefore(c.from), c.before);
    EXPECT_EQ(store.BookmarkAfter(c.from), c.after);
  }
}

TEST(BookmarkStepTest, NoBookmarksGiveNothingEitherWay) {
  BookmarkStore store;
  EXPECT_EQ(store.BookmarkBefore(0x1000), -1);
  EXPECT_EQ(store.BookmarkAfter(0x1000), -1);
  // The only bookmark is neither before nor after itself.
  store.SetBookmark(0x1000, u"", 2);
  EXPECT_EQ(store.BookmarkBefore(0x1000), -1);
  EXPECT_EQ(store.BookmarkAfter(0x1000), -1);
  store.RemoveBookmark(0x1000);
  EXPECT_EQ(store.BookmarkAfter(0), -1);
}

}  // namespace
}  // namespace kv
