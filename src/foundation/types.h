// Types shared by every layer.
#pragma once

#include <cstdint>

namespace kv {

// An address anywhere in the program: segments, names, regions, references.
using Address = std::int64_t;
// The one sentinel: "no address". Its text is empty.
inline constexpr Address kNoAddress = -1;

}  // namespace kv
