// The small glyphs that panes draw, as 1-bit patterns (set bits are drawn in
// the glyph's colour, the rest is transparent), and the grey of a disabled
// copy: level g = (299 r + 587 g + 114 b) / 1000, then 128 below 81, else
// g + 48 capped at 224. Built once by the window layer. No locks.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kv {

struct GlyphPattern {
  int side;                           // 5, 8 or 9 pixels square
  std::array<std::uint16_t, 9> rows;  // bit side-1-x is pixel x of the row
  bool Pixel(int x, int y) const { return ((rows[y] >> (side - 1 - x)) & 1) != 0; }
};

// The tab strip buttons: back and forward along a horizontal strip, then
// along a vertical one.
enum TabButtonGlyph { kGlyphLeft = 0, kGlyphRight = 1, kGlyphUp = 2, kGlyphDown = 3 };
std::span<const GlyphPattern> TabButtonGlyphs();

std::uint8_t GreyCopyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace kv
