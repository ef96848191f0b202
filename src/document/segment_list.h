// KSegment and SegmentList: the address space of a document.
//
// A segment maps [start, start + size) onto the file: its first fileSize
// bytes come from the file at offset, the rest (when size > fileSize) is its
// virtual part, supplied by the parser. The list owns its segments, keeps them
// sorted by start in a chunk table of pointers, and answers every lookup by
// binary search over the starts (lookups run for every listing line and every
// decoded instruction). Segments never overlap and are never removed or moved;
// only a name can change. The lowest start and the highest end are -1 while
// the list is empty.
//
// Add checks a new segment and reports why it refuses it; the document turns
// the reason into its log line and notifies the windows. Nothing here locks:
// the document holds its markup lock around every call.
//
// Add also refuses a negative start, an end past the largest address and a
// negative file offset (which would put the file part outside the file), and
// the arithmetic of MoveAddress and Distance never overflows. A segment of size 0 is kept but contains no
// address; a later segment may not start where it stands.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/chunk.h"
#include "foundation/strings.h"
#include "foundation/types.h"

namespace kv {

// A virtual part (the addresses of a segment past its file bytes) at least
// this long is a long virtual tail: the listing shows it as one line and the
// hex find does not read through it, so a section that claims a terabyte of
// zeros costs what one of a few bytes costs.
inline constexpr std::int64_t kLongVirtualTail = 0x10000;

class KSegment {
 public:
  KSegment(Address start, std::int64_t offset, std::int64_t fileSize, std::int64_t size, std::int32_t codeSize)
      : start_(start), offset_(offset), fileSize_(fileSize), size_(size), codeSize_(codeSize) {}
  KSegment(const KSegment&) = delete;
  KSegment& operator=(const KSegment&) = delete;

  Address Start() const { return start_; }
  std::int64_t Offset() const { return offset_; }
  std::int64_t FileSize() const { return fileSize_; }
  std::int64_t Size() const { return size_; }
  Address End() const { return start_ + size_; }
  // 16, 32 or 64 for code, 0 for data.
  std::int32_t CodeSize() const { return codeSize_; }
  bool IsCode() const { return codeSize_ != 0; }
  bool Contains(Address a) const { return a >= start_ && a - start_ < size_; }
  // The first address past the file bytes.
  Address FileEnd() const { return start_ + fileSize_; }
  bool HasLongVirtualTail() const { return size_ - fileSize_ >= kLongVirtualTail; }

  const StringW& Name() const { return name_; }
  void SetName(const char16_t* name) { name_.assign(name != nullptr ? name : u""); }

 private:
  Address start_;
  std::int64_t offset_;
  std::int64_t fileSize_;
  std::int64_t size_;
  std::int32_t codeSize_;
  StringW name_;
};

enum class SegmentRefusal : std::uint8_t {
  kNone,            // added
  kSizeIllegal,     // negative file size
  kOutFile,         // file part outside the file
  kInside,          // overlaps a segment
  kAddressIllegal,  // negative start or an end past the largest address
};

class SegmentList {
 public:
  static constexpr int kChunkSize = 8;

  SegmentList() = default;
  ~SegmentList();
  SegmentList(const SegmentList&) = delete;
  SegmentList& operator=(const SegmentList&) = delete;

  // Checks and inserts a segment; its size is max(fileSize, virtualSize).
  // fileLength is the size of the file. On success *added (when given) is
  // the new segment.
  SegmentRefusal Add(std::int32_t codeSize, Address start, std::int64_t offset, std::int64_t fileSize,
                     std::int64_t virtualSize, std::int64_t fileLength, const KSegment** added = nullptr);

  std::int32_t Count() const { return list_.Count(); }
  // Segment i in address order, or null outside 0..Count()-1.
  KSegment* SegmentAt(std::int32_t i) const;
  KSegment* FindSegment(Address a) const;
  // Index of the segment that contains a, or -1.
  std::int32_t SegmentIndex(Address a) const;

  Address LowestStart() const { return lowest_; }
  Address HighestEnd() const { return highest_; }

  // File offset of a, or -1: a may lie up to and including the end of its
  // segment's file part.
  std::int64_t AddressToOffset(Address a) const;
  // Address of file offset o in the first segment (address order) whose
  // file range holds it, or -1.
  Address OffsetToAddress(std::int64_t o) const;
  // File bytes of a's segment from a to the end of its file part (0 when none).
  std::int64_t FileBytesFrom(Address a) const;
  // Bytes from a to the end of its segment (0 when none).
  std::int64_t BytesToEnd(Address a) const;
  bool SameSegment(Address a, Address b) const;
  // lowest start <= a < highest end (gaps count as inside).
  bool IsInSpan(Address a) const;

  // a moved by delta bytes counted inside segments only.
  Address MoveAddress(Address a, std::int64_t delta) const;
  // Segment bytes in [from, to).
  std::int64_t Distance(Address from, Address to) const;

 private:
  struct StartOf {
    Address operator()(const KSegment& segment) const { return segment.Start(); }
  };
  // Index of the last segment whose start is <= a, or -1.
  std::int32_t LastStartingAtOrBelow(Address a) const;

  TChunkPtrSortKey<KSegment*, Address, StartOf> list_{kChunkSize};
  // The segment of the last successful lookup: reads come in runs within one
  // segment. Segments are never removed or moved, so the pointer stays valid;
  // it is atomic only because lookups run on several threads at once.
  mutable std::atomic<KSegment*> lastFound_{nullptr};
  Address lowest_ = kNoAddress;
  Address highest_ = kNoAddress;
};

}  // namespace kv
