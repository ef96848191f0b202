/*
 * Holds the tab strip's arrow glyphs as constant bit patterns and computes the grey level of a
 * disabled copy from a colour's weighted brightness.
 */
#include "session/glyph_colors.h"

#include <algorithm>

namespace kv {

namespace {

constexpr GlyphPattern kTabButtons[] = {
    {9, {0b000010000, 0b000110000, 0b001110000, 0b011110000, 0b111110000, 0b011110000, 0b001110000, 0b000110000,
         0b000010000}},
    {9, {0b000010000, 0b000011000, 0b000011100, 0b000011110, 0b000011111, 0b000011110, 0b000011100, 0b000011000,
         0b000010000}},
    {9, {0b000000000, 0b000000000, 0b000000000, 0b000000000, 0b000010000, 0b000111000, 0b001111100, 0b011111110,
         0b111111111}},
    {9, {0b111111111, 0b011111110, 0b001111100, 0b000111000, 0b000010000, 0b000000000, 0b000000000, 0b000000000,
         0b000000000}},
};

}  // namespace

std::span<const GlyphPattern> TabButtonGlyphs() { return kTabButtons; }

std::uint8_t GreyCopyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const int g = (299 * red + 587 * green + 114 * blue) / 1000;
  // Example: pure blue (0,0,255) weighs 29, below 81, so it becomes 128; white weighs 255, and 255
  // + 48 is capped to 224.
  if (g < 81) return 128;
  return static_cast<std::uint8_t>(std::min(g + 48, 224));
}

}  // namespace kv
