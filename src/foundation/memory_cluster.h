// Memory clusters: pools that only grow and are freed as a whole.
//
// A BMemoryCluster hands out bytes from blocks of a fixed block size. A
// request is served by the first block, in the order the blocks were made,
// that has enough free bytes left (first fit); memory is taken from the front
// of a block's free area. When no block fits, a new block is appended. A
// request larger than the block size gets a block of exactly its own size,
// so nothing is ever written past a block. Nothing is freed before Clear or
// the destructor; a pointer returned by Alloc stays valid until then.
//
// A pool of a text per line of a large file has thousands of blocks, each
// with a few bytes left: beside the blocks the pool keeps a tree of the
// largest free area under each node (a leaf per block), so the first block
// with room is found by one walk up and down the tree instead of a pass over
// every block. A block whose free area is large enough but not once its
// start is aligned is passed over and the walk goes on from the next block.
//
// Every block's data area is aligned for any type; Alloc(n, alignment) pads
// the start of the request so the returned address is aligned (the padding
// counts as used). Plain Alloc(n) takes bytes as they come.
//
// TStringMemory<C> stores zero-terminated texts, each preceded by `prefix`
// bytes that its owner may use (names keep a 16-bit word there); the text
// itself is always aligned for C. FixsizeMemoryCluster stores records of one
// size, recordsPerBlock to a block, taking them only from the last block, and
// finds record i in O(1). TMemoryCluster<T> is its typed form for plain
// records.
//
// Allocation failure throws std::bad_alloc. Nothing here locks; the owners
// of the pools do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kv {

class BMemoryCluster {
 public:
  // Allocates the first block at once.
  explicit BMemoryCluster(std::size_t blockSize);
  virtual ~BMemoryCluster();
  BMemoryCluster(const BMemoryCluster&) = delete;
  BMemoryCluster& operator=(const BMemoryCluster&) = delete;

  void* Alloc(std::size_t n);
  void* Alloc(std::size_t n, std::size_t alignment);

  // Bytes handed out (with alignment padding) over all blocks.
  std::size_t UsedBytes() const;
  // Frees every block; the next Alloc makes a new one.
  virtual void Clear();

  std::size_t BlockSize() const { return blockSize_; }
  int BlockCount() const { return static_cast<int>(blocks_.size()); }

 protected:
  struct Block {
    unsigned char* data;
    std::size_t size;
    std::size_t free;
  };

  // Serves n bytes from block `index`, which must have room for them. The
  // room tree is Alloc's alone: a record pool takes from its last block
  // only and never searches, so its adds leave the tree as it is.
  void* Take(std::size_t index, std::size_t n);
  // Padding needed before n aligned bytes in b, or SIZE_MAX when they do not fit.
  static std::size_t Fit(const Block& b, std::size_t n, std::size_t alignment);
  // Appends a block of max(blockSize, n) bytes; returns its index.
  std::size_t AppendBlock(std::size_t n);

  std::vector<Block> blocks_;
  std::size_t blockSize_;

 private:
  static constexpr std::size_t kNone = SIZE_MAX;
  // The first block from `from` on whose free area holds at least n bytes,
  // or kNone.
  std::size_t FirstWithRoom(std::size_t from, std::size_t n) const;
  // Block `index`'s free area changed: the nodes above its leaf follow.
  void UpdateRoom(std::size_t index);
  // Take for Alloc, with the tree kept up to date.
  unsigned char* TakeFirstFit(std::size_t index, std::size_t n);

  // room_[1] is the root; node k has children 2k and 2k + 1; block i is
  // leaf leaves_ + i. Leaves past the last block hold 0.
  std::vector<std::size_t> room_;
  std::size_t leaves_ = 0;
  std::size_t used_ = 0;
};

template <typename C>
class TStringMemory : public BMemoryCluster {
 public:
  TStringMemory(std::size_t blockSize, std::size_t prefix = 0) : BMemoryCluster(blockSize), prefix_(prefix) {}
  ~TStringMemory() override = default;

  // Copies a zero-terminated text (null stores an empty text) and returns the
  // copy. The prefix bytes lie just before it.
  const C* Store(const C* text) {
    return Store(text == nullptr ? std::basic_string_view<C>() : std::basic_string_view<C>(text));
  }
  // Copies length units (the copy is zero-terminated).
  const C* Store(std::basic_string_view<C> text) {
    const std::size_t lead = (prefix_ + alignof(C) - 1) / alignof(C) * alignof(C);
    auto* start = static_cast<unsigned char*>(Alloc(lead + (text.size() + 1) * sizeof(C), alignof(C)));
    C* copy = reinterpret_cast<C*>(start + lead);
    if (!text.empty()) std::char_traits<C>::copy(copy, text.data(), text.size());
    copy[text.size()] = C(0);
    return copy;
  }
  // The owner's prefix bytes of a text returned by Store.
  static unsigned char* PrefixOf(const C* stored, std::size_t prefix) {
    return reinterpret_cast<unsigned char*>(const_cast<C*>(stored)) - prefix;
  }
  std::size_t Prefix() const { return prefix_; }

 private:
  std::size_t prefix_;
};

class FixsizeMemoryCluster : public BMemoryCluster {
 public:
  FixsizeMemoryCluster(std::size_t recordSize, int recordsPerBlock);
  ~FixsizeMemoryCluster() override = default;

  // A new uninitialised record from the last block (or a new block).
  void* AddRecord();
  // Records are made only by AddRecord, so that record i is found by index.
  void* Alloc(std::size_t) = delete;
  void* Alloc(std::size_t, std::size_t) = delete;
  // Record i, or null when i is negative or not below RecordCount().
  void* RecordAt(int i) const;
  int RecordCount() const { return recordCount_; }
  std::size_t RecordSize() const { return recordSize_; }
  // Frees every record and block.
  void Clear() override;

 private:
  std::size_t recordSize_;
  int recordsPerBlock_;
  int recordCount_ = 0;
};

template <typename T>
class TMemoryCluster : public FixsizeMemoryCluster {
  static_assert(std::is_trivially_copyable_v<T>, "cluster records are plain data");

 public:
  explicit TMemoryCluster(int recordsPerBlock) : FixsizeMemoryCluster(sizeof(T), recordsPerBlock) {}
  ~TMemoryCluster() override = default;

  T* Add(const T& record) {
    T* slot = static_cast<T*>(AddRecord());
    *slot = record;
    return slot;
  }
  T* At(int i) const { return static_cast<T*>(RecordAt(i)); }
};

}  // namespace kv
