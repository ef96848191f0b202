// The printf engine behind StringW::Format, StringA::Format and FormatInto.
//
// One template over the unit type (char16_t or char) reads the format once,
// fetches each argument with va_arg and writes into a caller's buffer; it
// never allocates. Output beyond capacity - 1 units is cut (the caller learns
// it from `truncated`), and the buffer is always terminated when capacity > 0.
// The accepted conversions and length modifiers are listed in strings.h;
// anything else (an unknown conversion, a format that ends inside a
// conversion, %n) is a bad format and yields length -1 with an empty
// buffer.
#pragma once

#include <cstdarg>

namespace kv {

struct FormatOutcome {
  int length;      // units written (without the terminator), -1 on a bad format
  bool truncated;  // output was cut at capacity - 1 units
};

FormatOutcome FormatUnits(char16_t* out, int capacity, const char16_t* format, va_list args);
FormatOutcome FormatUnits(char* out, int capacity, const char* format, va_list args);

}  // namespace kv
