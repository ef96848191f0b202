// DIZA_POS: a line position of the listing (an address and a line word).
//
// The line word's top four bits are the line group (1 line comments, 2 names,
// 10-13 body lines, 15 on-line comments); for a body line the whole word is
// the attribute word of its region, for other lines bits 0-7 are the index
// within the group. The address -1 with the word 0 is the empty position
// (before the first or after the last line). The document keeps positions in
// its back history; the listing walks them.
#pragma once

#include <cstdint>

#include "foundation/types.h"

namespace kv {

struct DIZA_POS {
  Address address = kNoAddress;
  std::uint32_t line = 0;

  bool IsEmpty() const { return address == kNoAddress && line == 0; }
  friend bool operator==(const DIZA_POS&, const DIZA_POS&) = default;
};

inline constexpr DIZA_POS kEmptyPosition{};

}  // namespace kv
