// Address text and address width; see address_text.h for the rules.
#include "foundation/address_text.h"

#include <algorithm>
#include <cstdint>

#include "foundation/digits.h"

namespace kv {

int AddressWidth(Address highestEnd) {
  // A document without segments gets width 0.
  if (highestEnd == kNoAddress) return 0;
  const auto e = static_cast<std::uint64_t>(highestEnd);
  const std::uint64_t high = e >> 32;
  if (high == 0) return e <= 0xFFFF ? 4 : 8;
  // For example, an end of 0x140001000 has a high half of 1 and gets width 11.
  if (high < 0x100) return 11;
  if (high <= 0xFFFF) return 13;
  if (high <= 0xFFFFFF) return 15;
  return 17;
}

int FormatAddress(char16_t* out, Address address, int width) {
  int length = 0;
  if (address != kNoAddress) {
    width = std::clamp(width, 0, kMaxAddressWidth);
    const auto a = static_cast<std::uint64_t>(address);
    const std::uint64_t high = a >> 32;
    const std::uint64_t low = a & 0xFFFFFFFFu;
    // A fast path that writes exactly eight digits.
    if (width == 8 && high == 0) {
      // The common width of 32-bit documents, unrolled (a listing line each).
      std::uint64_t rest = low;
      for (int i = 7; i >= 0; --i) {
        out[i] = digits::kUpperHex[rest & 0xF];
        rest >>= 4;
      }
      length = 8;
    } else if (width <= 8 && high == 0) {
      length = digits::Hex(out, low, width);
    } else {
      // At width 11 and address 0x140001000, the high half gets 2 digits, giving "01`40001000". At
      // width 8 or less it gets at least 1 digit.
      length = digits::Hex(out, high, width > 8 ? width - 9 : 1);
      out[length++] = u'`';
      length += digits::Hex(out + length, low, 8);
    }
  }
  // The terminator is always written, so kNoAddress yields an empty text.
  out[length] = 0;
  return length;
}

}  // namespace kv
