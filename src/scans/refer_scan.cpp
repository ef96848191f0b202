// The references of a document: the lists, the scans and the maker hooks.
#include "scans/refer_scan.h"

#include <climits>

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
  for (std::int32_t s = 0; s < document_.SegmentCount() && !document_.IsClosing(); ++s) {
    const KSegment* segment = document_.SegmentAt(s);
    if (segment == nullptr || segment->FileSize() <= 0) continue;
    ReferThread walk(*this, segment->Start(), segment->Start() + segment->FileSize(), true);
    walk.Run();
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

bool ReferScan::IsBusy(Address start, Address end) {
  const Address busyStart = busyStart_.load(std::memory_order_acquire);
  const Address busyEnd = busyEnd_.load(std::memory_order_acquire);
  return busyStart < busyEnd && busyStart < end && start < busyEnd;
}

void ReferScan::AddReference(Address source, Address target) {
  {
    LockGuard reference(document_.ReferenceLock());
    refsFrom_.AddUnique({source, target});
    refsTo_.AddUnique({target, source});
  }
  result_.OfferReference(document_, source, target);
}

std::int32_t ReferScan::DropRange(Address start, Address end) {
  std::int32_t removed = 0;
  {
    LockGuard reference(document_.ReferenceLock());
    std::int32_t first = refsFrom_.Find({start, LLONG_MIN});
    if (first < 0) first = ~first;
    std::int32_t last = first;
    for (; last < refsFrom_.Count() && refsFrom_.At(last).first < end; ++last) {
      const _REFER_PAIR& pair = refsFrom_.At(last);
      const std::int32_t reversed = refsTo_.Find({pair.second, pair.first});
      if (reversed >= 0) refsTo_.Erase(reversed, 1);
    }
    removed = last - first;
    if (removed > 0) refsFrom_.Erase(first, removed);
  }
  result_.DropResults(start, end);
  return removed;
}

std::int32_t ReferScan::RemoveRange(Address start, Address end) { return DropRange(start, end); }

void ReferScan::RescanRange(Address start, Address end) {
  ScanRange(start, end);
  const Address watched = result_.WatchedStart();
  if (watched != kNoAddress && watched >= start && watched < end) result_.FillReferences(document_, kNoAddress, 0, refsTo_);
}

std::int32_t ReferScan::ShowReferencesTo(Address lineAddress, std::int32_t lineLength) {
  return result_.FillReferences(document_, lineAddress, lineLength, refsTo_);
}

std::int32_t ReferScan::CountTo(Address target, Address length) const {
  LockGuard reference(document_.ReferenceLock());
  return refsTo_.CountInRange(target, length);
}

}  // namespace kv
