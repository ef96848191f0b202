// _REFER_PAIR: one reference from a source address to a target address.
//
// The refs-from list stores (source, target), the refs-to list the same pair
// reversed (target, source); both are ordered by the first address, then the
// second, and hold each pair at most once.
#pragma once

#include <cstdint>

#include "foundation/chunk.h"
#include "foundation/types.h"

namespace kv {

struct _REFER_PAIR {
  Address first;
  Address second;
  friend auto operator<=>(const _REFER_PAIR&, const _REFER_PAIR&) = default;
};
static_assert(sizeof(_REFER_PAIR) == 16);

inline constexpr int kReferListChunk = 262144;
using ReferList = TChunkSort<_REFER_PAIR>;

}  // namespace kv
