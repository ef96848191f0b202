#include "platform/large_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace kv {
namespace {

bool AllZero(const unsigned char* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Small and large blocks: zeroed, large ones on a 2 MiB boundary; growing
// keeps what was written and adds zeroes; freeing null or nothing is safe.
TEST(LargeBlock, AllocateGrowFree) {
  for (const std::size_t bytes : {std::size_t{100}, std::size_t{4096}, kLargeBlockAlignment, std::size_t{5} << 20}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<unsigned char*>(AllocateLargeBlock(bytes));
    ASSERT_NE(block, nullptr);
    if (bytes >= kLargeBlockAlignment) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kLargeBlockAlignment, 0u);
    EXPECT_TRUE(AllZero(block, bytes));
    std::memset(block, 0xA5, bytes);

    const std::size_t grown = bytes * 2 + 12345;
    auto* bigger = static_cast<unsigned char*>(GrowLargeBlock(block, bytes, grown));
    ASSERT_NE(bigger, nullptr);
    for (std::size_t i = 0; i < bytes; ++i) ASSERT_EQ(bigger[i], 0xA5) << i;
    EXPECT_TRUE(AllZero(bigger + bytes, grown - bytes));
    EXPECT_EQ(GrowLargeBlock(bigger, grown, grown), bigger);
    FreeLargeBlock(bigger, grown);
  }
  EXPECT_EQ(AllocateLargeBlock(0), nullptr);
  FreeLargeBlock(nullptr, 0);
  void* fresh = GrowLargeBlock(nullptr, 0, 64);
  ASSERT_NE(fresh, nullptr);
  FreeLargeBlock(fresh, 64);
}

}  // namespace
}  // namespace kv
