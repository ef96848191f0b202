// BFindThreadString: chunked reading of a sub-range in both directions.
#include "scans/find_thread_string.h"

#include <algorithm>

#include "document/file_document.h"
#include "platform/lock.h"

namespace kv {

BFindThreadString::~BFindThreadString() { Join(); }

std::uint8_t* BFindThreadString::Buffer() {
  // The 2 MB buffer is made once per find object and reused for every chunk in both directions.
  if (buffer_ == nullptr) buffer_ = std::make_unique<std::uint8_t[]>(kChunkBytes);
  return buffer_.get();
}

Address BFindThreadString::ReadEnd() {
  // The overlap is pattern length - 1, floored at 0, so a 4-byte pattern gives 3.
  const std::int64_t overlap = std::max(matcher_.Length() - 1, 0);
  LockGuard markup(document_.MarkupLock());
  const KSegment* segment = document_.Segments().FindSegment(subStart_);
  if (segment == nullptr || !segment->HasLongVirtualTail()) return subEnd_;
  // With a file end of 0x5000 and a 4-byte pattern, reading stops at 0x5003 unless subEnd_ is
  // lower.
  return std::min(subEnd_, segment->FileEnd() + overlap);
}

bool BFindThreadString::SearchDown() {
  std::uint8_t* buffer = Buffer();
  const std::int64_t overlap = std::max(matcher_.Length() - 1, 0);
  const Address subEnd = ReadEnd();
  for (Address at = subStart_; at < subEnd;) {
    const auto want = static_cast<std::int32_t>(std::min<std::int64_t>(kChunkBytes, subEnd - at));
    const std::int32_t got = document_.ReadBytes(at, buffer, want);
    if (got <= 0) break;
    if (!MatchChunkDown(at, buffer, got)) return false;
    // A chunk that holds no more than the overlap could not move the next start forward, so the
    // loop ends there.
    if (at + got >= subEnd || got <= overlap) break;
    // A chunk read at 0 with 0x200000 bytes and a 4-byte pattern makes the next chunk start at
    // 0x1FFFFD.
    at += got - overlap;
    if (StopAt(at)) return false;
  }
  return true;
}

bool BFindThreadString::SearchUp() {
  std::uint8_t* buffer = Buffer();
  const std::int64_t overlap = std::max(matcher_.Length() - 1, 0);
  for (Address end = ReadEnd(); end > subStart_;) {
    const auto want = static_cast<std::int32_t>(std::min<std::int64_t>(kChunkBytes, end - subStart_));
    const Address start = end - want;
    const std::int32_t got = document_.ReadBytes(start, buffer, want);
    if (got <= 0) break;
    if (!MatchChunkUp(start, buffer, got)) return false;
    // The loop also stops when a chunk is no longer than the overlap, since moving the end to
    // start + overlap would not step back.
    if (start <= subStart_ || want <= overlap) break;
    end = start + overlap;
    if (StopAt(start)) return false;
  }
  return true;
}

}  // namespace kv
