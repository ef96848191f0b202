// Removing a found string (the strings pane's Shift+Delete): the string at
// the address goes, its neighbours stay, and an address without a string
// changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "refer_test_support.h"

namespace kv {
namespace {

std::vector<Address> Addresses(const ScanStringzThread& strings) {
  std::vector<Address> out;
  STRINGZ_DATA s{};
  for (std::int32_t i = 0; strings.StringAt(i, &s); ++i) out.push_back(s.address);
  return out;
}

TEST(FoundStringRemoval, RemovesOnlyTheStringAtTheAddress) {
  testing_scan::ScanDocument doc(std::vector<std::uint8_t>(0x100, 0), 0, 0);
  ASSERT_TRUE(doc.Started());
  ScanStringzThread& strings = doc.Strings();
  for (Address a : {0x400010, 0x400020, 0x400030}) strings.AddString(a, 9, 1);
  EXPECT_FALSE(strings.RemoveString(0x400021));
  EXPECT_TRUE(strings.RemoveString(0x400020));
  EXPECT_FALSE(strings.RemoveString(0x400020));
  EXPECT_EQ(Addresses(strings), (std::vector<Address>{0x400010, 0x400030}));
  // The address is free again for a string maker.
  strings.AddString(0x400020, 12, 2);
  STRINGZ_DATA s{};
  ASSERT_TRUE(strings.StringAt(1, &s));
  EXPECT_EQ(s.address, 0x400020);
  EXPECT_EQ(s.Length(), 12);
}

}  // namespace
}  // namespace kv
