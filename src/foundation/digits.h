// Digit writers shared by the address, number and duration texts. They write
// into the caller's buffer without a terminator and return the unit count;
// the caller guarantees room (at most 20 units for 64-bit decimal, 16 for
// hexadecimal, 8 for a 32-bit value). No allocation, no locale.
#pragma once

#include <cstdint>

namespace kv::digits {

inline constexpr char16_t kUpperHex[] = u"0123456789ABCDEF";

// Upper-case hexadecimal with at least minDigits digits (0 gives no digit for
// the value 0, as printf's "%.0X").
inline int Hex(char16_t* out, std::uint64_t value, int minDigits) {
  char16_t reversed[16];
  int n = 0;
  while (value != 0) {
    reversed[n++] = kUpperHex[value & 0xF];
    value >>= 4;
  }
  int length = 0;
  for (int pad = minDigits - n; pad > 0; --pad) out[length++] = u'0';
  while (n > 0) out[length++] = reversed[--n];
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
