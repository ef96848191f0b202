// The tables are constexpr data in string_tables.h; this file checks the
// UTF-16 table against the list of text units once more at compile time.
#include "scans/string_tables.h"

namespace kv {
namespace {

constexpr bool UnitIsText(std::uint16_t unit) {
  const UnitMap* map = kStringUnitTable[unit >> 8];
  return map != nullptr && (((*map)[(unit & 0xFF) >> 6] >> (unit & 63)) & 1) != 0;
}

// The sanitizer builds instrument the table lookups, which makes them
// non-constant there; the release build still checks.
#if !defined(__SANITIZE_ADDRESS__)
static_assert(UnitIsText(0x0008) && !UnitIsText(0x0009) && UnitIsText(0x0041) && !UnitIsText(0x007F));
static_assert(UnitIsText(0x0401) && !UnitIsText(0x0400) && !UnitIsText(0x0402) && UnitIsText(0x0410));
static_assert(UnitIsText(0x044F) && !UnitIsText(0x0450) && UnitIsText(0x0451) && !UnitIsText(0x0452));
static_assert(!UnitIsText(0x0141) && !UnitIsText(0x00E9) && !UnitIsText(0x0000));
#endif

}  // namespace
}  // namespace kv
