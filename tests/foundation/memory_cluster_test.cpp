// Memory clusters: first fit over all blocks (against a plain model over
// thousands of blocks), the front-of-block rule and UsedBytes, oversized requests in a block of their own, alignment, Clear,
// the string pool with its prefix, and the record pool's last-block rule and
// RecordAt.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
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

// The pool's blocks, to tell in which block and where an allocation lies.
class OpenCluster : public BMemoryCluster {
 public:
  using BMemoryCluster::BMemoryCluster;
  // Block index and offset of p, or {-1, 0}.
  std::pair<int, std::size_t> Where(const void* p) const {
    const auto* at = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      if (at >= blocks_[i].data && at < blocks_[i].data + blocks_[i].size) {
        return {static_cast<int>(i), static_cast<std::size_t>(at - blocks_[i].data)};
      }
    }
    return {-1, 0};
  }
};

// First fit written out plainly: every block in order, the first whose free
// area holds the request once its start is aligned (block starts are aligned
// for anything, so the offset decides).
class FirstFitModel {
 public:
  explicit FirstFitModel(std::size_t blockSize) : blockSize_(blockSize) { blocks_.push_back({blockSize, 0}); }
  std::pair<int, std::size_t> Alloc(std::size_t n, std::size_t alignment) {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      Block& b = blocks_[i];
      const std::size_t pad = (alignment - b.used % alignment) % alignment;
      if (pad + n <= b.size - b.used) {
        b.used += pad + n;
        used_ += pad + n;
        return {static_cast<int>(i), b.used - n};
      }
    }
    blocks_.push_back({std::max(blockSize_, n), n});
    used_ += n;
    return {static_cast<int>(blocks_.size() - 1), 0};
  }
  int BlockCount() const { return static_cast<int>(blocks_.size()); }
  std::size_t UsedBytes() const { return used_; }

 private:
  struct Block {
    std::size_t size;
    std::size_t used;
  };
  std::vector<Block> blocks_;
  std::size_t blockSize_;
  std::size_t used_ = 0;
};

TEST(BMemoryCluster, ManyBlocksServeRequestsInFirstFitOrder) {
  // Sizes and alignments mixed so that blocks keep odd amounts of room,
  // some of it too short once aligned, and a few requests need a block of
  // their own; thousands of blocks make the room tree grow several times.
  for (const std::size_t blockSize : {64u, 100u, 1000u}) {
    SCOPED_TRACE("block size " + std::to_string(blockSize));
    OpenCluster pool(blockSize);
    FirstFitModel model(blockSize);
    std::mt19937 random(static_cast<unsigned>(blockSize));
    for (int step = 0; step < 20000; ++step) {
      const std::uint32_t pick = random() % 100;
      // Never 0 bytes: an empty request at a block's end would point at the
      // next block when the allocator puts blocks side by side.
      const std::size_t n = pick < 2 ? blockSize + random() % 200 : pick < 60 ? 1 + random() % 24 : 1 + random() % (blockSize / 2);
      const std::size_t alignment = std::size_t{1} << (random() % 5);  // 1..16
      void* p = pool.Alloc(n, alignment);
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
      const std::pair<int, std::size_t> expected = model.Alloc(n, alignment);
      ASSERT_EQ(pool.Where(p), expected) << "step " << step << " n " << n << " alignment " << alignment;
      std::memset(p, 0x5A, n);
    }
    EXPECT_EQ(pool.BlockCount(), model.BlockCount());
    EXPECT_EQ(pool.UsedBytes(), model.UsedBytes());
    EXPECT_GT(pool.BlockCount(), 1000);
    // After Clear the pool starts again with a single block.
    pool.Clear();
    FirstFitModel fresh(blockSize);
    for (int step = 0; step < 200; ++step) {
      const std::size_t n = 1 + random() % blockSize;
      const std::pair<int, std::size_t> expected = fresh.Alloc(n, 1);
      // The model starts with a block; a cleared pool makes its first on demand.
      ASSERT_EQ(pool.Where(pool.Alloc(n, 1)), expected) << step;
    }
  }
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
