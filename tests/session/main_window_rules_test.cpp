/*
 * Checks two pure rules of the main window. One picks which tab becomes active once the active tab
 * is removed, given each tab's enabled state. The other decides whether Open and Close are
 * available from whether a tab is active.
 */
#include "session/main_window_rules.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

struct RemovalCase {
  const char* what;
  std::vector<bool> enabled;
  std::int32_t removed;
  std::int32_t expected;  // index after the removal
};

// The expected index counts tabs after the removal. The next tab takes the removed index;
// otherwise the previous tab, then any other enabled tab. For example, removing 1 from
// {false,true,false,true} leaves {false,false,true} and gives 2. The result is -1 when no enabled
// tab remains or the index is out of range.
TEST(MainWindowRules, TabActivatedAfterTheActiveTabIsRemoved) {
  const RemovalCase cases[] = {
      {"middle of three: the next one", {true, true, true}, 1, 1},
      {"first of three: the next one", {true, true, true}, 0, 0},
      {"last of three: the one to its left", {true, true, true}, 2, 1},
      {"next disabled: the previous one", {true, true, false}, 1, 0},
      {"neighbours disabled: another enabled tab to the right", {false, true, false, true}, 1, 2},
      {"neighbours disabled: another enabled tab to the left", {true, false, true, false}, 2, 0},
      {"the only tab", {true}, 0, -1},
      {"no other tab enabled", {false, true, false}, 1, -1},
      {"index outside the tabs", {true, true}, 2, -1},
      {"negative index", {true, true}, -1, -1},
  };
  for (const RemovalCase& c : cases) {
    EXPECT_EQ(TabToActivateAfterRemoval(c.enabled, c.removed), c.expected) << c.what;
  }
}

// Open is offered only while no tab is active, and Close only while one is.
TEST(MainWindowRules, OpenOnlyWithoutActiveTabCloseOnlyWithOne) {
  EXPECT_TRUE(MainMenuStateFor(false).open);
  EXPECT_FALSE(MainMenuStateFor(false).close);
  EXPECT_FALSE(MainMenuStateFor(true).open);
  EXPECT_TRUE(MainMenuStateFor(true).close);
}

}  // namespace
}  // namespace kv
