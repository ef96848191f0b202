// The printf engine and the string classes: conversions against a table of
// exact texts, a flag/width/precision matrix checked against the C library's
// snprintf, wide/narrow text crossing, cutting at the buffer limit, bad
// formats, and GetField.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "foundation/strings.h"

namespace kv {
namespace {

// Passes its variadic arguments to StringA::FormatV and returns the result as a std::string.
std::string Narrow(const char* format, ...) {
  va_list args;
  va_start(args, format);
  StringA s;
  s.FormatV(format, args);
  va_end(args);
  return s;
}

std::u16string Wide(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  StringW s;
  s.FormatV(format, args);
  va_end(args);
  return s;
}

// Reference output from the C library. The widest text the tests ask for, %f of 1e300, is about
// 310 characters, which fits the 512-byte buffer.
std::string Libc(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buffer[512];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

TEST(Format, IntegerConversionsAndSizes) {
  // The engine accepts the I64 and I32 size prefixes beside ll, z, j and t. The hh and h sizes
  // truncate to char and short: 0x1FF gives -1 or 255, and 0x18000 gives -32768 or 32768.
  EXPECT_EQ(Narrow("%d|%i|%u", -5, 42, 4000000000u), "-5|42|4000000000");
  EXPECT_EQ(Narrow("%.8lX", 0xABCu), "00000ABC");
  EXPECT_EQ(Narrow("%lX", 0xFFFFFFFFu), "FFFFFFFF");
  EXPECT_EQ(Narrow("%I64X", 0x123456789ABCDEFull), "123456789ABCDEF");
  EXPECT_EQ(Narrow("%I64d", static_cast<long long>(INT64_MIN)), "-9223372036854775808");
  EXPECT_EQ(Narrow("%I64u", UINT64_MAX), "18446744073709551615");
  EXPECT_EQ(Narrow("%I32X", 0xDEADBEEFu), "DEADBEEF");
  EXPECT_EQ(Narrow("%llx|%zu|%jd|%td", 0xabcull, std::size_t{7}, std::intmax_t{-8}, std::ptrdiff_t{9}),
            "abc|7|-8|9");
  EXPECT_EQ(Narrow("%hhd|%hhu|%hd|%hu", 0x1FF, 0x1FF, 0x18000, 0x18000), "-1|255|-32768|32768");
  EXPECT_EQ(Narrow("%o|%#o|%#x|%#X|%#x", 8, 8, 255, 255, 0), "10|010|0xff|0XFF|0");
  EXPECT_EQ(Narrow("%08X`%08X", 1u, 0x40000000u), "00000001`40000000");
  EXPECT_EQ(Narrow("%*.*X", 4, 4, 0xFFFu), "0FFF");
  // A negative * width means left-justify to width 5, and a negative precision counts as no
  // precision. Precision 0 with the value 0 prints no digits at all.
  EXPECT_EQ(Narrow("[%*d]", -5, 3), "[3    ]");
  EXPECT_EQ(Narrow("[%.*d]", -1, 3), "[3]");
  EXPECT_EQ(Narrow("[%.0d]", 0), "[]");
  // %p prints sixteen uppercase hexadecimal digits with no 0x prefix.
  EXPECT_EQ(Narrow("%p", reinterpret_cast<void*>(0x401000)), "0000000000401000");
  EXPECT_EQ(Narrow("100%%"), "100%");
}

// Every flag combination with several widths and precisions, for signed,
// unsigned, octal and hexadecimal values, must match the C library.
TEST(Format, IntegerMatrixMatchesLibc) {
  const char* flagSets[] = {"", "-", "+", " ", "#", "0", "-0", "+0", " 0", "#0", "-#", "+ "};
  const char* fields[] = {"", "1", "6", "12", ".0", ".3", "8.3", "-1.5"};
  const char conversions[] = {'d', 'u', 'o', 'x', 'X'};
  const long long values[] = {0, 1, -1, 7, -123456, 2147483647LL, -2147483648LL, 0x7FFFFFFFFFFFFFFFLL};
  for (const char* flags : flagSets) {
    for (const char* field : fields) {
      // Skips fields whose leading '-' would repeat a '-' already in the flags.
      if (field[0] == '-' && std::string(flags).find('-') != std::string::npos) continue;
      for (char conversion : conversions) {
        for (long long value : values) {
          const std::string format = std::string("%") + flags + field + "ll" + conversion;
          const std::string msFormat = std::string("%") + flags + field + "I64" + conversion;
          ASSERT_EQ(Narrow(format.c_str(), value), Libc(format.c_str(), value)) << format << " " << value;
          // The I64 form is compared against the C library's output for ll, because the C library
          // does not take I64.
          ASSERT_EQ(Narrow(msFormat.c_str(), value), Libc(format.c_str(), value)) << msFormat << " " << value;
        }
      }
    }
  }
}

TEST(Format, FloatMatrixMatchesLibc) {
  const char* specs[] = {"%f",   "%.2f", "%10.3f", "%-10.1f|", "%+e",   "%.3E", "%g",  "%G",    "%.10g",
                         "%#.0f", "%#.0e", "%010.2f", "% f",      "%012e", "%.0f", "%5g", "%+.3g", "%a"};
  // The values include negative zero, the halfway values 0.5 and 2.5 that %.0f must round like the
  // C library, and a value as large as 1e300.
  const double values[] = {0.0, -0.0, 1.5, -2.25, 123456.789, 1e-7, 6.02214076e23, 0.5, 2.5, 1e300};
  for (const char* format : specs) {
    for (double value : values) {
      ASSERT_EQ(Narrow(format, value), Libc(format, value)) << format << " " << value;
    }
  }
  const double inf = std::numeric_limits<double>::infinity();
  // %F gives uppercase text. The 0 flag still pads infinity with spaces ("%05f" gives "  inf"),
  // and the precision has no effect on nan.
  EXPECT_EQ(Narrow("%f|%F|%5.1f|%05f", inf, -inf, std::numeric_limits<double>::quiet_NaN(), inf), "inf|-INF|  nan|  inf");
}

TEST(Format, WideFormatTakesWideAndNarrowText) {
  // In a wide format, %s takes wide text, while %hs and %S take narrow text.
  EXPECT_EQ(Wide(u"%s=%hs=%S", u"wide", "narrow", "big-s"), u"wide=narrow=big-s");
  EXPECT_EQ(Wide(u"[%-6s][%6s][%.2s]", u"ab", u"cd", u"efgh"), u"[ab    ][    cd][ef]");
  // Narrow arguments are read as UTF-8, so a four-byte form becomes a surrogate pair.
  EXPECT_EQ(Wide(u"%hs", "\xE2\x82\xAC\xF0\x9F\x98\x80"), u"\u20AC\U0001F600");
  EXPECT_EQ(Wide(u"%c%c", u'A', 0x20AC), u"A\u20AC");
  EXPECT_EQ(Wide(u"%s|%hs", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
            u"(null)|(null)");
  EXPECT_EQ(Wide(u"%d %04X %I64d", -7, 0xBEEFu, 1LL << 40), u"-7 BEEF 1099511627776");
  // A surrogate pair counts as two units and is never split by a precision.
  EXPECT_EQ(Wide(u"[%.2hs][%.1hs]", "a\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"), u"[a][]");
}

TEST(Format, NarrowFormatTakesWideTextAsUtf8) {
  // In a narrow format, %ls, %S and %ws take wide text and write it as UTF-8. Precision counts
  // bytes and drops a whole character that does not fit: e-acute takes two bytes, so .2 keeps it
  // and .1 gives nothing.
  EXPECT_EQ(Narrow("%s/%ls/%S/%ws", "a", u"b", u"\u00E9", u"\U0001F600"), "a/b/\xC3\xA9/\xF0\x9F\x98\x80");
  EXPECT_EQ(Narrow("[%.2ls]", u"\u00E9x"), "[\xC3\xA9]");
  EXPECT_EQ(Narrow("[%.1ls]", u"\u00E9x"), "[]");
  EXPECT_EQ(Narrow("%lc%c", 0x20AC, 'z'), "\xE2\x82\xAC" "z");
}

TEST(Format, BadFormatsGiveMinusOneAndEmptyText) {
  StringA a("previous");
  // A trailing %, an unknown conversion, %n, a non-ASCII conversion character and a null format
  // all return -1. Each also empties text the string held before, and %n writes nothing to its
  // argument.
  EXPECT_EQ(a.Format("%d%", 1), -1);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.Format("%k", 1), -1);
  int counter = 0;
  EXPECT_EQ(a.Format("%n", &counter), -1);
  EXPECT_EQ(counter, 0);
  StringW w(u"previous");
  EXPECT_EQ(w.Format(u"%\u00E9", 1), -1);
  EXPECT_TRUE(w.empty());
  EXPECT_EQ(w.Format(nullptr), -1);
}

TEST(Format, OutputIsCutAtTheFormatLimit) {
  const std::u16string big(20000, u'x');
  StringW w;
  // Output is cut at kFormatLimit - 1 units, which the size check shows is 16383. The cut also
  // applies to a width of 20000, leaving "ab" followed by spaces.
  EXPECT_EQ(w.Format(u"%s", big.c_str()), kFormatLimit - 1);
  EXPECT_EQ(w.size(), 16383u);
  EXPECT_EQ(w.Format(u"ab%20000d", 5), 16383);
  EXPECT_EQ(w.substr(0, 3), u"ab ");

  StringA a;
  // A huge width or precision is cut the same way. %.*d with 2147483647 ends in '0' because the
  // cut falls inside the zero padding.
  EXPECT_EQ(a.Format("%*d", 1 << 30, 1), 16383);
  EXPECT_EQ(a.Format("%.*d", 2147483647, 1), 16383);
  EXPECT_EQ(a.back(), '0');
  // Just below the limit nothing is lost.
  EXPECT_EQ(a.Format("%16382d|", 1), 16383);
  EXPECT_EQ(a.back(), '|');
}

TEST(Format, FormatIntoNeverWritesPastCapacity) {
  char16_t buffer[8];
  for (char16_t& c : buffer) c = u'#';
  auto into = [&](int capacity, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = FormatInto(buffer, capacity, format, args);
    va_end(args);
    return n;
  };
  // The capacity includes the terminator: with 5, four digits are written plus a NUL, and
  // buffer[5] stays '#'. With capacity 1, only the NUL is written, so buffer[1] keeps the '2' from
  // the call before.
  EXPECT_EQ(into(5, u"%d", 123456), 4);
  EXPECT_EQ(std::u16string(buffer), u"1234");
  EXPECT_EQ(buffer[5], u'#');
  EXPECT_EQ(into(1, u"%d", 9), 0);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(buffer[1], u'2');
  // With capacity 0 the call returns 0; buffer[0] already held NUL from the previous call.
  EXPECT_EQ(into(0, u"abc"), 0);
  EXPECT_EQ(buffer[0], u'\0');
}

TEST(Strings, PrintfCopiesTextWithoutPercent) {
  EXPECT_EQ(StringW::Printf(u"plain %d", 3), u"plain 3");
  EXPECT_EQ(StringW::Printf(u"no format"), u"no format");
  EXPECT_EQ(StringA::Printf("x=%s", "y"), "x=y");
  // A null format gives an empty string.
  EXPECT_TRUE(StringW::Printf(nullptr).empty());
}

TEST(Strings, Utf8RoundTripIsLossless) {
  // The lone high surrogate U+D800 must survive ToUtf8 and FromUtf8 unchanged.
  const std::u16string text = u"a\u00E9\u20AC\U0001F600\xD800z";
  const StringW w(text);
  EXPECT_EQ(StringW::FromUtf8(w.ToUtf8()), text);
  EXPECT_EQ(StringW::FromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
  // The two-byte over-long form gives two U+FFFD units, one per byte, and 0xFF gives one.
  EXPECT_EQ(StringW::FromUtf8("a\xC0\x80" "b\xFF"), u"a\uFFFD\uFFFDb\uFFFD");
}

struct FieldCase {
  const char* text;
  int index;
  bool found;
  const char* field;
};

TEST(Strings, GetFieldSplitsOnRunsOfSeparators) {
  // A run of separators splits like a single one ("a,,,b" field 1 is "b"). A leading separator
  // still makes an empty field 0, a trailing one makes an empty last field, and "" has one empty
  // field. Index -1 or an index past the end fails and leaves the output empty.
  const FieldCase cases[] = {
      {"a,b,c", 0, true, "a"},    {"a,b,c", 2, true, "c"},    {"a,b,c", 3, false, ""},
      {"a,,,b", 1, true, "b"},    {",a", 0, true, ""},        {",a", 1, true, "a"},
      {"a,", 1, true, ""},        {"", 0, true, ""},          {"", 1, false, ""},
      {"abc", 0, true, "abc"},    {"abc", -1, false, ""},     {"one two", 1, true, "two"},
  };
  for (const FieldCase& c : cases) {
    // Rows containing a space are split on spaces, and all others on commas.
    const char separator = std::string(c.text).find(' ') != std::string::npos ? ' ' : ',';
    StringA a("stale");
    EXPECT_EQ(a.GetField(c.text, c.index, separator), c.found) << c.text << " " << c.index;
    EXPECT_EQ(a, c.field) << c.text << " " << c.index;
    StringW w(u"stale");
    const StringW wideText = StringW::FromUtf8(c.text);
    EXPECT_EQ(w.GetField(wideText.c_str(), c.index, separator), c.found);
    EXPECT_EQ(w.ToUtf8(), c.field);
  }
  StringW w(u"stale");
  // A null text fails and also empties the output.
  EXPECT_FALSE(w.GetField(nullptr, 0, u','));
  EXPECT_TRUE(w.empty());
}

}  // namespace
}  // namespace kv
