// Address width from the highest segment end and the address text at every
// width, including the empty texts of -1 and of 0 at width 0, and addresses
// wider than the document's width.
#include <gtest/gtest.h>

#include <string>

#include "foundation/address_text.h"

namespace kv {
namespace {

TEST(AddressWidth, FollowsTheHighestSegmentEnd) {
  struct Case {
    Address end;
    int width;
  };
  const Case cases[] = {{kNoAddress, 0},         {0, 4},
                        {0x1000, 4},             {0xFFFF, 4},
                        {0x10000, 8},            {0x20000, 8},
                        {0xFFFFFFFF, 8},         {0x100000000, 11},
                        {0xFF00000000, 11},      {0x10000000000, 13},
                        {0xFFFF00000000, 13},    {0x1000000000000, 15},
                        {0xFFFFFF00000000, 15},  {0x100000000000000, 17},
                        {INT64_MAX, 17}};
  for (const Case& c : cases) EXPECT_EQ(AddressWidth(c.end), c.width) << std::hex << c.end;
}

TEST(AddressText, EveryWidth) {
  struct Case {
    Address address;
    int width;
    const char16_t* text;
  };
  const Case cases[] = {
      {0xFFF, 4, u"0FFF"},
      {0xFFF, 8, u"00000FFF"},
      {0x12345, 4, u"12345"},  // at least the width, never cut
      {0x140000000, 11, u"01`40000000"},
      {0xFFF, 11, u"00`00000FFF"},
      {0x123456789AB, 13, u"0123`456789AB"},
      {0x1234, 15, u"000000`00001234"},
      {0x7FFFFFFFFFFFFFFF, 17, u"7FFFFFFF`FFFFFFFF"},
      {kNoAddress, 8, u""},
      {kNoAddress, 17, u""},
      {0, 0, u""},
      {0x2A, 0, u"2A"},
      {0xDEADBEEF, 0, u"DEADBEEF"},
      {0, 4, u"0000"},
      // An address with a high half keeps it at any width.
      {0x140000000, 8, u"1`40000000"},
      {0x140000000, 0, u"1`40000000"},
      {-2, 8, u"FFFFFFFF`FFFFFFFE"},
      // Widths beyond the range are clamped.
      {0x1, 40, u"00000000`00000001"},
      {0x1, -3, u"1"},
  };
  for (const Case& c : cases) {
    char16_t out[kAddressTextUnits];
    const int n = FormatAddress(out, c.address, c.width);
    EXPECT_EQ(std::u16string(out), c.text) << std::hex << c.address << " width " << std::dec << c.width;
    EXPECT_EQ(n, static_cast<int>(std::u16string(c.text).size()));
  }
}

TEST(AddressText, FormatterKeepsItsWidth) {
  AddressText text(11);
  EXPECT_EQ(std::u16string(text.Format(0x140000000)), u"01`40000000");
  EXPECT_EQ(text.View(), u"01`40000000");
  text.SetWidth(4);
  EXPECT_EQ(text.View(), u"01`40000000");  // unchanged until formatted again
  EXPECT_EQ(std::u16string(text.Format(0xFFF)), u"0FFF");
  EXPECT_EQ(text.Length(), 4);
  EXPECT_EQ(AddressText(kNoAddress, 8).Length(), 0);
}

}  // namespace
}  // namespace kv
