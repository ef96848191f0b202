// Hex pattern compilation: a two-state scan (item, optional space).
#include "scans/hex_pattern.h"

namespace kv {

namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

HexPatternStatus CompileHexPattern(std::u16string_view text, HexPattern* out) {
  *out = HexPattern{};
  if (text.empty()) return HexPatternStatus::kEmpty;
  std::int32_t items = 0;
  bool fixed = false;
  std::size_t i = 0;
  while (i < text.size()) {
    // Each item needs two characters, so a text ending in a single character (a lone digit or "?")
    // is invalid.
    if (i + 1 >= text.size()) return HexPatternStatus::kInvalid;
    const char16_t a = text[i];
    const char16_t b = text[i + 1];
    std::uint8_t value = 0;
    bool wild = false;
    if (a == u'?' && b == u'?') {
      wild = true;
    } else {
      const int high = HexValue(a);
      const int low = HexValue(b);
      if (high < 0 || low < 0) return HexPatternStatus::kInvalid;
      // For example, "4F" gives 4 << 4 | 15 = 0x4F.
      value = static_cast<std::uint8_t>(high << 4 | low);
    }
    // Items beyond kMaxHexPattern are still checked above but not stored, and they never count
    // toward fixed.
    if (items < kMaxHexPattern) {
      out->bytes[items] = value;
      out->wild[items] = wild ? 1 : 0;
      fixed = fixed || !wild;
      ++items;
    }
    i += 2;
    // Only one space is skipped, so a second space becomes the next item's first character and
    // fails HexValue.
    if (i < text.size() && text[i] == u' ') ++i;
  }
  out->length = items;
  if (!fixed) {
    // The length is reset so a refused pattern holds no usable bytes.
    out->length = 0;
    return HexPatternStatus::kOnlyWildcards;
  }
  return HexPatternStatus::kOk;
}

}  // namespace kv
