// The cluster allocator. Blocks are kept in a vector rather than a linked
// list so that a record pool finds record i without a walk; the first-fit
// order is the order of the vector, which is the order the blocks were made,
// and the room tree's leaves follow it.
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

void* BMemoryCluster::Take(std::size_t index, std::size_t n) {
  Block& b = blocks_[index];
  void* at = b.data + (b.size - b.free);
  b.free -= n;
  used_ += n;
  return at;
}

void BMemoryCluster::UpdateRoom(std::size_t index) {
  std::size_t node = leaves_ + index;
  room_[node] = blocks_[index].free;
  for (node /= 2; node >= 1; node /= 2) {
    const std::size_t room = std::max(room_[2 * node], room_[2 * node + 1]);
    if (room_[node] == room) break;  // nothing above changes either
    room_[node] = room;
  }
}

std::size_t BMemoryCluster::FirstWithRoom(std::size_t from, std::size_t n) const {
  if (from >= blocks_.size()) return kNone;
  std::size_t node = leaves_ + from;
  if (room_[node] < n) {
    // Up until a right sibling has room, then down its leftmost branch.
    for (;;) {
      if (node == 1) return kNone;
      if (node % 2 == 0 && room_[node + 1] >= n) {
        ++node;
        break;
      }
      node /= 2;
    }
    while (node < leaves_) {
      node *= 2;
      if (room_[node] < n) ++node;
    }
  }
  const std::size_t index = node - leaves_;
  return index < blocks_.size() ? index : kNone;
}

std::size_t BMemoryCluster::Fit(const Block& b, std::size_t n, std::size_t alignment) {
  const auto at = reinterpret_cast<std::uintptr_t>(b.data + (b.size - b.free));
  const std::size_t pad = alignment > 1 ? (alignment - at % alignment) % alignment : 0;
  if (pad > b.free || n > b.free - pad) return SIZE_MAX;
  return pad;
}

std::size_t BMemoryCluster::AppendBlock(std::size_t n) {
  const std::size_t size = std::max(blockSize_, n);
  // Room in the tables first, so that a block is never allocated and then lost.
  if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<std::size_t>(8, 2 * blocks_.size()));
  if (blocks_.size() == leaves_) {
    const std::size_t leaves = std::max<std::size_t>(8, 2 * leaves_);
    std::vector<std::size_t> room(2 * leaves, 0);
    for (std::size_t i = 0; i < blocks_.size(); ++i) room[leaves + i] = blocks_[i].free;
    for (std::size_t node = leaves - 1; node >= 1; --node) room[node] = std::max(room[2 * node], room[2 * node + 1]);
    room_.swap(room);
    leaves_ = leaves;
  }
  auto* data = static_cast<unsigned char*>(::operator new(size == 0 ? 1 : size, kBlockAlignment));
  blocks_.push_back({data, size, size});
  UpdateRoom(blocks_.size() - 1);
  return blocks_.size() - 1;
}

void* BMemoryCluster::Alloc(std::size_t n) { return Alloc(n, 1); }

void* BMemoryCluster::Alloc(std::size_t n, std::size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment > alignof(std::max_align_t))
    alignment = alignof(std::max_align_t);
  for (std::size_t index = FirstWithRoom(0, n); index != kNone; index = FirstWithRoom(index + 1, n)) {
    const std::size_t pad = Fit(blocks_[index], n, alignment);
    if (pad != SIZE_MAX) return TakeFirstFit(index, pad + n) + pad;
  }
  // A fresh block's data area is aligned for anything.
  return TakeFirstFit(AppendBlock(n), n);
}

unsigned char* BMemoryCluster::TakeFirstFit(std::size_t index, std::size_t n) {
  auto* at = static_cast<unsigned char*>(Take(index, n));
  UpdateRoom(index);
  return at;
}

std::size_t BMemoryCluster::UsedBytes() const { return used_; }

void BMemoryCluster::Clear() {
  for (Block& b : blocks_) ::operator delete(b.data, kBlockAlignment);
  blocks_.clear();
  room_.clear();
  leaves_ = 0;
  used_ = 0;
}

FixsizeMemoryCluster::FixsizeMemoryCluster(std::size_t recordSize, int recordsPerBlock)
    : BMemoryCluster(std::max<std::size_t>(recordSize, 1) * static_cast<std::size_t>(std::max(recordsPerBlock, 1))),
      recordSize_(std::max<std::size_t>(recordSize, 1)),
      recordsPerBlock_(std::max(recordsPerBlock, 1)) {}

void* FixsizeMemoryCluster::AddRecord() {
  if (recordCount_ == INT32_MAX) throw std::bad_alloc();
  std::size_t last = blocks_.size() - 1;
  if (blocks_.empty() || blocks_[last].free < recordSize_) last = AppendBlock(0);
  void* record = Take(last, recordSize_);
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
