// The text form of a result list.
#include <gtest/gtest.h>

#include "scans/b_result_diza.h"
#include "scans/result_copy.h"

namespace kv {
namespace {

TEST(ResultCopy, TextFormOneLinePerResult) {
  BResultDiza list;
  list.AddResult({0x1010, 12u << 28}, u"b", -1, -1);
  list.AddResult({0x1000, 12u << 28}, u"a", 0, 1);
  EXPECT_EQ(ResultListText(list, 4), u"1000 a\n1010 b\n");
  list.AddResult({-1, 0}, u"nowhere", -1, -1);
  list.AddResult({0x7FFFFFFF00000000, 12u << 28}, u"", -1, -1);
  EXPECT_EQ(ResultListText(list, 8), u" nowhere\n00001000 a\n00001010 b\n7FFFFFFF`00000000 \n");
  BResultDiza empty;
  EXPECT_EQ(ResultListText(empty, 8), u"");
}

TEST(ResultCopy, BufferSizeFollowsThePool) {
  BResultDiza list;
  EXPECT_EQ(ResultCopyBytes(list, 8), 2u);
  list.AddResult({0x1000, 12u << 28}, u"abc", -1, -1);
  list.AddResult({0x1000, 12u << 28}, u"refused duplicate", -1, -1);
  // Pool: both texts (the refused one too) with terminators; one line of 8 + 3 units.
  EXPECT_EQ(ResultCopyBytes(list, 8), list.PoolBytes() + 22 + 2);
  EXPECT_GE(list.PoolBytes(), (4u + 18u) * 2);
}

}  // namespace
}  // namespace kv
