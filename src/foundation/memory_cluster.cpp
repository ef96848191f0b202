// The cluster allocator. Blocks are kept in a vector rather than a linked
// list so that a record pool finds record i without a walk; the first-fit
// order is the order of the vector, which is the order the blocks were made.
#include "foundation/memory_cluster.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace kv {
namespace {

constexpr std::align_val_t kBlockAlignment{alignof(std::max_align_t)};

}  // namespace

BMemoryCluster::BMemoryCluster(std::size_t blockSize) : blockSize_(blockSize) { AppendBlock(0); }

BMemoryCluster::~BMemoryCluster() { Clear(); }

void* BMemoryCluster::Take(Block& b, std::size_t n) {
  void* at = b.data + (b.size - b.free);
  b.free -= n;
  return at;
}

std::size_t BMemoryCluster::Fit(const Block& b, std::size_t n, std::size_t alignment) {
  const auto at = reinterpret_cast<std::uintptr_t>(b.data + (b.size - b.free));
  const std::size_t pad = alignment > 1 ? (alignment - at % alignment) % alignment : 0;
  if (pad > b.free || n > b.free - pad) return SIZE_MAX;
  return pad;
}

BMemoryCluster::Block& BMemoryCluster::AppendBlock(std::size_t n) {
  const std::size_t size = std::max(blockSize_, n);
  // Room in the table first, so that a block is never allocated and then lost.
  if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<std::size_t>(8, 2 * blocks_.size()));
  auto* data = static_cast<unsigned char*>(::operator new(size == 0 ? 1 : size, kBlockAlignment));
  blocks_.push_back({data, size, size});
  return blocks_.back();
}

void* BMemoryCluster::Alloc(std::size_t n) { return Alloc(n, 1); }

void* BMemoryCluster::Alloc(std::size_t n, std::size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > alignof(std::max_align_t))
    alignment = alignof(std::max_align_t);
  for (Block& b : blocks_) {
    const std::size_t pad = Fit(b, n, alignment);
    if (pad != SIZE_MAX) {
      Take(b, pad);
      return Take(b, n);
    }
  }
  // A fresh block's data area is aligned for anything.
  return Take(AppendBlock(n), n);
}

std::size_t BMemoryCluster::UsedBytes() const {
  std::size_t used = 0;
  for (const Block& b : blocks_) used += b.size - b.free;
  return used;
}

void BMemoryCluster::Clear() {
  for (Block& b : blocks_) ::operator delete(b.data, kBlockAlignment);
  blocks_.clear();
}

FixsizeMemoryCluster::FixsizeMemoryCluster(std::size_t recordSize, int recordsPerBlock)
    : BMemoryCluster(std::max<std::size_t>(recordSize, 1) * static_cast<std::size_t>(std::max(recordsPerBlock, 1))),
      recordSize_(std::max<std::size_t>(recordSize, 1)),
      recordsPerBlock_(std::max(recordsPerBlock, 1)) {}

void* FixsizeMemoryCluster::AddRecord() {
  if (recordCount_ == INT32_MAX) throw std::bad_alloc();
  Block* last = blocks_.empty() ? nullptr : &blocks_.back();
  if (last == nullptr || last->free < recordSize_) last = &AppendBlock(0);
  void* record = Take(*last, recordSize_);
  ++recordCount_;
  return record;
}

void* FixsizeMemoryCluster::RecordAt(int i) const {
  if (i < 0 || i >= recordCount_) return nullptr;
  const Block& b = blocks_[static_cast<std::size_t>(i / recordsPerBlock_)];
  return b.data + static_cast<std::size_t>(i % recordsPerBlock_) * recordSize_;
}

void FixsizeMemoryCluster::Clear() {
  BMemoryCluster::Clear();
  recordCount_ = 0;
}

}  // namespace kv
