// ParseNumber over wide and narrow text; one template does the work.
#include "foundation/parse_number.h"

namespace kv {
namespace {

// Gives a character's digit value. Non-digits get 99, which is above any allowed base, so the
// caller's digit >= base test stops on them.
template <typename C>
int DigitValue(C c) {
  if (c >= C('0') && c <= C('9')) return static_cast<int>(c - C('0'));
  if (c >= C('a') && c <= C('f')) return static_cast<int>(c - C('a')) + 10;
  if (c >= C('A') && c <= C('F')) return static_cast<int>(c - C('A')) + 10;
  return 99;
}

template <typename C>
bool Parse(std::basic_string_view<C> text, int base, std::int64_t& value) {
  // Any base outside 2..16, including 0, falls back to 10.
  if (base == 0 || base < 2 || base > 16) base = 10;
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == C('+') || text[i] == C('-'))) {
    negative = text[i] == C('-');
    ++i;
  }
  // A "0x" prefix forces base 16 whatever base was asked for. A bare "0x" then reads as 0.
  if (i + 1 < n && text[i] == C('0') && (text[i + 1] == C('x') || text[i + 1] == C('X'))) {
    base = 16;
    i += 2;
  }
  std::uint64_t result = 0;
  const auto ubase = static_cast<std::uint64_t>(base);
  for (; i < n; ++i) {
    const C c = text[i];
    if (c == C('`')) continue;
    const int digit = DigitValue(c);
    // Hex letters stop base-10 reading too: "12a" gives 12.
    if (digit >= base) break;  // white space and every other character stop here
    const auto d = static_cast<std::uint64_t>(digit);
    // Checked before multiplying. In base 10 with result 1844674407370955161, digit 5 passes and
    // gives 2^64-1, while digit 6 fails.
    if (result > (UINT64_MAX - d) / ubase) {
      value = -1;
      return false;
    }
    result = result * ubase + d;
  }
  // Unsigned negation wraps modulo 2^64, so "-1" sets every bit.
  if (negative) result = 0 - result;
  // Results above INT64_MAX come out negative.
  value = static_cast<std::int64_t>(result);
  return true;
}

}  // namespace

bool ParseNumber(const char16_t* text, int defaultBase, std::int64_t& value) {
  // A null pointer reads as empty text, giving 0 and success.
  return Parse(text == nullptr ? std::u16string_view() : std::u16string_view(text), defaultBase, value);
}

bool ParseNumber(std::u16string_view text, int defaultBase, std::int64_t& value) {
  return Parse(text, defaultBase, value);
}

bool ParseNumber(std::string_view text, int defaultBase, std::int64_t& value) {
  return Parse(text, defaultBase, value);
}

}  // namespace kv
