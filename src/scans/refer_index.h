// ReferIndex: one of the two reference lists (sorted, each pair once) with
// the insertions that would land inside it held back.
//
// The scan meets sources in address order, so the refs-from list mostly grows
// at its end; targets come in any order, and inserting each one into a sorted
// array moves every record after it: a scan of a large file would spend its
// time moving memory, quadratic in the number of pairs. A pair that does not
// extend the list goes to a pending buffer instead, and Add never does more
// than that. The pending pairs join the list in a merge: Sorted() merges what
// is pending before it answers; a scan that runs on its own thread merges in
// three steps instead, so that no lock is held while pairs are sorted and
// copied: TakePending (under the lock) moves the pending pairs out and marks
// a merge in flight, MergeTaken (without any lock) sorts them and merges them
// with the list into a new list, Install (under the lock) puts the new list
// in place. While a merge is in flight the list does not change: Add sends
// every pair to the pending buffer (so does HoldAppends, until the next
// Install), and the owner keeps every other change and every merging read
// (Sorted, TakeRange, RemoveEach of the list) away until Install; reads of
// Merged() are safe all along. MergeTaken can also leave out the pairs of the
// list (not of the batch) whose first (or second) address lies in given
// ranges; so the owner drops pairs of the list in the same pass. WantsMerge says when the pending
// pairs have grown to a size worth a merge (half the list, and a floor of a
// million pairs, so a scan copies each pair a bounded number of times).
// TakeRange and RemoveEach leave the pending pairs unsorted: they filter them.
// The pending buffer is a large block: it grows by remapping its pages, not
// by copying them. The list a merge replaced is kept for the next merge
// (fresh memory for every merge cost more in page faults than the merge
// itself) until ReleaseSpare, which frees the pending buffer too.
//
// Not thread-safe by itself: the owner guards it with the document's
// reference lock, readers included (Sorted may merge), except MergeTaken.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/types.h"
#include "scans/refer_pair.h"

namespace kv {

class ReferIndex {
 public:
  class PairBuffer;

  ReferIndex();
  ~ReferIndex();

  void Add(const _REFER_PAIR& pair);
  // The whole list in order, pending pairs merged in (not while a merge is in
  // flight).
  const ReferList& Sorted() const;
  // The merged pairs only, without the pending ones.
  const ReferList& Merged() const { return *list_; }
  // Removes the pairs whose first address lies in [start, end) and appends
  // them, in order, to taken; pendingOnly: only those not merged yet.
  void TakeRange(Address start, Address end, std::vector<_REFER_PAIR>* taken, bool pendingOnly = false);
  // Removes every pair of pairs (sorted) that the list holds.
  void RemoveEach(const std::vector<_REFER_PAIR>& pairs);
  // The number of merged pairs whose first address lies in [start, end).
  std::int32_t MergedInRange(Address start, Address end) const;
  // Merges what is pending and frees the list kept for merges (a scan has
  // ended: later changes are small).
  void ReleaseSpare();

  // The pending pairs are worth a merge.
  bool WantsMerge() const;
  // Every pair goes to the pending buffer until the next Install.
  void HoldAppends() { hold_ = true; }
  bool InFlight() const { return inFlight_; }
  // The merge in three steps (see the file comment). MergeTaken leaves out
  // the pairs of the list whose first address (second when bySecond) lies in
  // one of ranges (may be null).
  void TakePending(PairBuffer* batch, std::unique_ptr<ReferList>* spare);
  std::unique_ptr<ReferList> MergeTaken(PairBuffer& batch, std::unique_ptr<ReferList> spare,
                                        const std::vector<std::pair<Address, Address>>* ranges = nullptr,
                                        bool bySecond = false) const;
  // Removes the pending pairs whose second address lies in [start, end).
  void DropPendingBySecond(Address start, Address end);
  void Install(std::unique_ptr<ReferList> merged);

  // The memory the next count Adds may write first, made ready under the
  // owner's lock: the pending buffer grown to hold them, the list given
  // every chunk they reach, and the address ranges they will write into
  // appended to ranges, for Prefault with no lock held. A fresh page of a
  // large block is cleared by the system when it is first written (two
  // megabytes at a time), which would otherwise happen inside the lock.
  void PrepareAppends(std::size_t count, std::vector<std::pair<void*, std::size_t>>* ranges);
  // Asks the system to back ranges with written pages now. A range that has
  // gone meanwhile (its buffer grew and moved) is left alone.
  static void Prefault(const std::vector<std::pair<void*, std::size_t>>& ranges);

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
    // Capacity for at least size pairs.
    void Reserve(std::size_t size) {
      while (capacity_ < size) Grow();
    }
    // The free room after the pairs, up to count pairs of it.
    std::pair<void*, std::size_t> Room(std::size_t count) {
      return {data_ + size_, std::min(count, capacity_ - size_) * sizeof(_REFER_PAIR)};
    }
    void Clear() { size_ = 0; }
    void Free();
    void Swap(PairBuffer& other) {
      std::swap(data_, other.data_);
      std::swap(size_, other.size_);
      std::swap(capacity_, other.capacity_);
    }

   private:
    void Grow();

    _REFER_PAIR* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
  };

 private:
  void Flush() const;
  // Sorts pending (dropping repeats) and merges it with old into merged,
  // leaving out the pairs of old that are in removed (sorted) or whose first
  // (second when bySecond) address lies in ranges; each may be null.
  static void MergeLists(const ReferList& old, PairBuffer& pending, const std::vector<_REFER_PAIR>* removed,
                         ReferList& merged, const std::vector<std::pair<Address, Address>>* ranges = nullptr,
                         bool bySecond = false);

  mutable std::unique_ptr<ReferList> list_;
  mutable std::unique_ptr<ReferList> spare_;
  mutable PairBuffer pending_;
  bool inFlight_ = false;
  bool hold_ = false;
};

}  // namespace kv
