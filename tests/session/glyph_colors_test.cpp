#include "session/glyph_colors.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(GlyphColors, GreyCopyLevel) {
  struct Case {
    std::uint8_t r, g, b, grey;
  } const cases[] = {
      {0, 0, 0, 128},        // dark glyphs become mid grey
      {80, 80, 80, 128},     // level 80 is still dark
      {81, 81, 81, 129},     // 81 + 48
      {255, 0, 0, 128},      // level 76: dark
      {0, 255, 0, 197},      // level 149
      {0, 0, 255, 128},      // level 29
      {176, 176, 176, 224},  // exactly the cap
      {255, 255, 255, 224},  // capped
      {27, 81, 224, 129},    // level 81
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GreyCopyLevel(c.r, c.g, c.b), c.grey) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

// Each glyph fits its square and the pairs point opposite ways: the left
// arrow mirrored is the right one, the up arrow flipped is the down one.
TEST(GlyphColors, TabButtonGlyphsFitAndMirror) {
  const auto glyphs = TabButtonGlyphs();
  ASSERT_EQ(glyphs.size(), 4u);
  for (const GlyphPattern& glyph : glyphs) {
    EXPECT_EQ(glyph.side, 9);
    int set = 0;
    for (int y = 0; y < glyph.side; ++y) {
      EXPECT_EQ(glyph.rows[y] >> glyph.side, 0) << "a bit beyond the side";
      for (int x = 0; x < glyph.side; ++x) set += glyph.Pixel(x, y);
    }
    EXPECT_GT(set, 8);
  }
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(glyphs[kGlyphLeft].Pixel(x, y), glyphs[kGlyphRight].Pixel(8 - x, y));
      EXPECT_EQ(glyphs[kGlyphUp].Pixel(x, y), glyphs[kGlyphDown].Pixel(x, 8 - y));
    }
  }
  EXPECT_TRUE(glyphs[kGlyphLeft].Pixel(0, 4));
  EXPECT_FALSE(glyphs[kGlyphLeft].Pixel(8, 4));
}

}  // namespace
}  // namespace kv
