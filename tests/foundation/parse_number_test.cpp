// ParseNumber: prefixes, signs, backticks, stop characters, bases and the
// overflow failure, for wide and narrow text alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/parse_number.h"

namespace kv {
namespace {

// One row for both overloads: the text, the base asked for, the expected result and the value
// expected in the out parameter. Every failing row expects -1, so a failure writes -1 over the
// 12345 the loop puts there first.
struct Case {
  const char* text;
  int base;
  bool ok;
  std::int64_t value;
};

TEST(ParseNumber, Cases) {
  // Parsing stops at the first character that is not a digit of the base, and succeeds with what
  // came before ("12 34" gives 12, "FF" in base 10 gives 0). A 0x prefix selects base 16,
  // backticks are skipped, and values up to 2^64-1 wrap into int64 (-1), while one more fails.
  // Bases 0 and 37 read "123" and "12" as base 10.
  const Case cases[] = {
      {"0x1`0000`0000", 16, true, 0x100000000},
      {"0x1`0000`0000", 10, true, 0x100000000},  // the prefix wins over the base
      {"12 34", 10, true, 12},
      {"99999999999999999999", 10, false, -1},
      {"", 10, true, 0},
      {"", 0, true, 0},
      {"123", 0, true, 123},
      {"ff", 16, true, 0xFF},
      {"FF", 10, true, 0},
      {"1f", 10, true, 1},
      {"-5", 10, true, -5},
      {"+5", 10, true, 5},
      {"-0x10", 16, true, -16},
      {" 5", 10, true, 0},  // nothing is skipped
      {"0x", 10, true, 0},
      {"0X7fffFFFF", 10, true, 0x7FFFFFFF},
      {"`1`2`", 10, true, 12},
      {"1\t2", 10, true, 1},
      {"FFFFFFFFFFFFFFFF", 16, true, -1},
      {"18446744073709551615", 10, true, -1},
      {"18446744073709551616", 10, false, -1},
      {"10000000000000000", 16, false, -1},
      {"-9223372036854775808", 10, true, INT64_MIN},
      {"777", 8, true, 511},
      {"78", 8, true, 7},
      {"101", 2, true, 5},
      {"12", 37, true, 12},
  };
  for (const Case& c : cases) {
    std::int64_t value = 12345;
    EXPECT_EQ(ParseNumber(std::string_view(c.text), c.base, value), c.ok) << c.text << " base " << c.base;
    EXPECT_EQ(value, c.value) << c.text << " base " << c.base;
    std::u16string wide;
    // Every byte is widened to one char16_t. This is exact because all texts in the table are
    // ASCII, so the char16_t overload must give the same results.
    for (const char* p = c.text; *p != 0; ++p) wide.push_back(static_cast<char16_t>(*p));
    std::int64_t wideValue = 12345;
    EXPECT_EQ(ParseNumber(wide.c_str(), c.base, wideValue), c.ok) << c.text;
    EXPECT_EQ(wideValue, c.value) << c.text;
  }
}

TEST(ParseNumber, NonAsciiStopsAndNullIsEmpty) {
  std::int64_t value = 1;
  EXPECT_TRUE(ParseNumber(u"12\uFF13", 10, value));  // a full-width digit is not a digit
  EXPECT_EQ(value, 12);
  EXPECT_TRUE(ParseNumber(u"1\u0131", 16, value));
  EXPECT_EQ(value, 1);
  // A null text counts as empty: it succeeds and writes 0.
  EXPECT_TRUE(ParseNumber(static_cast<const char16_t*>(nullptr), 16, value));
  EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace kv
