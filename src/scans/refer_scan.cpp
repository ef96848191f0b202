// The references of a document: the lists, the scans and the maker hooks.
#include "scans/refer_scan.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "document/file_document.h"
#include "document/segment_list.h"
#include "scans/refer_thread.h"

namespace kv {

ReferScan::ReferScan(FileDocument& document) : document_(document) {}

ReferScan::~ReferScan() { Join(); }

std::unique_ptr<DocumentReferences> ReferScan::Make(FileDocument& document) {
  return std::make_unique<ReferScan>(document);
}

ReferScan* ReferScan::Of(const FileDocument& document) { return dynamic_cast<ReferScan*>(document.References()); }

void ReferScan::StartScan() {
  if (!Start()) document_.LogError(u"Scan refers cannot start.");
}

void ReferScan::Run() { ScanAll(); }

void ReferScan::ScanAll() {
  timer_.Start();
  {
    LockGuard reference(document_.ReferenceLock());
    scanMerges_.store(true, std::memory_order_release);
  }
  for (std::int32_t s = 0; s < document_.SegmentCount() && !document_.IsClosing(); ++s) {
    const KSegment* segment = document_.SegmentAt(s);
    if (segment == nullptr || segment->FileSize() <= 0) continue;
    ReferThread walk(*this, segment->Start(), segment->Start() + segment->FileSize(), true);
    walk.Run();
  }
  MergeBetweenUnits(true);
  {
    LockGuard reference(document_.ReferenceLock());
    scanMerges_.store(false, std::memory_order_release);
    // Only what other threads added during the last merge is left: little.
    refsFrom_.ReleaseSpare();
    refsTo_.ReleaseSpare();
  }
  timer_.Stop();
  lastScanMs_.store(timer_.ElapsedMs(), std::memory_order_release);
  document_.Log(u"Refers scan is finished in %s", timer_.Text());
  document_.GetLog().ShowLastLine();
}

void ReferScan::ScanRange(Address start, Address end) {
  ReferThread walk(*this, start, end, false);
  walk.Run();
}

void ReferScan::SetBusy(Address start, Address end) {
  // Both ends change under the markup lock, and makers read them under it.
  busyStart_.store(start, std::memory_order_release);
  busyEnd_.store(end, std::memory_order_release);
}

void ReferScan::MergeBetweenUnits(bool force) {
  {
    LockGuard reference(document_.ReferenceLock());
    if (!force && !refsFrom_.WantsMerge() && !refsTo_.WantsMerge()) return;
  }
  std::lock_guard<std::mutex> merging(mergeLock_);
  std::unique_ptr<ReferList> fromSpare;
  std::unique_ptr<ReferList> toSpare;
  {
    LockGuard reference(document_.ReferenceLock());
    refsFrom_.TakePending(&fromBatch_, &fromSpare);
    refsTo_.TakePending(&toBatch_, &toSpare);
  }
  // No lock: until Install nothing changes the lists, and readers only read.
  std::unique_ptr<ReferList> from = refsFrom_.MergeTaken(fromBatch_, std::move(fromSpare));
  std::unique_ptr<ReferList> to = refsTo_.MergeTaken(toBatch_, std::move(toSpare));
  LockGuard reference(document_.ReferenceLock());
  refsFrom_.Install(std::move(from));
  refsTo_.Install(std::move(to));
}

bool ReferScan::IsBusy(Address start, Address end) {
  const Address busyStart = busyStart_.load(std::memory_order_acquire);
  const Address busyEnd = busyEnd_.load(std::memory_order_acquire);
  return busyStart < busyEnd && busyStart < end && start < busyEnd;
}

void ReferScan::AddReference(Address source, Address target) {
  {
    LockGuard reference(document_.ReferenceLock());
    refsFrom_.Add({source, target});
    refsTo_.Add({target, source});
  }
  result_.OfferReference(document_, source, target);
}

std::int32_t ReferScan::DropRange(Address start, Address end) {
  std::vector<_REFER_PAIR> dropped;
  {
    // A merge in flight reads the lists that the drop changes.
    std::lock_guard<std::mutex> merging(mergeLock_);
    LockGuard reference(document_.ReferenceLock());
    refsFrom_.TakeRange(start, end, &dropped);
    for (_REFER_PAIR& pair : dropped) pair = {pair.second, pair.first};
    std::sort(dropped.begin(), dropped.end());
    refsTo_.RemoveEach(dropped);
  }
  result_.DropResults(start, end);
  return static_cast<std::int32_t>(dropped.size());
}

std::int32_t ReferScan::RemoveRange(Address start, Address end) { return DropRange(start, end); }

void ReferScan::RescanRange(Address start, Address end) {
  if (end - start <= ReferThread::kUnitBytes) {
    ScanRange(start, end);
  } else {
    rescan_.Queue(start, end);
  }
  const Address watched = result_.WatchedStart();
  if (watched != kNoAddress && watched >= start && watched < end) FillReferences(kNoAddress, 0);
}

std::int32_t ReferScan::ShowReferencesTo(Address lineAddress, std::int32_t lineLength) {
  return FillReferences(lineAddress, lineLength);
}

std::int32_t ReferScan::FillReferences(Address start, std::int32_t length) {
  // The lock order of the result list: markup, then reference.
  LockGuard markup(document_.MarkupLock());
  LockGuard reference(document_.ReferenceLock());
  return result_.FillReferences(document_, start, length, Read(refsTo_));
}

std::int32_t ReferScan::CountTo(Address target, Address length) const {
  LockGuard reference(document_.ReferenceLock());
  return Read(refsTo_).CountInRange(target, length);
}

}  // namespace kv
