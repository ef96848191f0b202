// Memory clusters: first fit over all blocks, the front-of-block rule and
// UsedBytes, oversized requests in a block of their own, alignment, Clear,
// the string pool with its prefix, and the record pool's last-block rule and
// RecordAt.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory_cluster.h"

namespace kv {
namespace {

TEST(BMemoryCluster, FirstFitFromTheFrontOfEachBlock) {
  BMemoryCluster pool(100);
  EXPECT_EQ(pool.BlockCount(), 1);  // the first block comes with the pool
  EXPECT_EQ(pool.UsedBytes(), 0u);
  auto* a = static_cast<unsigned char*>(pool.Alloc(60));
  auto* b = static_cast<unsigned char*>(pool.Alloc(30));
  EXPECT_EQ(b, a + 60);
  auto* c = static_cast<unsigned char*>(pool.Alloc(50));  // 10 bytes left in block 0
  EXPECT_EQ(pool.BlockCount(), 2);
  auto* d = static_cast<unsigned char*>(pool.Alloc(10));  // first fit: back to block 0
  EXPECT_EQ(d, a + 90);
  auto* e = static_cast<unsigned char*>(pool.Alloc(20));  // block 0 full: block 1
  EXPECT_EQ(e, c + 50);
  EXPECT_EQ(pool.BlockCount(), 2);
  EXPECT_EQ(pool.UsedBytes(), 170u);
  std::memset(a, 1, 100);  // the whole block is writable
  std::memset(c, 2, 70);
}

TEST(BMemoryCluster, OversizedRequestGetsABlockOfItsOwn) {
  BMemoryCluster pool(64);
  pool.Alloc(10);
  auto* big = static_cast<unsigned char*>(pool.Alloc(1000));
  ASSERT_NE(big, nullptr);
  std::memset(big, 0xAB, 1000);
  EXPECT_EQ(pool.BlockCount(), 2);
  EXPECT_EQ(pool.UsedBytes(), 1010u);
  // The first block still serves small requests.
  auto* small = static_cast<unsigned char*>(pool.Alloc(54));
  EXPECT_EQ(pool.BlockCount(), 2);
  std::memset(small, 0, 54);
  EXPECT_EQ(big[999], 0xAB);
}

TEST(BMemoryCluster, AlignedRequestsAndClear) {
  BMemoryCluster pool(256);
  pool.Alloc(3);
  void* p = pool.Alloc(8, 8);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
  EXPECT_EQ(pool.UsedBytes(), 16u);  // 3 + 5 padding + 8
  pool.Clear();
  EXPECT_EQ(pool.BlockCount(), 0);
  EXPECT_EQ(pool.UsedBytes(), 0u);
  pool.Alloc(4);
  EXPECT_EQ(pool.BlockCount(), 1);
  EXPECT_EQ(pool.UsedBytes(), 4u);
}

TEST(TStringMemory, StoresCopiesBehindThePrefix) {
  TStringMemory<char16_t> pool(64, 2);
  std::u16string source = u"name";
  const char16_t* stored = pool.Store(source.c_str());
  source[0] = u'X';
  EXPECT_EQ(std::u16string(stored), u"name");
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(stored) % alignof(char16_t), 0u);
  unsigned char* prefix = TStringMemory<char16_t>::PrefixOf(stored, 2);
  prefix[0] = 0x12;
  prefix[1] = 0x34;
  const char16_t* empty = pool.Store(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(empty[0], u'\0');
  EXPECT_EQ(std::u16string(stored), u"name");  // the prefix of the next text did not overwrite it
  EXPECT_EQ(pool.UsedBytes(), 2u + 10u + 2u + 2u);
  // Many texts make few blocks, and every pointer stays valid.
  std::vector<const char16_t*> texts;
  for (int i = 0; i < 1000; ++i) texts.push_back(pool.Store(std::u16string(static_cast<std::size_t>(i % 40), u'a' + i % 26)));
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(std::u16string(texts[static_cast<std::size_t>(i)]), std::u16string(static_cast<std::size_t>(i % 40), u'a' + i % 26));
  // A text longer than a block is stored whole.
  const std::u16string longText(500, u'z');
  EXPECT_EQ(std::u16string(pool.Store(longText.c_str())), longText);
}

struct Row {
  const char16_t* label;
  const char16_t* value;
  std::int64_t address;
  std::uint32_t line;
};

TEST(TMemoryCluster, RecordsFillTheLastBlockAndAreFoundByIndex) {
  TMemoryCluster<Row> rows(3);
  EXPECT_EQ(rows.At(0), nullptr);
  std::vector<Row*> made;
  for (int i = 0; i < 10; ++i) made.push_back(rows.Add({nullptr, nullptr, i * 100, static_cast<std::uint32_t>(i)}));
  EXPECT_EQ(rows.RecordCount(), 10);
  EXPECT_EQ(rows.BlockCount(), 4);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(rows.At(i), made[static_cast<std::size_t>(i)]);
    EXPECT_EQ(rows.At(i)->address, i * 100);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(rows.At(i)) % alignof(Row), 0u);
  }
  EXPECT_EQ(rows.At(1), rows.At(0) + 1);
  EXPECT_EQ(rows.At(10), nullptr);
  EXPECT_EQ(rows.At(-1), nullptr);
  EXPECT_EQ(rows.UsedBytes(), 10 * sizeof(Row));
  BMemoryCluster& base = rows;
  base.Clear();  // through the base: the record count goes too
  EXPECT_EQ(rows.RecordCount(), 0);
  EXPECT_EQ(rows.At(0), nullptr);
  EXPECT_EQ(rows.Add({nullptr, nullptr, 7, 0})->address, 7);
  EXPECT_EQ(rows.At(0)->address, 7);
}

}  // namespace
}  // namespace kv
