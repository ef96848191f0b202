// ReferIndex: one of the two reference lists (sorted, each pair once) with
// the insertions that would land inside it held back.
//
// The scan meets sources in address order, so the refs-from list mostly grows
// at its end; targets come in any order, and inserting each one into a sorted
// array moves every record after it: a scan of a large file would spend its
// time moving memory, quadratic in the number of pairs. A pair that does not
// extend the list goes to a pending vector instead. Every reader asks for
// Sorted(), which sorts the pending pairs and merges them in one pass; a merge
// also happens when the pending pairs reach the size of the list, so a pair
// is copied a bounded number of times on average and the pending vector never
// outgrows the list. The list a merge replaced is kept for the next merge
// (fresh memory for every merge cost more in page faults than the merge
// itself) until ReleaseSpare.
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

  mutable std::unique_ptr<ReferList> list_;
  mutable std::unique_ptr<ReferList> spare_;
  mutable std::vector<_REFER_PAIR> pending_;
};

}  // namespace kv
