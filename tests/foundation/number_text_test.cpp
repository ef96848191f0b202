// Number text: every size in every form (table), signed hexadecimal
// magnitudes, padding, big-endian loads, the bits form and adaptive
// hexadecimal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/number_text.h"

namespace kv {
namespace {

// One row of the form table: the value, the element size in bytes, the three form flags, and the
// exact text expected; the loop also checks that Length equals that text's length.
struct FormCase {
  std::uint64_t value;
  int size;
  bool decimal, isSigned, padded;
  const char16_t* text;
};

TEST(NumberText, FormsBySize) {
  // A signed hexadecimal form shows the magnitude with a minus sign, or a space when the value is
  // positive, so both keep the same width. For example, the byte 0xFF read as signed is -1 and
  // prints as "-01". Eight-byte values split into two eight-digit halves joined by a backtick.
  const FormCase cases[] = {
      // hexadecimal unsigned
      {0x0A, 1, false, false, false, u"0A"},
      {0xBEEF, 2, false, false, false, u"BEEF"},
      {0x1234, 4, false, false, false, u"00001234"},
      {0x140000000, 8, false, false, false, u"00000001`40000000"},
      {0x1FF, 1, false, false, false, u"FF"},  // only the element's bytes count
      // hexadecimal signed
      {0x80, 1, false, true, false, u"-80"},
      {0x7F, 1, false, true, false, u" 7F"},
      {0xFF, 1, false, true, false, u"-01"},
      {0x00, 1, false, true, false, u" 00"},
      {0x8000, 2, false, true, false, u"-8000"},
      {0xFFFFFFFE, 4, false, true, false, u"-00000002"},
      {0x8000000000000000, 8, false, true, false, u"-80000000`00000000"},
      {0xFFFFFFFFFFFFFFFF, 8, false, true, false, u"-00000000`00000001"},
      {0x10, 8, false, true, false, u" 00000000`00000010"},
      // decimal unsigned, plain and padded
      {0xFF, 1, true, false, false, u"255"},
      {7, 1, true, false, true, u"  7"},
      {65535, 2, true, false, true, u"65535"},
      {1, 2, true, false, true, u"    1"},
      {4000000000, 4, true, false, true, u"4000000000"},
      {12, 4, true, false, true, u"        12"},
      {UINT64_MAX, 8, true, false, false, u"18446744073709551615"},
      {5, 8, true, false, true, u"                   5"},
      // decimal signed, plain and padded
      {0x80, 1, true, true, false, u"-128"},
      {0x80, 1, true, true, true, u"-128"},
      {0x05, 1, true, true, true, u"   5"},
      {0x8000, 2, true, true, true, u"-32768"},
      {0xFFFF, 2, true, true, true, u"    -1"},
      {0x80000000, 4, true, true, true, u"-2147483648"},
      {0x7FFFFFFF, 4, true, true, false, u"2147483647"},
      {0x8000000000000000, 8, true, true, false, u"-9223372036854775808"},
      {0xFFFFFFFFFFFFFFFF, 8, true, true, true, u"                  -1"},
      // invalid sizes
      {1, 3, false, false, false, u""},
      {1, 0, true, false, false, u""},
  };
  for (const FormCase& c : cases) {
    // Each row builds a fresh NumberText, so no setting carries over from the previous row. Padded
    // decimal widths match the widest value of the size: 3, 5, 10 and 20 characters for 1, 2, 4
    // and 8 bytes, plus one for the sign when signed (0x05 signed gives "   5"). Sizes 3 and 0
    // give empty text.
    NumberText text(c.decimal, c.isSigned, c.padded);
    EXPECT_EQ(std::u16string(text.Format(c.value, c.size)), c.text)
        << std::hex << c.value << " size " << c.size << " dec " << c.decimal << " signed " << c.isSigned
        << " padded " << c.padded;
    EXPECT_EQ(text.Length(), static_cast<int>(std::u16string(c.text).size()));
  }
}

// The third argument picks the byte order. With false, the lowest address is the least significant
// byte, so {0x12, 0x34} gives "3412"; with true, it is the most significant, giving "1234".
TEST(NumberText, BytesInEitherOrder) {
  const unsigned char bytes[8] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  NumberText text;
  EXPECT_EQ(std::u16string(text.FormatBytes(bytes, 2, false)), u"3412");
  EXPECT_EQ(std::u16string(text.FormatBytes(bytes, 2, true)), u"1234");
  EXPECT_EQ(std::u16string(text.FormatBytes(bytes, 4, true)), u"12345678");
  EXPECT_EQ(std::u16string(text.FormatBytes(bytes, 8, false)), u"F0DEBC9A`78563412");
  EXPECT_EQ(std::u16string(text.FormatBytes(bytes, 8, true)), u"12345678`9ABCDEF0");
  EXPECT_EQ(std::u16string(text.FormatBytes(bytes, 1, true)), u"12");
  text.SetDecimal(true);
  text.SetSigned(true);
  // Bytes 6 and 7 read low first give 0xF0DE, which is 61662. As a signed 16-bit value that is
  // 61662 - 65536 = -3874.
  EXPECT_EQ(std::u16string(text.FormatBytes(bytes + 6, 2, false)), u"-3874");  // 0xF0DE
  // A null byte pointer gives empty text and no read.
  EXPECT_EQ(std::u16string(text.FormatBytes(nullptr, 2, false)), u"");
}

// The bits form shows eight binary digits per byte, most significant first, with bytes joined by
// '-'. Eight bytes therefore make 64 digits and 7 separators, which the Length check below
// confirms.
TEST(NumberText, BitsForm) {
  NumberText text;
  EXPECT_EQ(std::u16string(text.Bits(0x81, 1)), u"10000001");
  EXPECT_EQ(std::u16string(text.Bits(0x12345678, 4)), u"00010010-00110100-01010110-01111000");
  EXPECT_EQ(std::u16string(text.Bits(0x8001, 2)), u"10000000-00000001");
  const std::u16string all(text.Bits(UINT64_MAX, 8));
  EXPECT_EQ(all, u"11111111-11111111-11111111-11111111-11111111-11111111-11111111-11111111");
  EXPECT_EQ(text.Length(), 64 + 7);
  const unsigned char bytes[2] = {0x01, 0x80};
  // With false, the byte at the higher address leads, so {0x01, 0x80} reads as 0x8001.
  EXPECT_EQ(std::u16string(text.BitsBytes(bytes, 2, false)), u"10000000-00000001");
  EXPECT_EQ(std::u16string(text.BitsBytes(bytes, 2, true)), u"00000001-10000000");
}

// With size 0, the width is picked from the value: the smallest of 1, 2, 4 or 8 bytes that holds
// it, and zero alone prints as "0". So 0x100 needs two bytes and prints as "0100". A fixed size 3
// falls back to one byte ("05"), and size 1 keeps only the low byte of 0x1234 ("34").
TEST(AdaptiveHex, AutomaticAndFixedSizes) {
  struct Case {
    std::uint64_t value;
    int size;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, 0, u"0"},           {0, 4, u"0"},           {0x5, 0, u"05"},
      {0xFF, 0, u"FF"},       {0x100, 0, u"0100"},    {0xFFFF, 0, u"FFFF"},
      {0x10000, 0, u"00010000"}, {0xFFFFFFFF, 0, u"FFFFFFFF"}, {0x100000000, 0, u"00000001`00000000"},
      {0x5, 2, u"0005"},      {0x5, 4, u"00000005"},  {0x5, 8, u"00000000`00000005"},
      {0x1234, 1, u"34"},     {0x5, 3, u"05"},        {0x400000, 0, u"00400000"},
  };
  for (const Case& c : cases) {
    char16_t out[kAdaptiveHexUnits];
    const int n = AdaptiveHex(out, c.value, c.size);
    EXPECT_EQ(std::u16string(out), c.text) << std::hex << c.value << " size " << c.size;
    // The return value is the unit count of the text, without the terminator.
    EXPECT_EQ(n, static_cast<int>(std::u16string(c.text).size()));
  }
}

}  // namespace
}  // namespace kv
