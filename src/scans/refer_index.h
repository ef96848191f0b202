// ReferIndex: one of the two reference lists (sorted, each pair once) with
// the insertions that would land inside it held back.
//
// The scan meets sources in address order, so the refs-from list mostly grows
// at its end; targets come in any order, and inserting each one into a sorted
// array moves every record after it: a scan of a large file would spend its
// time moving memory, quadratic in the number of pairs. A pair that does not
// extend the list goes to a pending buffer instead. Every reader asks for
// Sorted(), which sorts the pending pairs and merges them in one pass; a merge
// also happens when the pending pairs reach the size of the list and a floor
// of millions of pairs, so a whole scan of a large file usually sorts once at
// its end, and a pair is still copied a bounded number of times on average.
// The pending buffer is a large block: it grows by remapping its pages, not
// by copying them. The list a merge replaced is kept for the next
// merge (fresh memory for every merge cost more in page faults than the merge
// itself) until ReleaseSpare, which frees the pending buffer too.
//
// Not thread-safe by itself: the owner guards it with the document's
// reference lock, readers included (a read may merge).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/types.h"
#include "scans/refer_pair.h"

namespace kv {

class ReferIndex {
 public:
  ReferIndex();

  void Add(const _REFER_PAIR& pair);
  // The whole list in order, pending pairs merged in.
  const ReferList& Sorted() const;
  // Removes the pairs whose first address lies in [start, end) and appends
  // them, in order, to taken.
  void TakeRange(Address start, Address end, std::vector<_REFER_PAIR>* taken);
  // Removes every pair of pairs (sorted) that the list holds.
  void RemoveEach(const std::vector<_REFER_PAIR>& pairs);
  // Merges what is pending and frees the list kept for merges (a scan has
  // ended: later changes are small).
  void ReleaseSpare();

 private:
  void Flush() const;
  // Merges the pending pairs, leaving out those of removed (sorted, may be
  // null).
  void Merge(const std::vector<_REFER_PAIR>* removed) const;

  // A growable array of pairs in a large block (pairs are plain data).
  class PairBuffer {
   public:
    PairBuffer() = default;
    ~PairBuffer();
    PairBuffer(const PairBuffer&) = delete;
    PairBuffer& operator=(const PairBuffer&) = delete;

    void PushBack(const _REFER_PAIR& pair) {
      if (size_ == capacity_) Grow();
      data_[size_++] = pair;
    }
    _REFER_PAIR* begin() { return data_; }
    _REFER_PAIR* end() { return data_ + size_; }
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    const _REFER_PAIR& operator[](std::size_t i) const { return data_[i]; }
    void Resize(std::size_t size) { size_ = size; }  // only to shrink
    void Clear() { size_ = 0; }
    void Free();

   private:
    void Grow();

    _REFER_PAIR* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };

  mutable std::unique_ptr<ReferList> list_;
  mutable std::unique_ptr<ReferList> spare_;
  mutable PairBuffer pending_;
};

}  // namespace kv
