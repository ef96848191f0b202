// The references of a document: the lists, the scans and the maker hooks.
#include "scans/refer_scan.h"

#include <algorithm>
#include <chrono>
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
  for (;;) {
    MergeBetweenUnits(true);
    LockGuard reference(document_.ReferenceLock());
    // A drop that came after the last merge still waits for one.
    if (!deferredDrops_.empty()) continue;
    scanMerges_.store(false, std::memory_order_release);
    // Only what other threads added during the last merge is left: little.
    refsFrom_.ReleaseSpare();
    refsTo_.ReleaseSpare();
    break;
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
    // Every drop costs a pass over the whole lists: drops wait for each other
    // a little (a count shows the old pairs of the range until then).
    const bool drops =
        !deferredDrops_.empty() && (deferredDrops_.size() >= kDropsPerMerge ||
                                    std::chrono::steady_clock::now() - oldestDrop_ >= kDropDelay);
    if (!force && !refsFrom_.WantsMerge() && !refsTo_.WantsMerge() && !drops) return;
  }
  std::lock_guard<std::mutex> merging(mergeLock_);
  // Drops asked for while this merge is in flight take one more pass.
  for (bool first = true;; first = false) {
    std::unique_ptr<ReferList> fromSpare;
    std::unique_ptr<ReferList> toSpare;
    std::vector<std::pair<Address, Address>> drops;
    {
      LockGuard reference(document_.ReferenceLock());
      if (!first && deferredDrops_.empty()) return;
      drops.swap(deferredDrops_);
      refsFrom_.TakePending(&fromBatch_, &fromSpare);
      refsTo_.TakePending(&toBatch_, &toSpare);
    }
    // No lock: until Install nothing changes the lists, and readers only
    // read. The drops apply to the merged pairs only: whatever was pending
    // when a drop was asked for was filtered then, and what came later is new.
    const std::vector<std::pair<Address, Address>>* ranges = drops.empty() ? nullptr : &drops;
    std::unique_ptr<ReferList> from = refsFrom_.MergeTaken(fromBatch_, std::move(fromSpare), ranges, false);
    std::unique_ptr<ReferList> to = refsTo_.MergeTaken(toBatch_, std::move(toSpare), ranges, true);
    LockGuard reference(document_.ReferenceLock());
    refsFrom_.Install(std::move(from));
    refsTo_.Install(std::move(to));
    if (deferredDrops_.empty()) return;
    oldestDrop_ = std::chrono::steady_clock::now();
    refsFrom_.HoldAppends();
    refsTo_.HoldAppends();
  }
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

void ReferScan::AddReferences(const std::vector<_REFER_PAIR>& pairs) {
  if (pairs.empty()) return;
  prefault_.clear();
  {
    LockGuard reference(document_.ReferenceLock());
    refsFrom_.PrepareAppends(pairs.size(), &prefault_);
    refsTo_.PrepareAppends(pairs.size(), &prefault_);
  }
  ReferIndex::Prefault(prefault_);
  for (std::size_t from = 0; from < pairs.size(); from += kPairsPerHold) {
    const std::size_t to = std::min(pairs.size(), from + kPairsPerHold);
    LockGuard reference(document_.ReferenceLock());
    for (std::size_t k = from; k < to; ++k) {
      refsFrom_.Add(pairs[k]);
      refsTo_.Add({pairs[k].second, pairs[k].first});
    }
  }
  for (const _REFER_PAIR& pair : pairs) result_.OfferReference(document_, pair.first, pair.second);
}

std::int32_t ReferScan::DropRange(Address start, Address end) {
  std::vector<_REFER_PAIR> dropped;
  std::int32_t count = 0;
  {
    LockGuard reference(document_.ReferenceLock());
    // While ScanAll runs the scan's thread drops the merged pairs between
    // its units, with no lock held (the lists may be in a merge now); the
    // pending pairs go here. Until then every pair waits in the pending
    // buffer, so that none added after this drop is dropped with it.
    if (scanMerges_.load(std::memory_order_acquire)) {
      count = refsFrom_.MergedInRange(start, end);
      refsFrom_.TakeRange(start, end, &dropped, true);
      // A reversed pair may wait here while its pair is merged, and the other
      // way round: the sources decide.
      refsTo_.DropPendingBySecond(start, end);
      if (deferredDrops_.empty()) oldestDrop_ = std::chrono::steady_clock::now();
      deferredDrops_.emplace_back(start, end);
      refsFrom_.HoldAppends();
      refsTo_.HoldAppends();
    } else {
      refsFrom_.TakeRange(start, end, &dropped);
      for (_REFER_PAIR& pair : dropped) pair = {pair.second, pair.first};
      std::sort(dropped.begin(), dropped.end());
      refsTo_.RemoveEach(dropped);
    }
    count += static_cast<std::int32_t>(dropped.size());
  }
  result_.DropResults(start, end);
  return count;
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
