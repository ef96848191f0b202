/*
 * Keeps a document's segments as heap objects sorted by start in a pointer table, and refuses a
 * new segment whose file part leaves the file, whose end would pass the largest address, or that
 * would touch a neighbour. Every address lookup runs a binary search for the last segment starting
 * at or below the address, and then checks that segment's range. FindSegment also remembers its
 * last hit. The conversions between addresses and file offsets, and the walks in MoveAddress and
 * Distance, count only bytes inside segments and skip the gaps between them.
 */
#include "document/segment_list.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace kv {

namespace {

// Bounds every segment end in Add, and seeds lowest_ when the first segment arrives.
constexpr Address kLargestAddress = std::numeric_limits<Address>::max();

// The addresses a segment keeps others from: an empty segment still holds
// its start, so that a start-ordered search always has one candidate.
std::int64_t Footprint(std::int64_t size) { return std::max<std::int64_t>(size, 1); }

}  // namespace

// The pointer table never deletes what it holds, so the list frees each segment it allocated in
// Add.
SegmentList::~SegmentList() {
  for (std::int32_t i = 0; i < list_.Count(); ++i) delete list_.At(i);
}

SegmentRefusal SegmentList::Add(std::int32_t codeSize, Address start, std::int64_t offset, std::int64_t fileSize,
                                std::int64_t virtualSize, std::int64_t fileLength, const KSegment** added) {
  if (fileSize < 0) return SegmentRefusal::kSizeIllegal;
  // Written as offset > fileLength - fileSize so nothing overflows. For example, fileLength 100,
  // offset 90 and fileSize 20 fail because 90 > 80.
  if (offset < 0 || fileLength < 0 || fileSize > fileLength || offset > fileLength - fileSize) {
    return SegmentRefusal::kOutFile;
  }
  const std::int64_t size = std::max(fileSize, virtualSize);
  // start is known to be non-negative here, so the subtraction cannot overflow.
  if (start < 0 || size > kLargestAddress - start) return SegmentRefusal::kAddressIllegal;

  // A start equal to an existing one finds that segment here and fails on the distance 0. An empty
  // segment at 0x2000 still blocks a new start of 0x2000.
  const std::int32_t below = LastStartingAtOrBelow(start);
  if (below >= 0) {
    const KSegment& previous = *list_.At(below);
    if (start - previous.Start() < Footprint(previous.Size())) return SegmentRefusal::kInside;
  }
  // The new segment's own footprint must end at or before the next start.
  if (below + 1 < list_.Count()) {
    const KSegment& next = *list_.At(below + 1);
    if (next.Start() - start < Footprint(size)) return SegmentRefusal::kInside;
  }

  // The unique_ptr frees the segment if the table's insertion throws; ownership passes to the list
  // only after it succeeds.
  auto segment = std::make_unique<KSegment>(start, offset, fileSize, size, codeSize);
  list_.Add(segment.get());
  const KSegment* inserted = segment.release();

  // The first segment replaces the kNoAddress sentinels so that min and max start from real
  // values.
  if (list_.Count() == 1) {
    lowest_ = kLargestAddress;
    highest_ = 0;
  }
  lowest_ = std::min(lowest_, start);
  highest_ = std::max(highest_, start + size);
  if (added != nullptr) *added = inserted;
  return SegmentRefusal::kNone;
}

KSegment* SegmentList::SegmentAt(std::int32_t i) const {
  if (i < 0 || i >= list_.Count()) return nullptr;
  return list_.At(i);
}

std::int32_t SegmentList::LastStartingAtOrBelow(Address a) const {
  const int found = list_.Find(a);
  // Find gives a matching index or ~insertionPoint, and the slot just before the insertion point
  // is the answer. An address below every start gives -1.
  return found >= 0 ? found : ~found - 1;
}

KSegment* SegmentList::FindSegment(Address a) const {
  // Segments never overlap: the one that contains a is the answer.
  if (KSegment* last = lastFound_.load(std::memory_order_relaxed); last != nullptr && last->Contains(a)) return last;
  const std::int32_t i = LastStartingAtOrBelow(a);
  if (i < 0) return nullptr;
  KSegment* segment = list_.At(i);
  // The address lies in a gap, past the last end, or on an empty segment.
  if (!segment->Contains(a)) return nullptr;
  lastFound_.store(segment, std::memory_order_relaxed);
  return segment;
}

std::int32_t SegmentList::SegmentIndex(Address a) const {
  const std::int32_t i = LastStartingAtOrBelow(a);
  return i >= 0 && list_.At(i)->Contains(a) ? i : -1;
}

std::int64_t SegmentList::AddressToOffset(Address a) const {
  const KSegment* segment = FindSegment(a);
  // The check uses > rather than >=, so the first address after the file part still maps. With
  // start 0x1000 and fileSize 0x10, 0x1010 gives Offset()+0x10 and 0x1011 gives -1.
  if (segment == nullptr || a - segment->Start() > segment->FileSize()) return -1;
  return segment->Offset() + (a - segment->Start());
}

Address SegmentList::OffsetToAddress(std::int64_t o) const {
  // File ranges may overlap, so this is a linear scan and the first segment in address order wins.
  // Here the file end is exclusive.
  for (std::int32_t i = 0; i < list_.Count(); ++i) {
    const KSegment& segment = *list_.At(i);
    if (o >= segment.Offset() && o - segment.Offset() < segment.FileSize()) {
      return segment.Start() + (o - segment.Offset());
    }
  }
  return kNoAddress;
}

std::int64_t SegmentList::FileBytesFrom(Address a) const {
  const KSegment* segment = FindSegment(a);
  if (segment == nullptr) return 0;
  const std::int64_t into = a - segment->Start();
  // An address in the virtual part has no file bytes left.
  return into < segment->FileSize() ? segment->FileSize() - into : 0;
}

std::int64_t SegmentList::BytesToEnd(Address a) const {
  const KSegment* segment = FindSegment(a);
  return segment == nullptr ? 0 : segment->End() - a;
}

bool SegmentList::SameSegment(Address a, Address b) const {
  const KSegment* segment = FindSegment(a);
  return segment != nullptr && segment->Contains(b);
}

bool SegmentList::IsInSpan(Address a) const {
  return list_.Count() > 0 && a >= lowest_ && a < highest_;
}

Address SegmentList::MoveAddress(Address a, std::int64_t delta) const {
  // An address outside every segment is returned unmoved.
  std::int32_t i = SegmentIndex(a);
  if (i < 0) return a;
  const KSegment* segment = list_.At(i);
  if (delta >= 0) {
    std::int64_t room = segment->End() - a;
    // With A=[0x1000,0x1010), B=[0x2000,0x2100), a=0x100C and delta 6: room 4 < 6, so the walk
    // moves to B with delta 2 and returns 0x2002.
    while (room < delta) {
      // Running past the last segment stops at highest_.
      if (++i >= list_.Count()) return highest_;
      segment = list_.At(i);
      delta -= room;
      a = segment->Start();
      room = segment->Size();
    }
    return a + delta;
  }
  // -delta of the most negative delta does not exist; one less moves as far.
  std::int64_t back = delta == std::numeric_limits<std::int64_t>::min() ? kLargestAddress : -delta;
  std::int64_t room = a - segment->Start();
  while (room < back) {
    // Running before the first segment stops at lowest_.
    if (--i < 0) return lowest_;
    segment = list_.At(i);
    back -= room;
    a = segment->End();
    room = segment->Size();
  }
  return a - back;
}

std::int64_t SegmentList::Distance(Address from, Address to) const {
  if (list_.Count() == 0) return 0;
  // Missing or outside bounds are clamped to the span of all segments.
  if (from == kNoAddress || from < lowest_) from = lowest_;
  if (to == kNoAddress || to > highest_) to = highest_;
  if (from >= to) return 0;
  std::int32_t i = SegmentIndex(from);
  // A from that lies in a gap counts nothing.
  if (i < 0) return 0;
  const KSegment* segment = list_.At(i);
  // The whole of [from, to) lies in from's segment.
  if (to - 1 < segment->End()) return to - from;
  std::int64_t total = segment->End() - from;
  for (++i; i < list_.Count(); ++i) {
    segment = list_.At(i);
    if (segment->Start() >= to) break;
    // Counts whole segments that end before to, and only the part up to to of the segment holding
    // it.
    total += segment->End() <= to - 1 ? segment->Size() : to - segment->Start();
  }
  return total;
}

}  // namespace kv
