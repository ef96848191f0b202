// Register texts of the instruction text: register names by class, size and
// number, and the bracketed address-register parts of memory operands.
//
// Every lookup is total: any class, size or number (even ones no decode
// produces) gives a non-null text, so the formatter never needs a check.
// Numbers 8-15 of the general registers at 1, 2 and 4 bytes use the
// architecture's names (r8b, r8w, r8d...), SSE registers are xmm0-xmm15
// (class 7) and ymm0-ymm15 (class 8).
#pragma once

#include <string_view>

namespace kv {

// The name of register `number` of `registerClass`; `size` (bytes) picks the
// general register's width and `rex` the spl..dil names of byte registers 4-7.
std::string_view RegisterName(int registerClass, int number, int size, bool rex);

// The address text of register `number` for an address size of 2, 4 or 8
// bytes; with size 2 the number is the rm field of the 16-bit forms.
std::string_view AddressRegisterText(int addressSize, int number);

// "*2", "*4", "*8" for scale exponents 1-3, "" otherwise.
std::string_view ScaleText(int scale);

// "es:" .. "gs:" for the segment prefix bytes, "" for anything else.
std::string_view SegmentText(int prefixByte);

// The size keyword of a memory operand by size unit ("b," .. "dq,").
std::string_view SizeKeyword(int sizeUnit);

}  // namespace kv
