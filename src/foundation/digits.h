// Digit writers shared by the address, number and duration texts. They write
// into the caller's buffer without a terminator and return the unit count;
// the caller guarantees room (at most 20 units for 64-bit decimal, 16 for
// hexadecimal, 8 for a 32-bit value). No allocation, no locale.
#pragma once

#include <bit>
#include <cstdint>

namespace kv::digits {

inline constexpr char16_t kUpperHex[] = u"0123456789ABCDEF";

// Upper-case hexadecimal with at least minDigits digits (0 gives no digit for
// the value 0, as printf's "%.0X").
inline int Hex(char16_t* out, std::uint64_t value, int minDigits) {
  // Written from the last digit back: the length is known from the highest
  // set bit, so no reversed copy is needed (every listing line pays this).
  const int significant = (67 - std::countl_zero(value)) / 4 - (value == 0 ? 16 : 0);
  const int length = significant > minDigits ? significant : minDigits;
  for (int i = length - 1; i >= 0; --i) {
    out[i] = kUpperHex[value & 0xF];
    value >>= 4;
  }
  return length;
}

// Decimal digits of value (at least one).
inline int Decimal(char16_t* out, std::uint64_t value) {
  char16_t reversed[20];
  int n = 0;
  do {
    reversed[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

}  // namespace kv::digits
