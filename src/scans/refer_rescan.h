// ReferRescan: the walks of large remade ranges, on a thread of their own.
//
// A maker asks for the references of the range it made anew while it holds
// the markup lock; walking a range of megabytes there would keep the listing
// waiting for the whole walk. A range of up to one unit of the walk is walked
// at once by the caller (ReferScan::RescanRange); a larger one is queued
// here, and this thread walks the queued ranges in order with ReferThread,
// one unit under the markup lock at a time. Until the walk reaches a part of
// the range, its lines show no references. A range made anew again before
// its walk has ended is simply walked again: a pair already stored is not
// stored twice.
//
// Queue may be called from any thread. The owner (ReferScan) declares this
// object last, so it is destroyed first: the destructor clears the queue and
// joins the thread (the document is closing by then, so the walk stops at its
// next item).
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "foundation/thread.h"
#include "foundation/types.h"

namespace kv {

class ReferScan;

class ReferRescan final : public BThread {
 public:
  explicit ReferRescan(ReferScan& references);
  ~ReferRescan() override;

  // Walks [start, end) on this object's thread after the ranges queued
  // before it.
  void Queue(Address start, Address end);
  // True while a range is queued or being walked.
  bool IsActive() const;

  void Run() override;

 private:
  ReferScan& references_;
  mutable std::mutex mutex_;
  std::vector<std::pair<Address, Address>> ranges_;
  bool active_ = false;  // a thread has been started for the queue
  std::mutex startLock_;  // Join and Start are called from one thread at a time
};

}  // namespace kv
