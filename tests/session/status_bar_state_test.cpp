/*
 * Tests the status bar's pure helpers. It covers the selection text with its switch to millions,
 * field widths from a measuring function, and parsing the highlight time from an item's text. It
 * also covers the data order and codepage texts taken from Options, which lamp lies under an x
 * position and its tip, and StatusLamps. StatusLamps turns work messages into colour slots for
 * four lamps, and a parse run overrides all four while it lasts.
 */
#include "session/status_bar_state.h"

#include <gtest/gtest.h>

#include "config/options.h"
#include "document/messages.h"
#include "session/tab_lamps.h"

namespace kv {
namespace {

// Lengths up to 99999999 are shown whole. From 100000000 on they are whole millions, rounded down:
// 150999999 shows 150M. A 64-bit length such as 5000000000 shows 5000M.
TEST(StatusBarState, SelectionTextSwitchesToMillionsAboveEightDigits) {
  struct Case {
    std::int64_t length;
    std::u16string text;
  };
  const Case cases[] = {
      {1, u"00401000/1"},
      {99999999, u"00401000/99999999"},
      {100000000, u"00401000/100M"},
      {150000000, u"00401000/150M"},
      {150999999, u"00401000/150M"},
      {5000000000LL, u"00401000/5000M"},  // past 32 bits: no wrap
  };
  for (const Case& c : cases) EXPECT_EQ(StatusSelectionText(u"00401000", c.length), c.text) << c.length;
}

// Every character is 7 pixels wide: field widths follow the sample lengths.
TEST(StatusBarState, FieldWidthsFollowAddressWidthAndFileSize) {
  const auto measure = [](std::u16string_view text) { return static_cast<int>(text.size()) * 7; };
  struct Case {
    int addressWidth;
    std::int64_t fileSize;
    int selectionChars;
    int addressChars;
  };
  // The selection field holds address characters (8 when the width is still 0), one separator and
  // the file size's digits, plus 6 pixels. For example, 123456 has 6 digits, so 15 characters make
  // 15*7+6 = 111.
  const Case cases[] = {
      {0, 123456, 8 + 1 + 6, 8},  // no address width yet: sized for 8
      {8, 9, 8 + 1 + 1, 8},
      {16, 100000000, 16 + 1 + 9, 16},
      {4, 0, 4 + 1 + 1, 4},
  };
  for (const Case& c : cases) {
    const auto widths = StatusFieldWidths(1000, 12, c.addressWidth, c.fileSize, measure);
    EXPECT_EQ(widths[kStatusLampField], 57);
    EXPECT_EQ(widths[kStatusDataOrderField], 2 * 7 + 6);
    EXPECT_EQ(widths[kStatusCodepageField], 4 * 7 + 6);
    EXPECT_EQ(widths[kStatusSelectionField], c.selectionChars * 7 + 6) << c.addressWidth;
    EXPECT_EQ(widths[kStatusAddressField], c.addressChars * 7 + 6) << c.addressWidth;
    int sum = 0;
    for (int w : widths) sum += w;
    // The message field gets the width left after the fixed fields, so the total always equals the
    // bar width.
    EXPECT_EQ(sum, 1000) << "field 0 takes the rest";
  }
  // At width 50 the fixed fields alone exceed the bar, so the message field is clamped to 0.
  const auto narrow = StatusFieldWidths(50, 12, 8, 10, measure);
  EXPECT_EQ(narrow[kStatusMessageField], 0) << "never a negative width";
}

// Only leading decimal digits count: "15 s" gives 15, while "x5" and "" give 0. A very long number
// stays below a bound instead of wrapping.
TEST(StatusBarState, HighlightSecondsAreTheLeadingNumber) {
  EXPECT_EQ(StatusHighlightSeconds(u"None"), 0);
  EXPECT_EQ(StatusHighlightSeconds(u"5"), 5);
  EXPECT_EQ(StatusHighlightSeconds(u"120"), 120);
  EXPECT_EQ(StatusHighlightSeconds(u"15 s"), 15);
  EXPECT_EQ(StatusHighlightSeconds(u""), 0);
  EXPECT_EQ(StatusHighlightSeconds(u"x5"), 0);
  EXPECT_LT(StatusHighlightSeconds(u"99999999999999999999"), 1000000) << "no overflow";

  Options options;
  // Index 0 of the timer option gives 0. Data order index 1 gives "BE", and codepage index 2 gives
  // "UTF8".
  EXPECT_EQ(StatusHighlightSeconds(options), 5) << "the default item";
  options.UI.StatusbarHighlightTimer.SetIndex(0);
  EXPECT_EQ(StatusHighlightSeconds(options), 0);
  EXPECT_EQ(StatusDataOrderText(options), u"LE");
  options.File.DataOrder.SetIndex(1);
  EXPECT_EQ(StatusDataOrderText(options), u"BE");
  EXPECT_EQ(StatusCodepageText(options), u"ANSI");
  options.File.StringCodepage.SetIndex(2);
  EXPECT_EQ(StatusCodepageText(options), u"UTF8");
}

TEST(StatusBarState, LampTipsByPosition) {
  struct Case {
    int x;
    std::optional<int> lamp;
  };
  // With size 12, lamps start at x 3 and are 13 pixels apart (3, 16, 29, 42). Lamp 3 ends at 54,
  // and x 0 to 2 and 55 hit no lamp.
  const Case cases[] = {{0, std::nullopt}, {2, std::nullopt}, {3, 0},  {15, 0},
                        {16, 1},           {29, 2},           {42, 3}, {54, 3},
                        {55, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(StatusLampAt(c.x, 12), c.lamp) << c.x;
  EXPECT_EQ(StatusLampTip(2), u"Find1");
  EXPECT_EQ(StatusLampTip(0), u"Refers scan");
  // Index 4 is past the four lamps, so its tip is empty.
  EXPECT_EQ(StatusLampTip(4), u"");
  EXPECT_EQ(StatusLampTipId(3), 301);
}

// A find 2 and the reference scan light lamps 4 and 1; a parse run lights
// all four in its colour; after it ends lamps 4 and 1 show again.
TEST(StatusBarState, ParseRunOverridesTheOtherLamps) {
  using Slots = std::array<std::optional<int>, kStatusLampCount>;
  // The second argument of OnMessage picks the find slot: find 2 lights lamp 3, and find 1 lights
  // lamp 2. OnMessage returns true only when a lamp changes.
  StatusLamps lamps;
  EXPECT_EQ(lamps.LampSlots(), Slots{});
  EXPECT_TRUE(lamps.OnMessage({kMsgFind, 1, 0}, 2));
  EXPECT_TRUE(lamps.OnMessage({kMsgReferScan, 1, 0}, 0));
  EXPECT_FALSE(lamps.OnMessage({kMsgReferScan, 1, 0}, 0)) << "already on";
  const Slots scanAndFind{kLampReferSlot, std::nullopt, std::nullopt, kLampFindSlot};
  EXPECT_EQ(lamps.LampSlots(), scanAndFind);
  EXPECT_TRUE(lamps.OnMessage({kMsgParseRun, 1, 0}, 0));
  EXPECT_EQ(lamps.LampSlots(), (Slots{kLampParseSlot, kLampParseSlot, kLampParseSlot, kLampParseSlot}));
  EXPECT_TRUE(lamps.OnMessage({kMsgParseRun, 0, 0}, 0));
  EXPECT_EQ(lamps.LampSlots(), scanAndFind);
  EXPECT_FALSE(lamps.OnMessage({kMsgCursorAddress, 1, 0}, 0)) << "not a work message";

  // The string scan lights lamp 1 in the reference-scan colour.
  EXPECT_TRUE(lamps.OnMessage({kMsgStringScan, 1, 0}, 0));
  EXPECT_TRUE(lamps.OnMessage({kMsgFind, 1, 0}, 1));
  EXPECT_EQ(lamps.LampSlots(), (Slots{kLampReferSlot, kLampReferSlot, kLampFindSlot, kLampFindSlot}));
  EXPECT_TRUE(lamps.OnMessage({kMsgFind, 0, 0}, 2));
  EXPECT_EQ(lamps.LampSlots()[3], std::nullopt);
  // Clear turns off every lamp except the string scan's.
  lamps.Clear();
  EXPECT_EQ(lamps.LampSlots(), (Slots{std::nullopt, kLampReferSlot, std::nullopt, std::nullopt}))
      << "the string scan reports its own end";
}

}  // namespace
}  // namespace kv
