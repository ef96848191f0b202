// The hex pattern of the hex find: bytes and one-byte wildcards.
//
// The text is a sequence of items, each two hexadecimal digits (0-9, A-F,
// a-f) for one byte or "??" for one byte that matches anything; one space
// may follow each item. Anything else (a lone "?", an odd digit, a leading
// space, two spaces, any other character) makes the text invalid. A pattern
// keeps at most kMaxHexPattern bytes; the items after that are still checked
// but not kept. A pattern must hold at least one byte that is not a
// wildcard: a text of wildcards only, like an empty text, is refused.
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

inline constexpr int kMaxHexPattern = 520;

struct HexPattern {
  std::uint8_t bytes[kMaxHexPattern] = {};
  std::uint8_t wild[kMaxHexPattern] = {};  // non-zero: any byte
  std::int32_t length = 0;
};

enum class HexPatternStatus : std::uint8_t {
  kOk,
  kEmpty,
  kInvalid,
  kOnlyWildcards,
};

// Compiles text into out (cleared first). Only kOk leaves a usable pattern.
HexPatternStatus CompileHexPattern(std::u16string_view text, HexPattern* out);

}  // namespace kv
