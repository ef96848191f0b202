#include "session/tab_lamps.h"

#include <gtest/gtest.h>

#include "config/color_theme.h"
#include "document/messages.h"

namespace kv {
namespace {

TEST(TabLamps, PoppingBelowTheTopKeepsTheShownLamp) {
  TabLamps lamps;
  EXPECT_FALSE(lamps.Pop(1)) << "an empty stack";
  EXPECT_TRUE(lamps.Push(1));
  EXPECT_TRUE(lamps.Push(2));
  EXPECT_FALSE(lamps.Push(2)) << "the same colour again shows no change";
  EXPECT_TRUE(lamps.Push(1));
  // 1 2 2 1: popping 2 takes the upper 2 and keeps showing 1.
  EXPECT_FALSE(lamps.Pop(2));
  EXPECT_EQ(lamps.Shown(), 1u);
  EXPECT_EQ(lamps.Depth(), 3u);
  EXPECT_FALSE(lamps.Pop(7)) << "a colour not on the stack";
  EXPECT_EQ(lamps.Depth(), 3u);
  EXPECT_TRUE(lamps.Pop(1));  // 1 2
  EXPECT_EQ(lamps.Shown(), 2u);
  EXPECT_TRUE(lamps.Pop(2));
  EXPECT_TRUE(lamps.Pop(1)) << "the last lamp goes";
  EXPECT_EQ(lamps.Shown(), std::nullopt);
}

// The scan shows its colour; a find started meanwhile shows the find
// colour; the scan ending leaves the find colour; the find ending leaves
// no lamp. The string scan has none.
TEST(TabLamps, ScanAndFindFollowTheirMessages) {
  const std::uint32_t scan = CurrentColorTheme().Color(kLampReferSlot);
  const std::uint32_t find = CurrentColorTheme().Color(kLampFindSlot);
  TabLamps lamps;
  EXPECT_FALSE(lamps.OnMessage({kMsgStringScan, 1, 0}));
  EXPECT_TRUE(lamps.OnMessage({kMsgReferScan, 1, 0}));
  EXPECT_EQ(lamps.Shown(), scan);
  EXPECT_TRUE(lamps.OnMessage({kMsgFind, 1, 0}));
  EXPECT_EQ(lamps.Shown(), find);
  EXPECT_FALSE(lamps.OnMessage({kMsgReferScan, 0, 0}));
  EXPECT_EQ(lamps.Shown(), find);
  EXPECT_TRUE(lamps.OnMessage({kMsgFind, 0, 0}));
  EXPECT_EQ(lamps.Shown(), std::nullopt);
  EXPECT_TRUE(lamps.OnMessage({kMsgParseRun, 1, 0}));
  EXPECT_EQ(lamps.Shown(), CurrentColorTheme().Color(kLampParseSlot));
  EXPECT_TRUE(lamps.OnMessage({kMsgParseRun, 0, 0}));
}

}  // namespace
}  // namespace kv
