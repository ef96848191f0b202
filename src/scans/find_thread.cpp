// BFindThread: the segment visit shared by every find.
#include "scans/find_thread.h"

#include <utility>

#include "document/file_document.h"
#include "scans/find_flags.h"
#include "scans/find_result.h"

namespace kv {

BFindThread::BFindThread(FileDocument& document, FindResult& result, StringW pattern, Address rangeStart,
                         Address rangeEnd, std::uint32_t flags)
    : document_(document),
      pattern_(std::move(pattern)),
      rangeStart_(rangeStart),
      rangeEnd_(rangeEnd),
      flags_(flags),
      result_(result) {}

BFindThread::~BFindThread() { Join(); }

bool BFindThread::StopAt(Address address) {
  if (!result_.Canceled() && !document_.IsClosing()) return false;
  result_.Cancel();
  result_.SetCancelAddress(address);
  return true;
}

void BFindThread::Run() {
  result_.BeginFind(pattern_, rangeStart_, rangeEnd_, flags_);
  try {
    if (Prepare()) VisitSegments();
    Finish();
  } catch (const std::exception&) {
    // Out of memory inside a search: the results found so far stay and the
    // find ends like any other.
  }
  result_.EndFind();
}

void BFindThread::VisitSegments() {
  if (rangeStart_ >= rangeEnd_) return;
  std::int32_t first = -1;
  std::int32_t last = -1;
  {
    LockGuard markup(document_.MarkupLock());
    first = document_.SegmentIndex(rangeStart_);
    last = document_.SegmentIndex(rangeEnd_ - 1);
  }
  if (first < 0 || last < 0 || first > last) return;
  const bool up = (flags_ & kFindUp) != 0;
  for (std::int32_t i = up ? last : first; up ? i >= first : i <= last; i += up ? -1 : 1) {
    // Segments are never removed, so the pointer stays valid without the lock.
    const KSegment* segment = document_.SegmentAt(i);
    if (segment == nullptr) continue;
    const std::uint32_t wanted = segment->IsCode() ? kFindCodeSegments : kFindDataSegments;
    if ((flags_ & wanted) == 0) continue;
    subStart_ = i == first ? rangeStart_ : segment->Start();
    subEnd_ = i == last ? rangeEnd_ : segment->End();
    if (subStart_ >= subEnd_) continue;
    if (!(up ? SearchUp() : SearchDown())) break;
  }
}

}  // namespace kv
