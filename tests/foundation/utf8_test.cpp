// The program's UTF-8 codec (bit rules kept exactly) and the lossless system
// codec: decode cases, the question-mark rules, counting without output, a
// round trip of every 16-bit unit, and bounds of zero-terminated stepping.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/utf8.h"

namespace kv {
namespace {

std::u16string Decode(const std::string& bytes) {
  // Each byte yields at most one unit, so bytes.size() units are enough. The '#' fill makes any
  // unit the decoder leaves unwritten show up after the resize.
  std::u16string out(bytes.size(), u'#');
  const int n = Utf8Decode(bytes.data(), out.data(), static_cast<int>(bytes.size()));
  // A null output asks only for the count. It must equal the writing call's count, or a caller
  // sizing its buffer from it would get the wrong size.
  EXPECT_EQ(Utf8Decode(bytes.data(), nullptr, static_cast<int>(bytes.size())), n) << "count-only differs";
  out.resize(static_cast<std::size_t>(n));
  return out;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string units;
};

TEST(Utf8Decode, Cases) {
  const DecodeCase cases[] = {
      {"ascii", "Az~", u"Az~"},
      {"two-byte", "\xC3\xA9", u"\u00E9"},
      {"euro", "\xE2\x82\xAC", u"\u20AC"},
      {"four-byte lead gives one ? per byte", "\xF0\x9F\x98\x80", u"????"},
      {"stray continuation", "\x80" "a", u"?a"},
      {"missing continuation", "\xE2\x82" "A", u"??A"},
      {"cut at the end", "a\xE2\x82", u"a??"},
      {"two-byte cut at the end", "\xC3", u"?"},
      {"over-long two-byte NUL accepted", std::string("\xC0\x80", 2), std::u16string(1, u'\0')},
      {"over-long three-byte accepted", "\xE0\x81\x81", u"A"},
      {"surrogate form is passed through", "\xED\xA0\x80", u"\xD800"},
      {"highest unit", "\xEF\xBF\xBF", u"\xFFFF"},
      {"FE and FF are not leads", "\xFE\xFF", u"??"},
      {"embedded zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(Decode(c.bytes), c.units) << c.name;
}

TEST(Utf8Decode, NonPositiveCountsAndNullInput) {
  char16_t out[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(Utf8Decode("abc", out, 0), 0);
  EXPECT_EQ(Utf8Decode("abc", out, -3), 0);
  EXPECT_EQ(Utf8Decode(nullptr, out, 3), 0);
  // None of these calls wrote anything, so the buffer keeps its 'x' fill.
  EXPECT_EQ(out[0], u'x');
  // Only byteCount bytes are looked at, even when a sequence would go on.
  EXPECT_EQ(Utf8Decode("\xE2\x82\xAC", out, 2), 2);
  EXPECT_EQ(out[0], u'?');
  EXPECT_EQ(out[1], u'?');
}

TEST(Utf8Encode, FormsAndCounting) {
  struct Case {
    char16_t unit;
    std::string bytes;
  };
  const Case cases[] = {{u'A', "A"},           {0x7F, "\x7F"},          {0x80, "\xC2\x80"},
                        {0x7FF, "\xDF\xBF"},   {0x800, "\xE0\xA0\x80"}, {0x20AC, "\xE2\x82\xAC"},
                        {0xD83D, "\xED\xA0\xBD"}, {0xFFFF, "\xEF\xBF\xBF"}, {0, std::string(1, '\0')}};
  for (const Case& c : cases) {
    char out[4] = {};
    const int n = Utf8Encode(&c.unit, out, 1);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.bytes) << static_cast<int>(c.unit);
    EXPECT_EQ(Utf8Encode(&c.unit, nullptr, 1), n);
  }
  // 'a' takes one byte, U+00E9 two and U+20AC three: 1 + 2 + 3 = 6.
  EXPECT_EQ(Utf8Encode(u"a\u00E9\u20AC", nullptr, 3), 6);
  EXPECT_EQ(Utf8Encode(nullptr, nullptr, 3), 0);
}

// Every unit encodes by itself and decodes back, surrogates included.
TEST(Utf8Codec, EveryUnitRoundTrips) {
  std::vector<char16_t> units(0x10000);
  for (int u = 0; u < 0x10000; ++u) units[static_cast<std::size_t>(u)] = static_cast<char16_t>(u);
  const int bytes = Utf8Encode(units.data(), nullptr, 0x10000);
  // Units below 0x80 take one byte, units below 0x800 two, and the rest three: 128 + 1920 * 2 +
  // 63488 * 3 = 194432 bytes.
  EXPECT_EQ(bytes, 0x80 * 1 + (0x800 - 0x80) * 2 + (0x10000 - 0x800) * 3);
  std::string encoded(static_cast<std::size_t>(bytes), '\0');
  ASSERT_EQ(Utf8Encode(units.data(), encoded.data(), 0x10000), bytes);
  // The byte count is an upper bound on the units, and the check below confirms exactly 0x10000
  // were written before the vector is cut to that size.
  std::vector<char16_t> decoded(encoded.size());
  ASSERT_EQ(Utf8Decode(encoded.data(), decoded.data(), bytes), 0x10000);
  decoded.resize(0x10000);
  EXPECT_EQ(decoded, units);
}

// The zero-terminated step agrees with Utf8Decode and stops at the terminator.
TEST(Utf8DecodeStep, MatchesDecodeAndStopsAtZero) {
  const std::string samples[] = {"a\xC3\xA9\xE2\x82\xAC", "\xE2", "\xE2\x82", "\xC3", "\xF0\x9F\x98\x80", "\x80\xBF"};
  for (const std::string& s : samples) {
    std::u16string stepped;
    for (const char* p = s.c_str(); *p != 0;) {
      char16_t unit;
      const int used = Utf8DecodeStep(p, &unit);
      ASSERT_GE(used, 1);
      // Each step must stay before the terminator, even when it cuts a sequence short: "\xE2"
      // alone must use one byte and not read past the zero.
      ASSERT_LE(p + used, s.c_str() + s.size());
      stepped.push_back(unit);
      p += used;
    }
    EXPECT_EQ(stepped, Decode(s));
  }
}

// The system codec differs from Utf8Decode in three ways. It decodes four-byte forms to a
// surrogate pair, and it gives U+FFFD per bad byte for over-long and out-of-range input. Yet it
// keeps lone surrogates when encoding, so any 16-bit string survives a round trip.
TEST(SystemUtf8, LosslessForValidTextAndReplacesBadBytes) {
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");            // over-long refused
  EXPECT_EQ(Utf8ToUtf16("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");  // above U+10FFFF
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(u"\xDC00" "a"), "\xED\xB0\x80" "a");         // lone surrogate kept
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::u16string text;
    for (int i = 0; i < 40; ++i) {
      // The fixed seed makes a failure repeat. Kind 0 gives ASCII, kind 1 a unit from the
      // surrogate range, and kinds 2 and 3 any unit.
      const unsigned kind = random() % 4;
      if (kind == 0) text.push_back(static_cast<char16_t>(random() % 0x80));
      else if (kind == 1) text.push_back(static_cast<char16_t>(0xD800 + random() % 0x800));  // surrogates, paired or not
      else text.push_back(static_cast<char16_t>(random() % 0x10000));
    }
    ASSERT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  }
}

}  // namespace
}  // namespace kv
