#include "scans/refer_rescan.h"

#include "document/file_document.h"
#include "scans/refer_scan.h"
#include "scans/refer_thread.h"

namespace kv {

ReferRescan::ReferRescan(ReferScan& references) : references_(references) {}

ReferRescan::~ReferRescan() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ranges_.clear();
  }
  std::lock_guard<std::mutex> start(startLock_);
  Join();
}

void ReferRescan::Queue(Address start, Address end) {
  bool startThread = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ranges_.emplace_back(start, end);
    if (!active_) {
      active_ = true;
      startThread = true;
    }
  }
  if (!startThread) return;
  std::lock_guard<std::mutex> starting(startLock_);
  // The thread of the last queue may still be returning: it has let go of
  // the queue and only ends.
  Join();
  if (!Start()) {
    // No thread: the caller walks the queue itself.
    Run();
  }
}

bool ReferRescan::IsActive() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return active_;
}

void ReferRescan::Run() {
  for (;;) {
    std::pair<Address, Address> range;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ranges_.empty() || references_.Document().IsClosing()) {
        ranges_.clear();
        active_ = false;
        return;
      }
      range = ranges_.front();
      ranges_.erase(ranges_.begin());
    }
    ReferThread walk(references_, range.first, range.second, false);
    walk.Run();
  }
}

}  // namespace kv
