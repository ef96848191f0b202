// ParseNumber: numbers typed by the user (go-to fields, base addresses,
// options).
//
// Nothing is skipped before the number. An optional '+' or '-', then "0x" or
// "0X" selects base 16, else defaultBase is used (10 when it is 0; bases other
// than 2..16 count as 10). Backticks anywhere among the digits are ignored.
// Digits are 0-9 and, in base 16, A-F and a-f; reading stops at white space
// or at the first character that is not a digit of the base, and the value
// read so far is the result (so an empty or null text gives 0 and success).
// When an accumulation step wraps past 2^64 - 1 the value is -1 and the parse
// fails. A leading '-' negates the result (modulo 2^64).
#pragma once

#include <cstdint>
#include <string_view>

namespace kv {

bool ParseNumber(const char16_t* text, int defaultBase, std::int64_t& value);
bool ParseNumber(std::u16string_view text, int defaultBase, std::int64_t& value);
bool ParseNumber(std::string_view text, int defaultBase, std::int64_t& value);

}  // namespace kv
